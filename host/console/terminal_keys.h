// Keys from a terminal in raw mode: the bytes as they arrive, decoded by
// key_decoder.h. Byte 3 (Ctrl-C) is the break key as soon as it is read: it
// sets the break notice and is no key. The terminal's suspend key (Ctrl-Z)
// never arrives: it stops the job (terminal_signals.h). The end of the
// terminal's input (a hang-up) is InputEnded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/console/console_device.h"
#include "host/console/glyph_encoding.h"
#include "host/console/key_decoder.h"

namespace dl::host {

class TerminalKeys {
 public:
  // `keys`: the sequences the terminal's entry lists; `encoding` says how
  // typed bytes of 0x80 and above are read.
  TerminalKeys(int fd, std::vector<KeySequence> keys, const GlyphEncoding& encoding);

  // True when a key, or the end of input, is waiting. Never waits.
  bool waiting();
  // As ConsoleDevice::read_key. `before_wait` runs before every wait, however
  // short: the console sends its output and follows the terminal's events
  // there.
  Key read(KeyRead read, const std::function<void()>& before_wait);

 private:
  // Reads what arrives within `timeout_ms`; false when nothing did.
  bool take_input(int timeout_ms);

  int fd_;
  std::vector<KeySequence> keys_;
  const GlyphEncoding& encoding_;
  std::string pending_;
  bool ended_ = false;
};

}  // namespace dl::host
