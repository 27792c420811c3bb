// The console on a terminal that cannot address its cursor (TERM=dumb, a TERM
// terminfo does not know, or none): a line console. Keys are read raw as on a
// full terminal (terminal_keys.h), so the one-key choice takes one key; the
// screen is written as plain lines, each ended by CR LF.
//
// The line editor's changes are shown on the row the cursor is on: a step left
// is a backspace (BS), a step right writes the cell again, so typing,
// Backspace, Esc, the arrows and insert mode look as on a screen while the line
// stays on one terminal row. A change on a row above, which a line console
// cannot reach, is not shown. Clearing the screen starts a fresh line when the
// current one holds anything; scrolling is the terminal's own.
//
// W is 80, or 40 on a terminal narrower than 80 at start. SIGTSTP (or Ctrl-Z
// typed) and SIGCONT hand the terminal back and take it again, the cursor's
// row written anew (terminal_signals.h); a resize changes nothing.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "host/console/console_device.h"
#include "host/console/glyph_encoding.h"
#include "host/console/taken_terminal.h"
#include "host/console/transcript.h"

namespace dl::host {

class LineConsole : public ConsoleDevice {
 public:
  // Null when the terminal's modes cannot be set; `fds.owned` is still the
  // caller's then.
  static std::unique_ptr<LineConsole> open(TerminalFds fds, GlyphEncoding encoding,
                                           std::unique_ptr<Transcript> transcript = nullptr);
  ~LineConsole() override;
  LineConsole(const LineConsole&) = delete;
  LineConsole& operator=(const LineConsole&) = delete;

  int width() const override { return width_; }
  Echo echo() const override { return Echo::Live; }

  void cell_written(int row, int column, unsigned char byte) override;
  void line_ended() override;
  void scrolled() override;
  void cleared() override;
  void signalled(Tone tone) override;
  void cursor_moved(int row, int column) override;
  void set_cursor_shape(CursorShape) override {}

  bool key_waiting() override { return terminal_.key_waiting(); }
  Key read_key(KeyRead read) override { return terminal_.read_key(read); }

  void flush() override;
  void restore() override { terminal_.hand_back(); }
  ConsoleScreen* transcript() override { return terminal_.transcript(); }

 private:
  LineConsole(TerminalFds fds, GlyphEncoding encoding, std::unique_ptr<Transcript> transcript);
  // The terminal's cursor to a column of its row, or down to a later row.
  void move_to(int row, int column);
  void new_line();
  void put(std::string_view bytes) { terminal_.put(bytes); }
  std::string_view glyph(unsigned char byte) const { return terminal_.encoding().glyph(byte); }

  TakenTerminal terminal_;
  int width_ = 80;

  std::vector<unsigned char> line_;  // the cells of the terminal's row
  int row_ = 1;                      // the model row the terminal's cursor is on
  int column_ = 1;
  int model_row_ = 1;
  int model_column_ = 1;
  bool line_end_pending_ = false;
};

}  // namespace dl::host
