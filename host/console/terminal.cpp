/*
 * Draws the model's output rows on a real terminal and keeps a copy of their bytes in mirror_, so
 * that any row can be drawn again after a scroll, a resize or a continue. Model rows and columns
 * count from 1, terminal ones from 0; terminal_row() and terminal_column() convert through the
 * layout and the window start top_. Drawing goes through move_to(), which leaves out cursor
 * addressing while real_row_ and real_column_ still hold, so code that disturbs the cursor must
 * set them to -1. Bytes gather in terminal_ until flush() has followed pending events, placed the
 * cursor and sent them.
 */
#include "host/console/terminal.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <utility>

#include "host/console/terminal_signals.h"
#include "host/console/terminfo.h"

namespace dl::host {
namespace {

// The rows mirror_ holds; a model row beyond them has no cell there and must not be passed to
// mirror().
constexpr int kOutputRows = 24;

Key extended(int scan) { return Key{Key::Kind::Extended, scan}; }

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(TerminalFds fds, GlyphEncoding encoding,
                                                       std::unique_ptr<Transcript> transcript) {
  if (!terminfo_load(fds.output)) return nullptr;
  std::unique_ptr<TerminalConsole> terminal(
      new TerminalConsole(fds, std::move(encoding), std::move(transcript)));
  // A start that failed never reaches the release in restore(), which returns early when the
  // terminal is not taken, so terminfo is released here.
  if (!terminal->start()) {
    terminfo_release();
    return nullptr;
  }
  return terminal;
}

TerminalConsole::TerminalConsole(TerminalFds fds, GlyphEncoding encoding,
                                 std::unique_ptr<Transcript> transcript)
    : terminal_(*this, fds, std::move(encoding), std::move(transcript)) {}

TerminalConsole::~TerminalConsole() { restore(); }

// Pairs the bytes the terminal's entry gives for each key with the key they stand for. A key the
// entry does not list is left out, and the result goes to the decoder when the terminal is taken.
std::vector<KeySequence> TerminalConsole::terminal_keys() const {
  struct Capability {
    const char* name;
    Key key;
  };
  static const Capability kCapabilities[] = {
      {"kcuu1", extended(scan_code::kUp)},
      {"kcud1", extended(scan_code::kDown)},
      {"kcub1", extended(scan_code::kLeft)},
      {"kcuf1", extended(scan_code::kRight)},
      {"khome", extended(scan_code::kHome)},
      {"kend", extended(scan_code::kEnd)},
      {"kich1", extended(scan_code::kIns)},
      {"kdch1", extended(scan_code::kDel)},
      {"kpp", extended(scan_code::kPgUp)},
      {"knp", extended(scan_code::kPgDn)},
      {"kEND5", extended(scan_code::kCtrlEnd)},
      {"kHOM5", extended(scan_code::kCtrlHome)},
      {"kLFT5", extended(scan_code::kCtrlLeft)},
      {"kRIT5", extended(scan_code::kCtrlRight)},
      {"kPRV5", extended(scan_code::kCtrlPgUp)},
      {"kNXT5", extended(scan_code::kCtrlPgDn)},
      {"kcbt", extended(scan_code::kShiftTab)},
      {"kf1", extended(scan_code::kF1)},
      {"kf2", extended(scan_code::kF1 + 1)},
      {"kf3", extended(scan_code::kF1 + 2)},
      {"kf4", extended(scan_code::kF1 + 3)},
      {"kf5", extended(scan_code::kF1 + 4)},
      {"kf6", extended(scan_code::kF1 + 5)},
      {"kf7", extended(scan_code::kF1 + 6)},
      {"kf8", extended(scan_code::kF1 + 7)},
      {"kf9", extended(scan_code::kF1 + 8)},
      {"kf10", extended(scan_code::kF10)},
      {"kf11", extended(scan_code::kF11)},
      {"kf12", extended(scan_code::kF12)},
      {"kbs", Key{Key::Kind::Character, key_code::kBackspace}},
  };
  std::vector<KeySequence> keys;
  for (const Capability& capability : kCapabilities) {
    std::string bytes = terminfo_string(capability.name);
    // Byte 3 is the break key, whatever the entry says.
    if (bytes.empty() || bytes.find('\x03') != std::string::npos) continue;
    keys.push_back({bytes, capability.key});
  }
  return keys;
}

// Reads every capability before the terminal is touched, so a terminal without cup or clear is
// refused unchanged. The later steps build on each other: the width needs the measured size, the
// layout needs width and region, and the restore bytes must be ready before take() lets signals
// use them.
bool TerminalConsole::start() {
  std::string home = terminfo_string("cup", 0, 0);
  clear_ = terminfo_string("clear");
  if (home.empty() || clear_.empty()) return false;

  // Only whether csr exists matters here; the rows 0 and 1 are sample arguments.
  region_ = terminfo_string("csr", 0, 1).empty() ? ScrollRegion::None : ScrollRegion::Settable;
  scroll_up_ = terminfo_string("ind");
  if (scroll_up_.empty()) scroll_up_.assign(1, '\n');
  clear_line_ = terminfo_string("el");
  clear_below_ = terminfo_string("ed");
  hide_ = terminfo_string("civis");
  show_ = terminfo_string("cnorm");
  // Normal is sent before cvvis, so a hidden cursor is shown first and then made tall.
  tall_ = show_ + terminfo_string("cvvis");
  bell_ = terminfo_string("bel");
  if (bell_.empty()) bell_.assign(1, '\a');
  keypad_on_ = terminfo_string("smkx");
  keypad_off_ = terminfo_string("rmkx");
  margins_off_ = terminfo_string("rmam");
  margins_on_ = terminfo_string("smam");
  autowrap_ = terminfo_flag("am");
  late_wrap_ = terminfo_flag("xenl");

  measure();
  // Chosen once: 79 columns give a 40-column model, 80 give 80. A later resize changes only the
  // folding, since mirror_ is sized by this width.
  width_ = size_.columns < 80 ? 40 : 80;
  mirror_.assign(kOutputRows * width_, ' ');
  lay_out();
  prepare_restore_bytes();
  if (!terminal_.take(terminal_keys())) return false;

  put(taken_settings());
  // Setting a scroll region homes the cursor, so its position must count as unknown and be
  // addressed again.
  real_row_ = -1;
  flush();
  return true;
}

// Only positive values are taken, because the layout divides by the columns. When neither source
// gives one, the size stays as it was, at first 24 by 80.
void TerminalConsole::measure() {
  winsize size{};
  if (ioctl(terminal_.output_fd(), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    size_.rows = size.ws_row;
    size_.columns = size.ws_col;
    return;
  }
  if (terminfo_number("lines") > 0) size_.rows = terminfo_number("lines");
  if (terminfo_number("cols") > 0) size_.columns = terminfo_number("cols");
}

void TerminalConsole::lay_out() {
  layout_ = lay_out_screen(size_, width_, region_);
  // With 20 view rows top_ may be 1 to 5. The next two lines then pull the window to the cursor:
  // on row 24 with top_ at 1, top_ becomes 24 - 20 + 1 = 5.
  top_ = std::clamp(top_, 1, kOutputRows - layout_.view_rows + 1);
  if (model_row_ < top_) top_ = model_row_;
  if (model_row_ >= top_ + layout_.view_rows) top_ = model_row_ - layout_.view_rows + 1;
}

std::string TerminalConsole::taken_settings() const {
  // A folded row needs the terminal's own wrap; an unfolded one is safer
  // without it, so that the last column can be written.
  std::string settings = keypad_on_ + (layout_.fold > 1 ? margins_on_ : margins_off_);
  switch (shape_) {
    case CursorShape::Hidden: settings += hide_; break;
    case CursorShape::Normal: settings += show_; break;
    case CursorShape::Tall: settings += tall_; break;
  }
  if (region_ == ScrollRegion::Settable)
    settings += terminfo_string("csr", layout_.offset, layout_.scroll_bottom);
  return settings;
}

// Built ahead because a signal handler can only write finished bytes. Resetting the scroll region
// homes the cursor, hence the save and restore around it; the region's end depends on the size, so
// a resize must build these again.
void TerminalConsole::prepare_restore_bytes() {
  // The cursor is kept where it stands, then goes to a fresh row for the shell.
  set_restore_bytes(keypad_off_ + terminfo_string("sc") +
                    terminfo_string("csr", 0, size_.rows - 1) + terminfo_string("rc") + show_ +
                    margins_on_ + "\r\n");
}

void TerminalConsole::follow_events() {
  TerminalEvents events = terminal_.take_events();
  if (!events.resized && !events.resumed) return;
  // What was composed for the terminal as it was goes first; the redraw then
  // puts every cell right.
  terminal_.send();
  if (events.resized) {
    measure();
    lay_out();
    prepare_restore_bytes();
  }
  // A continue needs this as much as a resize does, because the restore bytes undid keypad,
  // margins, region and cursor shape when the terminal was handed back.
  put(taken_settings());
  real_row_ = real_column_ = -1;
  redraw();
}

unsigned char& TerminalConsole::mirror(int row, int column) {
  return mirror_[(row - 1) * width_ + (column - 1)];
}

int TerminalConsole::terminal_row(int row, int column) const {
  int shown = row - top_;
  if (shown < 0 || shown >= layout_.view_rows) return -1;
  // With 40 columns, fold 2, offset 0 and top_ 1, model row 3 column 41 is at 0 + 2 * 2 + 40 / 40
  // = 5.
  int at = layout_.offset + shown * layout_.fold + (column - 1) / size_.columns;
  // A single folded row can be taller than the terminal: on 1 row of 20 columns, only columns 1 to
  // 20 are shown.
  return at < size_.rows ? at : -1;
}

int TerminalConsole::terminal_column(int column) const { return (column - 1) % size_.columns; }

// Where the terminal wraps at once, the last cell of the scrolling area would
// scroll it.
bool TerminalConsole::unsafe_cell(int row, int column) const {
  bool margins_off = layout_.fold == 1 && !margins_off_.empty();
  bool safe = margins_off || late_wrap_ || !autowrap_;
  return !safe && row == layout_.scroll_bottom && column == size_.columns - 1;
}

void TerminalConsole::move_to(int row, int column) {
  // Cleared even when no bytes are sent, since an addressed cursor no longer continues a folded
  // row.
  wrap_next_ = false;
  if (row == real_row_ && column == real_column_) return;
  put(terminfo_string("cup", row, column));
  real_row_ = row;
  real_column_ = column;
}

void TerminalConsole::draw_cell(int row, int column) {
  int at_row = terminal_row(row, column);
  if (at_row < 0) return;
  int at_column = terminal_column(column);
  if (unsafe_cell(at_row, at_column)) return;
  // Addressing the cursor here would break the terminal's own wrap, and it would no longer see the
  // folded row as one line.
  if (!(wrap_next_ && at_row == wrap_row_ && at_column == 0)) move_to(at_row, at_column);
  wrap_next_ = false;
  put(terminal_.encoding().glyph(mirror(row, column)));
  real_row_ = at_row;
  real_column_ = at_column + 1;
  // After the last column the cursor may have wrapped or still be waiting to, so its position is
  // unknown. A wrap is expected only inside a model row: at width 80 on 40 columns, after column
  // 40 but not after column 80.
  if (real_column_ == size_.columns) {
    real_row_ = real_column_ = -1;
    if (layout_.fold > 1 && autowrap_ && column < width_) {
      wrap_next_ = true;
      wrap_row_ = at_row + 1;
    }
  }
}

// A whole row of the window, then the rest of its last terminal row erased.
// Unfolded, the row is written up to its last cell that is not blank; folded,
// whole, so that the terminal marks it as one wrapped line.
void TerminalConsole::draw_row(int row) {
  int last = width_;
  // Trailing blanks are skipped only when they can be erased instead; without el they are written
  // out to cover old text.
  if (layout_.fold == 1 && !clear_line_.empty()) {
    while (last >= 1 && mirror(row, last) == ' ') --last;
  }
  for (int column = 1; column <= last; ++column) draw_cell(row, column);
  int end_row = terminal_row(row, std::max(last, 1));
  // A blank row has last 0 and is erased from column 0. At width 80 on 60 columns, last is 80 and
  // ends in terminal column 19, so erasing starts at 20; a row that fills its terminal row needs
  // none.
  int rest = last == 0 ? 0 : terminal_column(last) + 1;
  if (end_row < 0 || clear_line_.empty() || rest >= size_.columns) return;
  move_to(end_row, rest);
  put(clear_line_);
}

// Rewrites everything in place without scrolling, so it suits moves that the terminal's scroll
// cannot make. Rows above the window exist only when the offset is not 0.
void TerminalConsole::redraw() {
  for (int row = 0; row < layout_.offset; ++row) {
    move_to(row, 0);
    put(clear_line_);
  }
  for (int row = top_; row < top_ + layout_.view_rows; ++row) draw_row(row);
  // The first row under the window. On 25 rows of 60 columns at width 80, fold 2 gives 12 view
  // rows, so row 24 is left over and is erased.
  int below = layout_.offset + layout_.view_rows * layout_.fold;
  if (below >= size_.rows) return;
  if (!clear_below_.empty()) {
    move_to(below, 0);
    put(clear_below_);
    return;
  }
  for (int row = below; row < size_.rows; ++row) {
    move_to(row, 0);
    put(clear_line_);
  }
}

void TerminalConsole::cell_written(int row, int column, unsigned char byte) {
  mirror(row, column) = byte;
  draw_cell(row, column);
}

void TerminalConsole::scrolled() {
  // A new size is taken before the scroll, so that the line leaving the top
  // goes into the terminal's history.
  follow_events();
  // The mirror moves before the terminal does, because shift_window() draws from it.
  mirror_.erase(mirror_.begin(), mirror_.begin() + width_);
  mirror_.insert(mirror_.end(), width_, ' ');
  // The new row 24 is blank, as the terminal makes the row it scrolls in.
  bool at_bottom = top_ + layout_.view_rows - 1 == kOutputRows;
  // A window that ends above row 24 now shows a row the terminal did not have, so one row is
  // drawn; at the bottom the blank row scrolled in is already right.
  shift_window(1, at_bottom ? 0 : 1);
}

// The caller must have updated mirror_ or top_ already, since the rows drawn are those of the new
// window. The cursor goes to the scroll bottom first, as a line feed higher up would only move it;
// three model rows at fold 2 take six feeds.
void TerminalConsole::shift_window(int rows, int drawn) {
  move_to(layout_.scroll_bottom, 0);
  for (int i = 0; i < rows * layout_.fold; ++i) put(scroll_up_);
  real_row_ = real_column_ = -1;
  for (int row = top_ + layout_.view_rows - drawn; row < top_ + layout_.view_rows; ++row)
    draw_row(row);
}

void TerminalConsole::cleared() {
  std::fill(mirror_.begin(), mirror_.end(), ' ');
  top_ = 1;
  put(clear_);
  // The clear capability also homes the cursor, so its position is known without addressing it.
  real_row_ = 0;
  real_column_ = 0;
  wrap_next_ = false;
}

void TerminalConsole::signalled(Tone) { put(bell_); }

void TerminalConsole::cursor_moved(int row, int column) {
  model_row_ = row;
  model_column_ = column;
  // The window of a short terminal follows the cursor: down by scrolling, so
  // that the rows it leaves go into the terminal's history in order.
  if (row < top_) {
    top_ = row;
    redraw();
  } else if (row >= top_ + layout_.view_rows) {
    // With 20 view rows from top_ 1, a move to row 24 gives 4: top_ becomes 5 and four rows are
    // scrolled in and drawn. A jump of a whole window or more leaves no row to reuse and is
    // redrawn.
    int rows = row - (top_ + layout_.view_rows - 1);
    top_ += rows;
    if (rows < layout_.view_rows) {
      shift_window(rows, rows);
    } else {
      redraw();
    }
  }
  // A line end is sent only now, so that flush() places the cursor at its new position and not at
  // the old one.
  if (line_end_pending_) {
    line_end_pending_ = false;
    flush();
  }
}

void TerminalConsole::set_cursor_shape(CursorShape shape) {
  if (shape == shape_) return;
  // Kept as well as sent, because taken_settings() gives the shape again after a resize or
  // continue.
  shape_ = shape;
  switch (shape) {
    case CursorShape::Hidden: put(hide_); break;
    case CursorShape::Normal: put(show_); break;
    case CursorShape::Tall: put(tall_); break;
  }
}

void TerminalConsole::place_cursor() {
  int row = terminal_row(model_row_, model_column_);
  // A cursor whose cell is not shown is put on the terminal's last row, in its own column.
  move_to(row < 0 ? size_.rows - 1 : row, terminal_column(model_column_));
}

void TerminalConsole::flush() {
  if (!terminal_.taken()) return;
  // Events come before the cursor, since a resize changes the layout that place_cursor() works
  // from.
  follow_events();
  place_cursor();
  terminal_.send();
}

void TerminalConsole::restore() {
  if (!terminal_.taken()) return;
  terminal_.hand_back([this] {
    place_cursor();
    put(keypad_off_ + terminfo_string("csr", 0, size_.rows - 1));
    // Resetting the scroll region has homed the cursor, so it is addressed a second time to end up
    // where the model has it.
    real_row_ = real_column_ = -1;
    place_cursor();
    put(show_ + margins_on_);
  });
  // Released last, because the steps above still look up cup and csr.
  terminfo_release();
}

}  // namespace dl::host
