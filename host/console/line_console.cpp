#include "host/console/line_console.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <utility>

#include "host/console/terminal_signals.h"

namespace dl::host {

std::unique_ptr<LineConsole> LineConsole::open(TerminalFds fds, GlyphEncoding encoding,
                                               std::unique_ptr<Transcript> transcript) {
  std::unique_ptr<LineConsole> console(
      new LineConsole(fds, std::move(encoding), std::move(transcript)));
  winsize size{};
  if (ioctl(fds.output, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_col < 80) {
    console->width_ = 40;
  }
  console->line_.assign(console->width_, ' ');
  // A fresh row for the shell's messages, after a suspend or a fatal signal.
  set_restore_bytes("\r\n");
  if (!console->terminal_.take({})) return nullptr;
  return console;
}

LineConsole::LineConsole(TerminalFds fds, GlyphEncoding encoding,
                         std::unique_ptr<Transcript> transcript)
    : terminal_(*this, fds, std::move(encoding), std::move(transcript)) {}

LineConsole::~LineConsole() { restore(); }

void LineConsole::new_line() {
  put("\n");  // CR LF on the terminal (ONLCR, terminal_signals.h)
  ++row_;
  column_ = 1;
  std::fill(line_.begin(), line_.end(), ' ');
}

void LineConsole::move_to(int row, int column) {
  if (row < row_) return;
  while (row_ < row) new_line();
  for (; column_ > column; --column_) put("\b");
  for (; column_ < column; ++column_) put(glyph(line_[column_ - 1]));
}

void LineConsole::cell_written(int row, int column, unsigned char byte) {
  if (row < row_) return;  // out of reach
  move_to(row, column);
  put(glyph(byte));
  line_[column - 1] = byte;
  ++column_;
}

void LineConsole::line_ended() {
  new_line();
  line_end_pending_ = true;
}

// The terminal scrolls by itself; its row is now one row higher on the model.
void LineConsole::scrolled() { --row_; }

void LineConsole::cleared() {
  if (column_ > 1) new_line();
  row_ = 1;
  column_ = 1;
}

void LineConsole::signalled(Tone) { put("\a"); }

void LineConsole::cursor_moved(int row, int column) {
  model_row_ = row;
  model_column_ = column;
  if (line_end_pending_) {
    line_end_pending_ = false;
    flush();
  }
}

void LineConsole::flush() {
  if (!terminal_.taken()) return;
  // A line console has no size to follow.
  if (terminal_.take_events().resumed) {
    // The shell has had the terminal: the row the cursor is on, again.
    put("\r");
    int shown = static_cast<int>(line_.size());
    while (shown > 0 && line_[shown - 1] == ' ') --shown;
    for (int column = 1; column <= shown; ++column) put(glyph(line_[column - 1]));
    column_ = shown + 1;
  }
  move_to(model_row_, model_column_);
  terminal_.send();
}

}  // namespace dl::host
