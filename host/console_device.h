// The console as the host provides it: a real terminal, or a script whose
// input comes from standard input and whose output is a plain transcript.
//
// The screen model (services/screen_model.h) decides what the screen holds and
// tells the device what changed; the device shows it and supplies the keys.
#pragma once

#include <memory>

namespace dl::host {

// A key as the keyboard delivers it.
//   Character  code 1-255 (Enter 13, Backspace 8, Esc 27, Tab 9)
//   Extended   code is the PC scan code: F1-F10 59-68, F11 133, F12 134,
//              Home 71, Up 72, PgUp 73, Left 75, Right 77, End 79, Down 80,
//              PgDn 81, Ins 82, Del 83, Ctrl-End 117
//   InputEnded the scripted input has no more keys
//   Break      the break notice was pending (made by the console, never by a
//              device)
//   None       no key: the wait was interrupted (a break notice may be set)
struct Key {
  enum class Kind { None, Character, Extended, InputEnded, Break };
  Kind kind = Kind::None;
  int code = 0;
};

enum class Tone {
  Short,   // code 7 written to the console
  Refusal  // the line editor refuses a key (two tones on a speaker)
};

enum class CursorShape { Hidden, Normal, Tall };

// How the line editor shows its line: every change at once (a screen), or
// only the finished line at Enter (a transcript, which cannot take back
// what it has written).
enum class Echo { Live, FinalLine };

// Who reads a key: the line editor (or the keyboard device), or the key poll.
// A script takes the line end after a polled key with it, so that an answer
// file holds one answer a line.
enum class KeyRead { Line, Poll };

class ConsoleDevice {
 public:
  virtual ~ConsoleDevice() = default;

  // The screen width W, 80 or 40, fixed when the device is opened.
  virtual int width() const = 0;
  virtual Echo echo() const = 0;

  // What the screen model did. Rows are 1-24 and columns 1-W.
  virtual void cell_written(int row, int column, unsigned char byte) = 0;
  // A line end, written or automatic after column W; the cursor_moved (and
  // scrolled, on row 24) that follow say where the cursor went.
  virtual void line_ended() = 0;
  // Rows 2-24 moved up to rows 1-23; row 24 is blank; row 25 untouched.
  virtual void scrolled() = 0;
  // All 25 rows blank; the cursor on row 1, column 1.
  virtual void cleared() = 0;
  virtual void signalled(Tone tone) = 0;
  virtual void cursor_moved(int row, int column) = 0;
  virtual void set_cursor_shape(CursorShape shape) = 0;

  // True when a key, or the end of input, is waiting. Never waits.
  virtual bool key_waiting() = 0;
  // Waits for the next key. Output is flushed before any wait.
  virtual Key read_key(KeyRead read) = 0;

  // Sends everything written so far.
  virtual void flush() = 0;
  // Leaves the host's terminal as it was found. Safe to call more than once.
  virtual void restore() = 0;
};

// A terminal when standard input and output are both terminals that can be
// driven (terminfo knows them and they address the cursor), else a script.
std::unique_ptr<ConsoleDevice> open_console_device();

}  // namespace dl::host
