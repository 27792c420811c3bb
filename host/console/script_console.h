// The console driven by a script: keys from standard input, the screen as a
// plain transcript on standard output.
//
// The screen is 80 columns wide. Input bytes are keys as script_keys.h reads
// them: a line end is an Enter, 0 and a scan code an extended key; a key read
// by the key poll takes its line end with it, so an answer file holds one
// answer a line: printf 'CD\nF\nC\nC\nC\n' | dlaudit. The end of input,
// InputEnded, ends the run ("*Break*", status 4), so a short answer file never
// hangs.
//
// The screen is a plain transcript (transcript.h): glyphs and "\n", each reply
// written once as finally edited. It is flushed before any read that may
// block, before the key poll looks for a key, and at restore(); SIGINT sets
// the break notice and ends a wait.
#pragma once

#include "host/console/console_device.h"
#include "host/console/script_keys.h"
#include "host/console/transcript.h"

namespace dl::host {

class ScriptConsole : public ConsoleDevice {
 public:
  // Keys from `input_fd`, the transcript to `output_fd`; arms the break signal.
  ScriptConsole(int input_fd, int output_fd);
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
  // Reads what standard input holds; with `wait`, waits for something first.
  // False when a wait was interrupted.
  bool take_input(bool wait);

  int input_fd_;
  Transcript screen_;
  ScriptKeys keys_;
  bool restored_ = false;
};

}  // namespace dl::host
