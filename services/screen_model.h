// The screen model: W columns by 25 rows, the cursor, and what writing a byte
// does. Rows 1-24 are the output area; row 25 is always blank and never
// scrolled. The model knows nothing of terminals: every change is reported to
// the ConsoleScreen, which shows it.
//
// Console output, one item at a time (L the item's length, c the column count,
// that is the cursor column minus 1):
//   L > W - c and c != 0  => a line end first; the item is never split by this
//   a character in column W  => the cursor goes at once to column 1 of the next
//                               row, so a line of exactly W characters that is
//                               then ended leaves an empty row under it
//   line end on row 24       => rows 1-24 scroll up; the cursor stays on row 24
//
// Effects of the bytes written:
//   7        => a short signal; nothing written, the cursor stays
//   9        => blanks until the column count is a multiple of 8 (at least one)
//   10, 13   => line end
//   12       => clear: all 25 rows blank, cursor on row 1, column 1
//   28       => cursor right (after column W: column 1 of the next row)
//   29       => cursor left (from column 1: column W of the row above; stays
//               on row 1, column 1)
//   any other (0-255) => its glyph at the cursor, the cursor one column right
// A data item (a report line) has no such effects: each of its bytes, 7, 9,
// 10, 12, 13, 28 and 29 included, is drawn as its glyph.
#pragma once

#include <vector>

#include "base/text_value.h"
#include "host/console/console_device.h"

namespace dl {

struct ScreenPosition {
  int row;
  int column;
};

class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kOutputRows = 24;

  // The width comes from the device; the screen starts blank with the cursor
  // on row 1, column 1 (nothing is reported until the first change).
  explicit ScreenModel(host::ConsoleScreen& device);

  int width() const { return width_; }
  ScreenPosition cursor() const { return {row_, column_}; }
  int column_count() const { return column_ - 1; }
  // The byte shown at a cell; rows 1-25, columns 1-W.
  unsigned char cell(int row, int column) const;
  // Rows scrolled since the model was made; the line editor follows its line
  // with it when the line runs past row 24.
  int scroll_count() const { return scroll_count_; }

  void clear();
  // One console output item: the width rule, then its bytes.
  void write_item(const TextValue& item);
  // One item of data: the width rule, then the glyph of each byte.
  void write_data_item(const TextValue& item);
  // Bytes with their effects, without the width rule (the prompt of prompted
  // input is written so).
  void write_bytes(const TextValue& bytes);
  void write_byte(unsigned char byte);
  void line_end();

  // For the line editor, which shows every character of its line as a glyph,
  // control codes included.
  // The glyph of `byte` at the cursor, then the cursor one column right with
  // the automatic break after column W.
  void put_glyph(unsigned char byte);
  // A cell changed; the cursor does not move. Rows outside 1-24 are ignored
  // (a part of a line that has scrolled away).
  void set_cell(int row, int column, unsigned char byte);
  void move_cursor(ScreenPosition position);
  // Rows 1-24 up one; the cursor does not move.
  void scroll();
  void signal(host::Tone tone);

 private:
  unsigned char& at(int row, int column);
  // A line end first when the item does not fit into the rest of the row.
  void width_rule(const TextValue& item);
  // The cursor to column 1 of the next row, scrolling on row 24.
  void next_row();
  void moved();

  host::ConsoleScreen& device_;
  int width_;
  int row_ = 1;
  int column_ = 1;
  int scroll_count_ = 0;
  std::vector<unsigned char> cells_;
};

}  // namespace dl
