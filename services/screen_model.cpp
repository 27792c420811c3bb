/*
 * Keeps the grid of cells and the cursor, and tells the device of each change after making it.
 * Written bytes pass through write_byte() to put_glyph(), line_end() or a cursor move, and those
 * that leave a row share next_row(), which scrolls at the bottom. A cursor report closes each such
 * step, once the row and column are final.
 */
#include "services/screen_model.h"

#include <algorithm>
#include <cassert>

namespace dl {

ScreenModel::ScreenModel(host::ConsoleScreen& device)
    : device_(device), width_(device.width()), cells_(kRows * device.width(), ' ') {
  assert(width_ == 80 || width_ == 40);
}

unsigned char ScreenModel::cell(int row, int column) const {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= width_);
  return cells_[(row - 1) * width_ + (column - 1)];
}

unsigned char& ScreenModel::at(int row, int column) {
  // Narrower than the check in cell(): writes made through here must stay off row 25.
  assert(row >= 1 && row <= kOutputRows && column >= 1 && column <= width_);
  return cells_[(row - 1) * width_ + (column - 1)];
}

void ScreenModel::moved() { device_.cursor_moved(row_, column_); }

void ScreenModel::clear() {
  std::fill(cells_.begin(), cells_.end(), ' ');
  row_ = 1;
  column_ = 1;
  device_.cleared();
  moved();
}

void ScreenModel::write_item(const TextValue& item) {
  width_rule(item);
  write_bytes(item);
}

void ScreenModel::write_data_item(const TextValue& item) {
  width_rule(item);
  for (char byte : item) put_glyph(static_cast<unsigned char>(byte));
}

void ScreenModel::width_rule(const TextValue& item) {
  int count = column_count();
  // At width 80 with the cursor in column 71, 10 bytes stay on the row and 11 start a new one.
  // Control codes count as bytes here too.
  if (static_cast<long>(item.size()) > width_ - count && count != 0) line_end();
}

void ScreenModel::write_bytes(const TextValue& bytes) {
  for (char byte : bytes) write_byte(static_cast<unsigned char>(byte));
}

void ScreenModel::write_byte(unsigned char byte) {
  switch (byte) {
    case 7: signal(host::Tone::Short); break;
    // The loop ends even across a row break, since column 1 gives a count of 0. From count 8 it
    // writes eight blanks, to 16.
    case 9: do { put_glyph(' ');
      } while (column_count() % 8 != 0);
      break;
    case 10:
    case 13: line_end(); break;
    case 12: clear(); break;
    case 28:
      if (column_ < width_) {
        ++column_;
      } else {
        // Unlike put_glyph(), this reports no line end to the device, and the cell left behind
        // keeps its byte.
        next_row();
      }
      moved();
      break;
    case 29:
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = width_;
      }
      moved();
      break;
    default: put_glyph(byte); break;
  }
}

void ScreenModel::next_row() {
  if (row_ == kOutputRows) {
    scroll();
  } else {
    ++row_;
  }
  column_ = 1;
}

void ScreenModel::line_end() {
  // Reported before next_row(), so the device hears of the line end ahead of a scroll it causes.
  device_.line_ended();
  next_row();
  moved();
}

void ScreenModel::put_glyph(unsigned char byte) {
  at(row_, column_) = byte;
  device_.cell_written(row_, column_, byte);
  if (column_ == width_) {
    device_.line_ended();
    next_row();
  } else {
    ++column_;
  }
  moved();
}

void ScreenModel::set_cell(int row, int column, unsigned char byte) {
  assert(column >= 1 && column <= width_);
  if (row < 1 || row > kOutputRows) return;
  at(row, column) = byte;
  device_.cell_written(row, column, byte);
}

void ScreenModel::move_cursor(ScreenPosition position) {
  assert(position.row >= 1 && position.row <= kOutputRows);
  assert(position.column >= 1 && position.column <= width_);
  row_ = position.row;
  column_ = position.column;
  moved();
}

void ScreenModel::scroll() {
  auto row_start = [&](int row) { return cells_.begin() + (row - 1) * width_; };
  // Source and target overlap, which a forward copy allows because the target starts first. Rows
  // 2-24 land on rows 1-23.
  std::copy(row_start(2), row_start(kOutputRows + 1), row_start(1));
  std::fill(row_start(kOutputRows), row_start(kOutputRows + 1), ' ');
  ++scroll_count_;
  device_.scrolled();
}

void ScreenModel::signal(host::Tone tone) { device_.signalled(tone); }

}  // namespace dl
