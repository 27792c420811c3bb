// Terminal bytes to keys: the terminal's own key sequences (from terminfo),
// the common CSI and SS3 forms, and UTF-8 characters in code page 437.
//
//   0x7F, 0x08, kbs           => Backspace (character 8)
//   0x00                      => extended 3 (Ctrl-@, as on a PC)
//   0x01-0x7E                 => that character
//   UTF-8 of a cp437 glyph    => its byte ("é" => 130); of another => dropped
//   ESC, nothing within ~100 ms (final) => Esc (27)
//   ESC [ A/B/C/D, ESC O A/B/C/D       => Up 72, Down 80, Right 77, Left 75
//   ESC [ H/F, ESC O H/F, ESC [ 1~/4~/7~/8~  => Home 71, End 79
//   ESC [ 2~ 3~ 5~ 6~         => Ins 82, Del 83, PgUp 73, PgDn 81
//   ESC O P-S, ESC [ 11~-15~, ESC [ [ A-E => F1-F4, F1-F5 (59-63)
//   ESC [ 17~-21~ 23~ 24~     => F6-F10 (64-68), F11 133, F12 134
//   ESC [ Z                   => Shift-Tab, extended 15
//   ESC [ 1;5F, ESC [ 4;5~, ESC [ 8^ => Ctrl-End 117
//   xterm modifiers (;2 Shift, ;3 Alt, ;5 Ctrl) give the PC's codes where it
//   has them: Ctrl-Left 115, Ctrl-Right 116, Ctrl-Home 119, Ctrl-PgUp 132,
//   Ctrl-PgDn 118, Shift/Ctrl/Alt-F1-F10 84/94/104 on; otherwise the plain key
//   ESC and anything but [ or O => Esc; what follows is a key of its own, so
//                                 Esc typed quickly before a letter still erases
//                                 the line
//   a complete CSI sequence of no known key => dropped
//
// Byte 3 (Ctrl-C) never reaches the decoder: the terminal takes it as the
// break key as soon as it reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "host/console/console_device.h"

namespace dl::host {

// One key sequence the terminal says it sends; these come before the
// common forms.
struct KeySequence {
  std::string bytes;
  Key key;
};

struct DecodedKey {
  enum class Status {
    Complete,  // `key` was read from the first `consumed` bytes
    NeedMore,  // the bytes may begin a longer sequence: wait a little
    Dropped    // the first `consumed` bytes are no key
  };
  Status status;
  std::size_t consumed = 0;
  Key key;
};

// Decodes the first key of `pending` (not empty). `final` says no more bytes
// are coming soon, so an unfinished sequence is read as far as it goes.
DecodedKey decode_key(std::string_view pending, const std::vector<KeySequence>& table, bool final);

}  // namespace dl::host
