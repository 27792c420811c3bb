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
// The screen is a plain transcript (transcript.h): glyphs and "\n", each reply
// written once as finally edited. It is flushed before any read that may
// block, before the key poll looks for a key, and at restore(); SIGINT sets
// the break notice and ends a wait.
//
// For tests, a whole dialogue runs in-process:
//   std::string transcript;
//   host::ScriptConsole device("CD\nF\n", &transcript);
//   Console console(device);
#pragma once

#include <string>

#include "host/console/console_device.h"
#include "host/console/transcript.h"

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

  int width() const override { return screen_.width(); }
  Echo echo() const override { return screen_.echo(); }

  void cell_written(int row, int column, unsigned char byte) override {
    screen_.cell_written(row, column, byte);
  }
  void line_ended() override { screen_.line_ended(); }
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
  Transcript screen_;

  std::string pending_;
  bool ended_ = false;     // nothing more will come after pending_
  bool mid_line_ = false;  // a key of an unfinished line was delivered
  bool skip_lf_ = false;   // a CR was read: an LF right after it is part of it
  bool take_line_end_ = false;
  bool restored_ = false;
};

}  // namespace dl::host
