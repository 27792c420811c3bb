// The console as the host provides it: a real terminal, a line console on a
// terminal that cannot address its cursor, or a script whose input comes from
// standard input and whose output is a plain transcript.
//
// The screen model (services/screen_model.h) decides what the screen holds and
// tells the device what changed; the device shows it and supplies the keys.
// Which device a run gets: console_factory.h.
#pragma once

namespace dl::host {

// A key as the keyboard delivers it.
//   Character  code 1-255 (key_code below names the ones the console acts on)
//   Extended   code is the PC scan code (scan_code below)
//   InputEnded the scripted input, or the terminal, has no more keys
//   Break      the break notice was pending (made by the console, never by a
//              device)
//   None       no key: the wait was interrupted (a break notice may be set)
struct Key {
  enum class Kind { None, Character, Extended, InputEnded, Break };
  Kind kind = Kind::None;
  int code = 0;
};

// The codes of the character keys that are more than a character.
namespace key_code {
inline constexpr int kCtrlC = 3;  // the break key, when typed
inline constexpr int kCtrlE = 5;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kCtrlR = 18;
inline constexpr int kCtrlZ = 26;  // a key, where no terminal takes it as its suspend key
inline constexpr int kEsc = 27;
}  // namespace key_code

// PC scan codes of the extended keys. Function keys run in steps of one from
// their first: F1-F10 59-68, Shift-F1-F10 84-93, Ctrl-F1-F10 94-103,
// Alt-F1-F10 104-113.
namespace scan_code {
inline constexpr int kCtrlAt = 3;  // Ctrl-@, byte 0 from a terminal
inline constexpr int kShiftTab = 15;
inline constexpr int kF1 = 59;
inline constexpr int kF10 = 68;
inline constexpr int kHome = 71;
inline constexpr int kUp = 72;
inline constexpr int kPgUp = 73;
inline constexpr int kLeft = 75;
inline constexpr int kRight = 77;
inline constexpr int kEnd = 79;
inline constexpr int kDown = 80;
inline constexpr int kPgDn = 81;
inline constexpr int kIns = 82;
inline constexpr int kDel = 83;
inline constexpr int kShiftF1 = 84;
inline constexpr int kCtrlF1 = 94;
inline constexpr int kAltF1 = 104;
inline constexpr int kCtrlLeft = 115;
inline constexpr int kCtrlRight = 116;
inline constexpr int kCtrlEnd = 117;
inline constexpr int kCtrlPgDn = 118;
inline constexpr int kCtrlHome = 119;
inline constexpr int kCtrlPgUp = 132;
inline constexpr int kF11 = 133;
inline constexpr int kF12 = 134;
inline constexpr int kShiftF11 = 135;  // Shift-F12 136
inline constexpr int kCtrlF11 = 137;   // Ctrl-F12 138
inline constexpr int kAltF11 = 139;    // Alt-F12 140
inline constexpr int kCtrlUp = 141;
inline constexpr int kCtrlDown = 145;
inline constexpr int kCtrlIns = 146;
inline constexpr int kCtrlDel = 147;
}  // namespace scan_code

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

// What a screen model drives: a screen of width() columns by 25 rows.
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;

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

  // Sends everything written so far. Devices also send on their own, so that
  // what is written is seen at once and nothing piles up in memory: at every
  // line end or when a small buffer is full (a transcript into a file or pipe:
  // a line end at least 50 ms after the last send).
  virtual void flush() = 0;
};

class ConsoleDevice : public ConsoleScreen {
 public:
  // True when a key, or the end of input, is waiting. Never waits.
  virtual bool key_waiting() = 0;
  // KeyRead::Line waits for the next key; output is flushed before any wait.
  // KeyRead::Poll, after key_waiting() said true, never waits longer than a
  // key sequence needs to arrive whole, and gives None when what was waiting
  // turned out to be no key.
  virtual Key read_key(KeyRead read) = 0;

  // Leaves the host's terminal as it was found. Safe to call more than once.
  virtual void restore() = 0;

  // A plain transcript kept beside the screen, written as script mode writes
  // its own (80 columns, each reply once as finally edited), or null. A
  // terminal has one when standard output is not the terminal.
  virtual ConsoleScreen* transcript() { return nullptr; }
};

}  // namespace dl::host
