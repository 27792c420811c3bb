/*
 * Checks how the text screen breaks rows, scrolls and treats control bytes, on a device that
 * records what it is told. Text goes in by three ways: write_item() first moves to a new row if
 * the item does not fit, write_bytes() goes on at the cursor, and write_data_item() keeps the
 * width rule but draws control bytes instead of obeying them. Results are read from the model's
 * cells and cursor, whose rows and columns count from 1, and from the device's counters.
 */
#include "services/screen_model.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_device.h"

namespace dl {
namespace {

using testing::RecordingDevice;
using testing::row_text;

// `device` must stay declared before `model`, as members are constructed in that order and the
// model is given the device. The clear() here means that the device's count of clears starts at 1.
struct Screen {
  explicit Screen(int width = 80) : device(width), model(device) { model.clear(); }
  RecordingDevice device;
  ScreenModel model;
};

TEST(ScreenModel, LineOfExactlyWidthLeavesEmptyRow) {
  for (int width : {80, 40}) {
    Screen screen(width);
    screen.model.write_item(std::string(width, 'A'));
    // The last A has already moved the cursor to row 2, column 1, so this ends an empty row and B
    // lands in row 3.
    screen.model.line_end();
    screen.model.write_item("B");
    EXPECT_EQ(row_text(screen.model, 1), std::string(width, 'A')) << width;
    EXPECT_EQ(row_text(screen.model, 2), "") << width;
    EXPECT_EQ(row_text(screen.model, 3), "B") << width;
  }
}

TEST(ScreenModel, WidthRuleMovesAnItemThatDoesNotFit) {
  struct Case {
    int filled;  // column count before the item
    int length;
    bool moves;
  };
  // In a row that is not empty, an item moves when filled + length is over 80: 70 + 11 = 81 moves,
  // 70 + 10 = 80 stays.
  const Case cases[] = {
      {0, 100, false},  // an empty row takes any item; the automatic break splits it
      {70, 10, false},  // exactly the rest of the row
      {70, 11, true},  {79, 1, false}, {79, 2, true}, {1, 80, true}, {5, 0, false},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.model.write_item(std::string(c.filled, 'x'));
    screen.model.write_item(std::string(c.length, 'y'));
    ScreenPosition expected_start =
        c.moves ? ScreenPosition{2, 1} : ScreenPosition{1, c.filled + 1};
    // Cells are counted from 0 across rows of 80. For {70, 11} the item starts at row 2, column 1,
    // so start is 80 and end is 91, which puts the cursor at row 91 / 80 + 1 = 2, column 91 % 80 +
    // 1 = 12.
    int start = (expected_start.row - 1) * 80 + expected_start.column - 1;
    int end = start + c.length;
    EXPECT_EQ(screen.model.cursor().row, end / 80 + 1) << c.filled << "+" << c.length;
    EXPECT_EQ(screen.model.cursor().column, end % 80 + 1) << c.filled << "+" << c.length;
    if (c.length > 0) {
      EXPECT_EQ(screen.model.cell(expected_start.row, expected_start.column), 'y')
          << c.filled << "+" << c.length;
    }
  }
}

TEST(ScreenModel, BytesWithoutWidthRuleContinueTheRow) {
  Screen screen;
  screen.model.write_item(std::string(75, 'x'));
  // 75 + 7 is over 80, yet the text is not moved: PROMP fills columns 76 to 80 and T opens the
  // next row.
  screen.model.write_bytes("PROMPT ");
  EXPECT_EQ(row_text(screen.model, 1), std::string(75, 'x') + "PROMP");
  EXPECT_EQ(row_text(screen.model, 2), "T");
}

TEST(ScreenModel, ScrollingKeepsRow25Blank) {
  Screen screen;
  for (int line = 1; line <= 30; ++line) {
    screen.model.write_item("L" + std::to_string(line));
    screen.model.line_end();
  }
  EXPECT_EQ(screen.model.scroll_count(), 7);
  EXPECT_EQ(screen.device.scrolls, 7);
  EXPECT_EQ(row_text(screen.model, 1), "L8");
  EXPECT_EQ(row_text(screen.model, 23), "L30");
  EXPECT_EQ(row_text(screen.model, 24), "");
  EXPECT_EQ(row_text(screen.model, 25), "");
  EXPECT_EQ(screen.model.cursor().row, 24);
}

TEST(ScreenModel, AutomaticBreakOnRow24Scrolls) {
  Screen screen;
  screen.model.move_cursor({24, 1});
  screen.model.write_item(std::string(80, 'z'));
  // The scroll comes with the 80th character itself, without waiting for another one.
  EXPECT_EQ(screen.model.scroll_count(), 1);
  EXPECT_EQ(row_text(screen.model, 23), std::string(80, 'z'));
  EXPECT_EQ(screen.model.cursor().row, 24);
  EXPECT_EQ(screen.model.cursor().column, 1);
  EXPECT_EQ(row_text(screen.model, 25), "");
}

TEST(ScreenModel, ControlCodeEffects) {
  struct Case {
    const char* name;
    ScreenPosition start;
    std::string bytes;
    ScreenPosition end;
  };
  // A tab goes to the next multiple of 8, counting columns from 0: column 4 counts as 3 and goes
  // to 8, which is column 9; column 79 counts as 78 and goes to 80, which is the start of the next
  // row.
  const Case cases[] = {
      {"signal stays", {3, 5}, "\x07", {3, 5}},
      {"tab from 0", {1, 1}, "\t", {1, 9}},
      {"tab from 3", {1, 4}, "\t", {1, 9}},
      {"tab at a multiple of 8 still moves", {1, 9}, "\t", {1, 17}},
      {"tab to the end of the row", {1, 79}, "\t", {2, 1}},
      {"line feed", {2, 7}, "\n", {3, 1}},
      {"carriage return", {2, 7}, "\r", {3, 1}},
      {"clear", {9, 9}, "\x0c", {1, 1}},
      {"right", {2, 5}, "\x1c", {2, 6}},
      {"right after column W", {2, 80}, "\x1c", {3, 1}},
      {"left", {2, 5}, "\x1d", {2, 4}},
      {"left from column 1", {2, 1}, "\x1d", {1, 80}},
      {"left at home stays", {1, 1}, "\x1d", {1, 1}},
  };
  for (const Case& c : cases) {
    Screen screen;
    screen.model.move_cursor(c.start);
    screen.model.write_bytes(c.bytes);
    EXPECT_EQ(screen.model.cursor().row, c.end.row) << c.name;
    EXPECT_EQ(screen.model.cursor().column, c.end.column) << c.name;
  }
}

TEST(ScreenModel, TabWritesBlanksAndMovesOnlyWrite) {
  Screen screen;
  // The literal is split because a hex escape takes in all hex digits that follow, and C is one.
  screen.model.write_bytes(
      "AB\x1c\x1c"
      "C");
  EXPECT_EQ(row_text(screen.model, 1), "AB  C");
  // The C is in column 5, so the cursor is in column 6, and the tab to column 9 writes 3 blanks.
  int cells = screen.device.cells_written;
  screen.model.write_bytes("\t");
  EXPECT_EQ(screen.device.cells_written - cells, 3);
  screen.model.write_bytes("\x07");
  ASSERT_EQ(screen.device.signals.size(), 1u);
  EXPECT_EQ(screen.device.signals[0], host::Tone::Short);
}

TEST(ScreenModel, OtherControlBytesAreGlyphs) {
  Screen screen;
  // The braces build the string from single characters; a plain literal would end at the leading
  // zero byte.
  std::string bytes = {'\0', '\x01', '\x08', '\x1b', '\x7f', '\xff'};
  screen.model.write_bytes(bytes);
  for (int i = 0; i < 6; ++i) {
    // Without the cast, 0xff would be negative where char is signed and would not match the cell.
    EXPECT_EQ(screen.model.cell(1, i + 1), static_cast<unsigned char>(bytes[i])) << i;
  }
  EXPECT_EQ(screen.model.cursor().column, 7);
}

TEST(ScreenModel, ClearBlanksEveryRow) {
  Screen screen;
  screen.model.write_item("TEXT");
  screen.model.write_bytes("\x0c");
  EXPECT_EQ(row_text(screen.model, 1), "");
  // One clear is from the Screen constructor, the other from the 0x0c.
  EXPECT_EQ(screen.device.clears, 2);
}

// A report line's bytes are data: each is drawn, none acts.
TEST(ScreenModel, DataItemDrawsEveryByteAsItsGlyph) {
  Screen screen;
  screen.model.write_item("AB");
  const std::string controls = "\x07\x09\x0a\x0c\x0d\x1c\x1d\x1b";
  screen.model.write_data_item(controls);
  EXPECT_EQ(row_text(screen.model, 1), "AB" + controls);
  // AB and the eight control bytes take 10 cells, so the cursor is in column 11.
  EXPECT_EQ(screen.model.cursor().column, 3 + static_cast<int>(controls.size()));
  EXPECT_TRUE(screen.device.signals.empty());
  EXPECT_EQ(screen.device.clears, 1);  // the one of the fixture
  EXPECT_EQ(screen.device.line_ends, 0);
  // The width rule still holds.
  screen.model.write_data_item(std::string(75, 'x'));
  // 10 + 75 is over 80, so the whole item went to row 2.
  EXPECT_EQ(screen.model.cursor().row, 2);
  EXPECT_EQ(row_text(screen.model, 2), std::string(75, 'x'));
}

}  // namespace
}  // namespace dl
