// The line editor of prompted input: keys in, a line out, every change shown
// through the screen model.
//
// The line starts empty at the cursor, in overwrite mode, and may run over
// several rows, wrapping at column W. Keys:
//   a character        replaces the one under the cursor (overwrite) or is
//                      inserted (insert); the cursor moves one place right
//   Enter (13)         ends the line wherever the cursor stands: the whole line
//   Backspace (8)      removes the character left of the cursor
//   Del                removes the character under the cursor
//   Left, Right        move within the line (0 to its length)
//   End                to the end of the line
//   Ctrl-End, Ctrl-E   erase from the cursor to the end
//   Esc                erases the whole line; it starts again after the prompt
//   Ins, Ctrl-R        insert mode on / off
//   Tab                blanks up to the next console column whose column count
//                      is a multiple of 8 (at least one), typed as characters
//   Ctrl-C (3), Break  the break: the editor ends with LineEnd::Break
//   other extended keys (F1-F12, Home, Up, Down, PgUp, PgDn, ...) and the codes
//   2, 6, 10, 11, 12, 30, 31  => refused: no effect, the refusal signal
// Cursor movements and erasures switch insert mode off. A character that would
// make the line longer than 255 is refused, in either mode; a Tab types the
// blanks that fit and is refused for the rest.
//
// Every other code, controls such as 7, 28 and 29 included, is a character of
// the line and is shown as its glyph, so that what is shown is what was typed.
//
// On Enter and on a break the cursor is left just after the end of the line,
// so that the line end that follows never cuts into a line that runs on.
#pragma once

#include "base/text_value.h"
#include "host/console/console_device.h"
#include "services/screen_model.h"

namespace dl {

constexpr int kMaxReplyLength = 255;

// Where the editor's keys come from.
class KeyInput {
 public:
  virtual ~KeyInput() = default;
  // Waits for the next key with the cursor shown in `shape` (taller in insert
  // mode). Gives Key::Kind::Break when the break notice was pending.
  virtual host::Key wait_key(host::CursorShape shape) = 0;
};

enum class LineEnd { Enter, Break, InputEnded };

struct EditedLine {
  TextValue text;
  LineEnd end;
};

// Reads one line starting at the cursor. With Echo::FinalLine nothing is drawn
// while keys arrive; the final line is written through the model at the end
// (at Enter, a break or the end of input), wrapping at W as any output does.
EditedLine edit_line(ScreenModel& screen, KeyInput& keys, host::Echo echo);

}  // namespace dl
