// The console: a text screen of W columns by 25 rows and a keyboard.
// Rows 1-24 are the output area; row 25 stays blank. When the device keeps a
// transcript beside the screen (a terminal whose standard output is a pipe),
// everything written goes to both, the transcript at its own 80 columns and
// with each reply once as finally edited, as script mode writes it.
//
// What the dialogue writes is sent at once; report lines are sent as the
// device sends on its own (console_device.h).
//
// None of the output operations raises a code. Program end and a break do not
// return: they throw ProgramEnd (failure.h), which the entry point catches.
#pragma once

#include <memory>

#include "base/failure.h"
#include "base/text_value.h"
#include "services/channels.h"

namespace dl {

namespace host {
class ConsoleDevice;
}

// How often a count shown in place may change: at most ten times a second, or
// now, for its last value.
enum class CountUpdate { Paced, Final };

class Console : public KeyboardSource {
 public:
  explicit Console(host::ConsoleDevice& device);
  ~Console() override;

  // Clears all 25 rows and puts the cursor on row 1, column 1.
  void prepare();

  // Screen text: one item, the width rule first; the cursor stays after it.
  void text(const TextValue& text);
  // Screen line: the item, then a line end.
  void line(const TextValue& text = TextValue());
  // A number item in the console number form (" 53 ", "-7 "), without a line end.
  void number(int value);
  void end_line();
  // A report line on the console target: the width rule, every byte drawn as
  // its glyph (the bytes of a listing are data, never console controls), then
  // the console's own line end.
  void report_line(const TextValue& text);

  // A screen line, as line() is, after whose text a live screen then shows a
  // count that changes in place while a long step runs (update_count). A
  // transcript shows the line alone, so scripted transcripts do not change.
  void line_with_count(const TextValue& text);
  // The count after the last line_with_count(), in the console number form;
  // nothing once that row has scrolled off the screen.
  void update_count(int value, CountUpdate update);

  // Writes the prompt, reads a line with the line editor and takes the reply
  // from it; asks again after "?Redo from start" until the line is acceptable.
  // A break (or the end of scripted input) ends the program from here.
  TextValue prompted_input(const TextValue& prompt);

  // "" when no key is waiting; one character, or code 0 and a scan code for an
  // extended key; code 3 for a pending break notice. Never waits.
  TextValue key_poll();

  // KeyboardSource, for the keyboard device "KYBD:": waits for a character
  // key (extended keys are passed over); nothing is shown. A break, Ctrl-C
  // included, ends the program as it does at a prompt.
  int read_character() override;

  int width() const;
  int column_count() const;

  // Writes a line end and throws `end`; nothing else, even when memory has run
  // out.
  [[noreturn]] void program_end(const ProgramEnd& end);

  // Leaves the terminal as it found it; called once by the entry point.
  void restore();

 private:
  [[noreturn]] void end_by_break(int status);

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace dl
