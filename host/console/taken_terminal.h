// The terminal a console has taken over: its descriptors, raw mode and its
// signals (terminal_signals.h), the break signal, the keys (terminal_keys.h)
// and the output gathered for it. The full-screen console and the line console
// each hold one and keep only their drawing.
//
// What a caller may rely on:
//   output   put() gathers; it is sent at send() and whenever 4 KB have
//            gathered. A stop, a continue and a resize wait while it is
//            written, so that no handler's bytes cut into it; a terminal that
//            is gone takes nothing more and the run goes on.
//   waits    before every wait for a key, however short, the console's own
//            flush() runs (it draws what is pending, follows the terminal's
//            events and sends), then the transcript beside it is sent.
//   events   a resize or a continue after a stop is taken once, by
//            take_events(); the console follows it (a new layout, a redraw).
//   the end  hand_back() sends the transcript, then what is gathered with the
//            console's last bytes after it, then puts the modes back as found
//            and disarms the signals; once only, at destruction at the latest.
//   `owned`  (/dev/tty) is closed with the terminal once take() succeeded;
//            until then it stays the caller's.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/console/console_device.h"
#include "host/console/glyph_encoding.h"
#include "host/console/key_decoder.h"
#include "host/console/terminal_keys.h"
#include "host/console/transcript.h"

namespace dl::host {

// The terminal's descriptors; `owned` is closed with the console (/dev/tty).
struct TerminalFds {
  int input = -1;
  int output = -1;
  int owned = -1;
};

// What happened to the terminal since the console last looked.
struct TerminalEvents {
  bool resized = false;  // a new size to follow
  bool resumed = false;  // continued after a stop: the screen to draw again
};

class TakenTerminal {
 public:
  // `screen` is the console that draws on the terminal: its flush() runs
  // before every wait for a key.
  TakenTerminal(ConsoleScreen& screen, TerminalFds fds, GlyphEncoding encoding,
                std::unique_ptr<Transcript> transcript);
  ~TakenTerminal();
  TakenTerminal(const TakenTerminal&) = delete;
  TakenTerminal& operator=(const TakenTerminal&) = delete;

  // Raw mode, the terminal's signals and the break signal; `keys` are the
  // sequences the terminal's entry lists. False, and nothing changed, when the
  // modes cannot be set. The console prepares its restore bytes
  // (set_restore_bytes) first, for a signal that comes at once.
  bool take(std::vector<KeySequence> keys);
  bool taken() const { return taken_; }

  int output_fd() const { return fds_.output; }
  const GlyphEncoding& encoding() const { return encoding_; }
  Transcript* transcript() { return transcript_.get(); }

  TerminalEvents take_events();

  void put(std::string_view bytes);
  void send();

  // As ConsoleDevice::key_waiting and read_key.
  bool key_waiting();
  Key read_key(KeyRead read);

  // Nothing when not taken. `last_output` puts the console's own settings
  // undone; it runs after the transcript is sent.
  void hand_back(const std::function<void()>& last_output = {});

 private:
  void before_wait();

  ConsoleScreen& screen_;
  TerminalFds fds_;
  GlyphEncoding encoding_;
  std::unique_ptr<Transcript> transcript_;
  std::optional<TerminalKeys> keys_;
  bool taken_ = false;
  bool owns_descriptor_ = false;
  std::string output_;
};

}  // namespace dl::host
