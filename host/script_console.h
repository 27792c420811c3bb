// The console driven by a script: keys from standard input (or a byte string),
// the screen as a plain transcript on standard output (or a string).
//
// The screen is 80 columns wide. Input bytes are keys:
//   LF, CR, CR LF      => one Enter (13)
//   0, then a byte s   => the extended key of scan code s (0 59 is F1)
//   any other byte     => that character key (8 is Backspace, 27 Esc)
//   the end of input   => after a last line without its line end, an Enter;
//                         then InputEnded, which ends the run ("*Break*",
//                         status 4), so a short answer file never hangs
// A key read by the key poll takes the line end right after it with it, so an
// answer file holds one answer a line: printf 'CD\nF\nC\nC\nC\n' | dlaudit.
//
// The transcript: each character written as its code page 437 glyph in UTF-8,
// every line end (written, or automatic after column 80) as "\n"; clearing,
// signals and cursor-only moves write nothing. The line editor draws only the
// final line, at Enter, so a reply is echoed once as the editor shows it.
//
// Output is flushed before any read that may block, before the key poll looks
// for a key, and at restore(); SIGINT sets the break notice and ends a wait.
//
// For tests, a whole dialogue runs in-process:
//   std::string transcript;
//   host::ScriptConsole device("CD\nF\n", &transcript);
//   Console console(device);
#pragma once

#include <string>

#include "host/console_device.h"

namespace dl::host {

class ScriptConsole : public ConsoleDevice {
 public:
  // Keys from `input_fd`, the transcript to `output_fd`; arms the break signal.
  ScriptConsole(int input_fd, int output_fd);
  // Keys from `input`, the transcript appended to `*transcript`.
  ScriptConsole(std::string input, std::string* transcript);
  ~ScriptConsole() override;
  ScriptConsole(const ScriptConsole&) = delete;
  ScriptConsole& operator=(const ScriptConsole&) = delete;

  int width() const override { return 80; }
  Echo echo() const override { return Echo::FinalLine; }

  void cell_written(int row, int column, unsigned char byte) override;
  void line_ended() override;
  void scrolled() override {}
  void cleared() override {}
  void signalled(Tone) override {}
  void cursor_moved(int, int) override {}
  void set_cursor_shape(CursorShape) override {}

  bool key_waiting() override;
  Key read_key(KeyRead read) override;

  void flush() override;
  void restore() override;

 private:
  // Drops the line end that a polled key takes with it, and the LF of a
  // CR LF, once they have arrived.
  void settle();
  // Reads what standard input holds; with `wait`, waits for something first.
  // False when a wait was interrupted.
  bool take_input(bool wait);

  int input_fd_ = -1;  // -1 when the input is a string
  int output_fd_ = -1;
  std::string* sink_ = nullptr;
  std::string output_;
  bool output_broken_ = false;

  std::string pending_;
  bool ended_ = false;     // nothing more will come after pending_
  bool mid_line_ = false;  // a key of an unfinished line was delivered
  bool skip_lf_ = false;   // a CR was read: an LF right after it is part of it
  bool take_line_end_ = false;
  bool restored_ = false;
};

}  // namespace dl::host
