// The screen as a plain transcript: each character written as its code page
// 437 glyph, every line end (written, or automatic after column 80) as "\n";
// clearing, signals and cursor-only moves write nothing. The line editor draws
// only the final line, at Enter (Echo::FinalLine), so a reply is written once
// as the editor shows it.
//
// The glyphs are UTF-8, except on a terminal whose locale has another codeset
// (glyph_encoding.h). Output goes out when flush() is called, when 4 KB have
// gathered, and at a line end: every line end on a terminal, into a file or a
// pipe the first line end 50 ms or more after the last write, so that a long
// report costs few writes. A reader that went away (EPIPE, a full disk) stops
// the transcript, not the run.
#pragma once

#include <chrono>
#include <string>

#include "host/console/console_device.h"
#include "host/console/glyph_encoding.h"

namespace dl::host {

class Transcript : public ConsoleScreen {
 public:
  // Written to `output_fd`.
  explicit Transcript(int output_fd);

  int width() const override { return 80; }
  Echo echo() const override { return Echo::FinalLine; }

  void cell_written(int row, int column, unsigned char byte) override;
  void line_ended() override;
  void scrolled() override {}
  void cleared() override {}
  void signalled(Tone) override {}
  void cursor_moved(int, int) override {}
  void set_cursor_shape(CursorShape) override {}

  void flush() override;

 private:
  void send();

  int output_fd_;
  GlyphEncoding encoding_;
  bool every_line_ = false;
  bool broken_ = false;
  std::string output_;
  std::chrono::steady_clock::time_point last_send_;
};

}  // namespace dl::host
