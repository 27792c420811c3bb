// The keys of a script's input (script_console.h): its bytes as they arrive,
// read as keys by these rules.
//   LF, CR, CR LF      => one Enter (13), a CR LF split between two reads too
//   0, then a byte s   => the extended key of scan code s (0 59 is F1)
//   any other byte     => that character key (8 is Backspace, 27 Esc)
//   the end of input   => after a last line without its line end, an Enter;
//                         then InputEnded, for every read after; a lone 0 at
//                         the very end is no key
// A key read by the key poll (KeyRead::Poll) takes the line end right after it
// with it, so that an answer file holds one answer a line:
//   "F\nC\n", a poll then a line read  => F, then C
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/console/console_device.h"

namespace dl::host {

class ScriptKeys {
 public:
  void add(std::string_view bytes);
  // Nothing more will come.
  void end() { ended_ = true; }
  bool ended() const { return ended_; }

  // The bytes held for keys still to come.
  std::size_t held();
  // A key, or the end of input, is waiting.
  bool waiting();
  // The next key when the bytes held decide it; nullopt when more must come
  // first (never once the input has ended).
  std::optional<Key> next(KeyRead read);

 private:
  // Drops the line end that a polled key takes with it, and the LF of a
  // CR LF, once they have arrived.
  void settle();

  std::string pending_;
  bool ended_ = false;     // nothing more will come after pending_
  bool mid_line_ = false;  // a key of an unfinished line was delivered
  bool skip_lf_ = false;   // a CR was read: an LF right after it is part of it
  bool take_line_end_ = false;
};

}  // namespace dl::host
