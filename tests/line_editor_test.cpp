/*
 * Tests edit_line by queueing keys, running it once, and examining the returned text, the modelled
 * screen and the tones the device was asked for. Editing bundles these parts: keys go into
 * ListedKeys, the editor draws through ScreenModel, and RecordingDevice keeps what reached it. All
 * keys must be queued before run, because an empty queue reads as the end of input. Most tests use
 * live echo; the last one checks the mode that draws the line once, when it is finished.
 */
#include "services/line_editor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "support/recording_device.h"

namespace dl {
namespace {

using host::Key;
using testing::character;
using testing::extended;
using testing::keys_of;
using testing::RecordingDevice;
using testing::row_text;

namespace key_code = host::key_code;
namespace scan_code = host::scan_code;

const Key kEnter = character(key_code::kEnter);
const Key kBackspace = character(key_code::kBackspace);
const Key kEsc = character(key_code::kEsc);
const Key kTab = character(key_code::kTab);
const Key kLeft = extended(scan_code::kLeft);
const Key kRight = extended(scan_code::kRight);
const Key kEnd = extended(scan_code::kEnd);
const Key kIns = extended(scan_code::kIns);
const Key kDel = extended(scan_code::kDel);
const Key kCtrlEnd = extended(scan_code::kCtrlEnd);
const Key kF1 = extended(scan_code::kF1);

// Plays back a prepared queue of keys in place of a keyboard and notes the cursor shape asked for
// at each wait.
class ListedKeys : public KeyInput {
 public:
  Key wait_key(host::CursorShape shape) override {
    // The shape is recorded before the queue is examined, so shapes has one entry for each wait,
    // even one that finds the input ended.
    shapes.push_back(shape);
    if (keys.empty()) return Key{Key::Kind::InputEnded, 0};
    Key key = keys.front();
    keys.pop_front();
    return key;
  }
  std::deque<Key> keys;
  std::vector<host::CursorShape> shapes;
};

// A screen with a prompt written at `start`, and the editor's keys.
struct Editing {
  // The prompt is written after the cursor is placed, so the editor starts right behind it and
  // must count its columns from there. A start on row 24 lets a test provoke scrolling.
  explicit Editing(int width = 80, ScreenPosition start = {1, 1}, const char* prompt = "")
      : device(width), screen(device) {
    screen.clear();
    screen.move_cursor(start);
    screen.write_bytes(prompt);
  }

  // Typing and pressing only add to the queue and return the object, so calls can be chained in
  // the order the keys will be read.
  Editing& type(const std::string& text) {
    for (const Key& key : keys_of(text)) input.keys.push_back(key);
    return *this;
  }
  Editing& press(std::initializer_list<Key> keys) {
    input.keys.insert(input.keys.end(), keys);
    return *this;
  }
  EditedLine run() { return edit_line(screen, input, host::Echo::Live); }
  int refusals() const {
    int count = 0;
    for (host::Tone tone : device.signals) count += tone == host::Tone::Refusal;
    return count;
  }

  // Members are initialized in the order of declaration, and screen is built on device, so device
  // has to stay first.
  RecordingDevice device;
  ScreenModel screen;
  ListedKeys input;
};

TEST(LineEditor, EditingKeys) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* line;
  };
  // Builds a key list from typed text, then special keys, then more text. Enter is left out
  // because the loop below adds it to each case.
  auto typed = [](const std::string& text, std::initializer_list<Key> after = {},
                  const std::string& more = "") {
    std::vector<Key> all = keys_of(text);
    all.insert(all.end(), after);
    for (const Key& key : keys_of(more)) all.push_back(key);
    return all;
  };
  // The starting mode overwrites, and a cursor movement or an erasure returns to it. In "an
  // erasure ends insert mode" two Lefts put the cursor on C, Del leaves ABD, and X then replaces
  // D. In "Tab in overwrite mode replaces" the cursor stands on B, and seven blanks cover B to H,
  // leaving A and IJ.
  const Case cases[] = {
      {"Enter alone gives the empty line", {}, ""},
      {"plain typing", typed("C D"), "C D"},
      {"Enter in mid-line delivers the whole line", typed("ABC", {kLeft, kLeft}), "ABC"},
      {"overwrite is the start mode", typed("ABC", {kLeft, kLeft}, "X"), "AXC"},
      {"Ins switches insert on", typed("ABC", {kLeft, kLeft, kIns}, "XY"), "AXYBC"},
      {"Ctrl-R switches insert on", typed("ABC", {kLeft, kLeft, character(key_code::kCtrlR)}, "X"),
       "AXBC"},
      {"Ins twice is overwrite", typed("ABC", {kLeft, kIns, kIns}, "X"), "ABX"},
      {"a cursor movement ends insert mode", typed("ABC", {kLeft, kIns, kLeft}, "X"), "AXC"},
      {"an erasure ends insert mode", typed("ABCD", {kLeft, kLeft, kIns, kDel}, "X"), "ABX"},
      {"Backspace removes the character left", typed("ABC", {kLeft, kBackspace}), "AC"},
      {"Backspace at the start does nothing", typed("AB", {kLeft, kLeft, kBackspace}), "AB"},
      {"Del removes the character under the cursor", typed("ABC", {kLeft, kLeft, kDel}), "AC"},
      {"Del at the end does nothing", typed("AB", {kDel}), "AB"},
      {"Right stops at the end", typed("AB", {kLeft, kRight, kRight, kRight}, "C"), "ABC"},
      {"Left stops at the start", typed("AB", {kLeft, kLeft, kLeft}, "X"), "XB"},
      {"End goes to the end", typed("ABC", {kLeft, kLeft, kEnd}, "D"), "ABCD"},
      {"Ctrl-End erases to the end", typed("ABCDE", {kLeft, kLeft, kLeft, kCtrlEnd}), "AB"},
      {"Ctrl-E erases to the end",
       typed("ABCDE", {kLeft, kLeft, kLeft, character(key_code::kCtrlE)}), "AB"},
      {"Esc erases the whole line", typed("ABC", {kLeft, kEsc}, "D"), "D"},
      {"Tab types blanks to a multiple of 8", typed("AB", {kTab}, "C"), "AB      C"},
      {"Tab in overwrite mode replaces",
       typed("ABCDEFGHIJ",
             {kEnd, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kTab}),
       "A       IJ"},
      {"control characters are part of the line", typed("A\x07\x1c\x1d\x01"), "A\x07\x1c\x1d\x01"},
  };
  for (const Case& c : cases) {
    Editing editing;
    for (const Key& key : c.keys) editing.input.keys.push_back(key);
    editing.input.keys.push_back(kEnter);
    EditedLine edited = editing.run();
    EXPECT_EQ(edited.end, LineEnd::Enter) << c.name;
    EXPECT_EQ(edited.text, c.line) << c.name;
    // Keys that have nothing to do, such as Backspace at the start or Del at the end, must stay
    // silent as well.
    EXPECT_EQ(editing.refusals(), 0) << c.name;
  }
}

TEST(LineEditor, RefusedKeysSignalAndChangeNothing) {
  const Key refused[] = {kF1,
                         extended(scan_code::kF10),
                         extended(scan_code::kF11),
                         extended(scan_code::kHome),
                         extended(scan_code::kUp),
                         extended(scan_code::kDown),
                         extended(scan_code::kPgUp),
                         extended(scan_code::kPgDn),
                         character(2),
                         character(6),
                         character(10),
                         character(11),
                         character(12),
                         character(30),
                         character(31)};
  for (const Key& key : refused) {
    Editing editing;
    // Left puts the cursor on B, so X gives AX only if the refused key neither moved the cursor
    // nor altered the text or the mode. Had Home been obeyed, the line would be XB.
    editing.type("AB").press({kLeft, key}).type("X").press({kEnter});
    EditedLine edited = editing.run();
    EXPECT_EQ(edited.text, "AX") << key.code;
    EXPECT_EQ(editing.refusals(), 1) << key.code;
  }
}

TEST(LineEditor, The256thCharacterIsRefused) {
  Editing overwrite;
  // A line holds at most 255 characters. The y would be the 256th, so it sounds one refusal and
  // the text stays as it was.
  overwrite.type(std::string(255, 'x') + "y").press({kEnter});
  EXPECT_EQ(overwrite.run().text, std::string(255, 'x'));
  EXPECT_EQ(overwrite.refusals(), 1);

  Editing insert;
  // Inserting inside a full line would also lengthen it, so it is refused even though the cursor
  // is not at the end.
  insert.type(std::string(255, 'x')).press({kLeft, kIns}).type("y").press({kEnter});
  EXPECT_EQ(insert.run().text, std::string(255, 'x'));
  EXPECT_EQ(insert.refusals(), 1);

  // Overwriting inside a full line does not lengthen it.
  Editing replace;
  replace.type(std::string(255, 'x')).press({kLeft}).type("y").press({kEnter});
  EXPECT_EQ(replace.run().text, std::string(254, 'x') + "y");
  EXPECT_EQ(replace.refusals(), 0);

  // A Tab types the blanks that fit.
  Editing tab;
  // From 253 characters the next multiple of 8 is 256, which asks for three blanks. Two fit within
  // 255, and the third is refused with a single tone.
  tab.type(std::string(253, 'x')).press({kTab, kEnter});
  EXPECT_EQ(tab.run().text, std::string(253, 'x') + "  ");
  EXPECT_EQ(tab.refusals(), 1);
}

TEST(LineEditor, TabCountsConsoleColumnsFromThePrompt) {
  struct Case {
    const char* prompt;
    int blanks;
  };
  // The prompt's width counts towards the stop: after "ABC" five blanks reach column 8. After
  // eight characters the cursor is already on a stop, so Tab goes a full eight further.
  const Case cases[] = {{"", 8}, {"?", 7}, {"ABC", 5}, {"1234567", 1}, {"12345678", 8}};
  for (const Case& c : cases) {
    Editing editing(80, {1, 1}, c.prompt);
    editing.press({kTab, kEnter});
    EXPECT_EQ(editing.run().text, std::string(c.blanks, ' ')) << c.prompt;
  }
}

TEST(LineEditor, BreakEndsTheLine) {
  Editing control_c;
  // Character 3 ends the line at once without an Enter. The text typed so far is returned, and CD
  // is never read.
  control_c.type(
      "AB\x03"
      "CD");
  EditedLine edited = control_c.run();
  EXPECT_EQ(edited.end, LineEnd::Break);
  EXPECT_EQ(edited.text, "AB");

  Editing notice;
  // A break can also arrive as its own kind of key, and it must end the line in the same way as
  // the character.
  notice.type("A").press({Key{Key::Kind::Break, 0}});
  EXPECT_EQ(notice.run().end, LineEnd::Break);

  Editing ended;
  ended.type("A");
  EXPECT_EQ(ended.run().end, LineEnd::InputEnded);
}

TEST(LineEditor, ShowsTheLineAfterThePrompt) {
  Editing editing(80, {3, 1}, "NAME? ");
  // The line grows to ABxCD before Esc clears it, so the x, C and D must also vanish from the
  // screen for the row to read "NAME? Q".
  editing.type("ABCD").press({kLeft, kLeft, kIns}).type("x").press({kEsc});
  editing.type("Q").press({kLeft, kEnter});
  EditedLine edited = editing.run();
  EXPECT_EQ(edited.text, "Q");
  EXPECT_EQ(row_text(editing.screen, 3), "NAME? Q");
  // Enter leaves the cursor after the end of the line.
  EXPECT_EQ(editing.screen.cursor().row, 3);
  // The prompt takes columns 1 to 6 and Q column 7. Left had put the cursor back on Q, so reaching
  // column 8 shows that Enter moved it.
  EXPECT_EQ(editing.screen.cursor().column, 8);
}

TEST(LineEditor, InsertShowsTheRestOfTheLineMoved) {
  Editing editing(80, {1, 1}, "> ");
  // Two Lefts put the cursor on C; inserting B there means C and D have to be drawn again one cell
  // to the right.
  editing.type("ACD").press({kLeft, kLeft, kIns}).type("B").press({kEnter});
  editing.run();
  EXPECT_EQ(row_text(editing.screen, 1), "> ABCD");
}

TEST(LineEditor, CursorIsTallInInsertMode) {
  Editing editing;
  editing.type("A").press({kIns}).type("B").press({kLeft, kEnter});
  editing.run();
  using host::CursorShape;
  // One shape for each wait, before A, Ins, B, Left and Enter. Ins shows from the following wait
  // on, typing B keeps insert mode, and Left ends it.
  std::vector<CursorShape> expected = {CursorShape::Normal, CursorShape::Normal, CursorShape::Tall,
                                       CursorShape::Tall, CursorShape::Normal};
  EXPECT_EQ(editing.input.shapes, expected);
}

TEST(LineEditor, LongLineWrapsAtWidth) {
  for (int width : {80, 40}) {
    Editing editing(width, {1, 1}, "P ");
    editing.type(std::string(100, 'a')).press({kEnter});
    editing.run();
    // The prompt takes two cells of the first row. At width 80 that leaves 78 letters there and 22
    // on the next row; at width 40 it leaves 38, then a full row of 40.
    int first = width - 2;
    EXPECT_EQ(row_text(editing.screen, 1), "P " + std::string(first, 'a')) << width;
    EXPECT_EQ(row_text(editing.screen, 2), std::string(std::min(width, 100 - first), 'a')) << width;
  }
}

TEST(LineEditor, LineRunningPastRow24ScrollsWithTheScreen) {
  // After the prompt 78 letters fit on row 24, and the other 22 push the screen up once. The
  // prompt is then on row 23, and the editor has to follow it there when it later moves, erases
  // and redraws.
  Editing editing(80, {24, 1}, "P ");
  editing.type(std::string(100, 'a'));
  editing.press({kLeft, kLeft, kBackspace, kEsc}).type("Z").press({kEnter});
  EditedLine edited = editing.run();
  EXPECT_EQ(edited.text, "Z");
  EXPECT_EQ(editing.screen.scroll_count(), 1);
  EXPECT_EQ(row_text(editing.screen, 23), "P Z");
  // Esc must also blank the overflow row, not just the row that holds the prompt.
  EXPECT_EQ(row_text(editing.screen, 24), "");
  EXPECT_EQ(editing.screen.cursor().row, 23);
  EXPECT_EQ(editing.screen.cursor().column, 4);
}

TEST(LineEditor, ErasingBlanksTheCellsTheLineLeft) {
  Editing editing(40, {1, 1}, "");
  // Twelve Lefts from 50 stop after the 38th letter. Ctrl-End then erases the last two cells of
  // row 1 and the ten on row 2.
  editing.type(std::string(50, 'b'))
      .press({kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft, kLeft,
              kCtrlEnd, kEnter});
  EXPECT_EQ(editing.run().text, std::string(38, 'b'));
  EXPECT_EQ(row_text(editing.screen, 1), std::string(38, 'b'));
  EXPECT_EQ(row_text(editing.screen, 2), "");
}

TEST(LineEditor, FinalLineEchoDrawsOnlyAtTheEnd) {
  RecordingDevice device(80, host::Echo::FinalLine);
  ScreenModel screen(device);
  screen.write_bytes("P ");
  ListedKeys input;
  for (const Key& key : keys_of("ABX\x08"
                                "C"))
    input.keys.push_back(key);
  input.keys.push_back(kLeft);
  input.keys.push_back(kEnter);
  // Counted after the prompt is written, so the difference below covers the editor's output alone.
  int cells = device.cells_written;
  EditedLine edited = edit_line(screen, input, host::Echo::FinalLine);
  EXPECT_EQ(edited.text, "ABC");
  // Three cells are the finished ABC drawn once. The X that was typed and then removed must never
  // reach the device.
  EXPECT_EQ(device.cells_written - cells, 3);
  EXPECT_EQ(row_text(screen, 1), "P ABC");
}

}  // namespace
}  // namespace dl
