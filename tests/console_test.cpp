/*
 * Drives a Console with scripted or recorded input and checks what it returns, what it writes and
 * how it ends the program. Most tests build a Scripted, whose device takes the input string and
 * appends all output to a transcript, so one string comparison covers text, wrapping and line
 * ends. Tests about live keys, the cursor or single screen cells use a RecordingDevice instead,
 * with keys queued before the call that reads them. The break notice is shared by the whole
 * process, so the fixture clears it around each test.
 */
#include "services/console.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/failure.h"
#include "host/signals/break_notice.h"
#include "support/recording_device.h"
#include "support/string_console.h"

namespace dl {
namespace {

using testing::extended;
using testing::keys_of;
using testing::RecordingDevice;

// A console over a scripted input, its transcript kept.
struct Scripted {
  // The device gets the address of the transcript and the console gets the device, so both must
  // exist first. Members are built in the order they are declared, whatever this list says, so
  // transcript, device and console must stay in that order below.
  explicit Scripted(std::string input) : device(std::move(input), &transcript), console(device) {
    console.prepare();
  }
  // Runs `body` to the program end it must reach and gives the status.
  template <typename Body>
  int ended_by(Body&& body) {
    // Only ProgramEnd is caught. Another exception passes through and fails the test under its own
    // name.
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    // A fatal assertion cannot be used in a function that returns a value, so the failure is added
    // by hand and -1 only fills the return.
    ADD_FAILURE() << "no program end";
    return -1;
  }
  std::string transcript;
  test::StringConsole device;
  Console console;
};

class ConsoleTest : public ::testing::Test {
 protected:
  // Taking the notice also clears it. One left set by an earlier test would end the first prompt
  // here with a break.
  void SetUp() override { take_break_notice(); }
  void TearDown() override { take_break_notice(); }
};

// A number is written with a blank or a minus in front and a blank behind. The pieces " 53 ", "-7
// ", " 0 " and " 1170 " therefore join with one blank before -7 and two before 0.
TEST_F(ConsoleTest, NumbersInConsoleNumberForm) {
  Scripted run("");
  run.console.number(53);
  run.console.number(-7);
  run.console.number(0);
  run.console.number(1170);
  run.console.end_line();
  EXPECT_EQ(run.transcript, " 53 -7  0  1170 \n");
}

// The double blanks come from both sides: the text brings its own blank and the number adds
// another.
TEST_F(ConsoleTest, ErrorLineOfTheHandler) {
  Scripted run("");
  run.console.text("ERROR ");
  run.console.number(62);
  run.console.text(" IN LINE ");
  run.console.number(1180);
  run.console.end_line();
  EXPECT_EQ(run.transcript, "ERROR  62  IN LINE  1180 \n");
}

TEST_F(ConsoleTest, NumberItemFollowsTheWidthRule) {
  Scripted run("");
  run.console.text(std::string(77, 'x'));
  run.console.number(53);  // " 53 " needs 4 columns, 3 are left
  EXPECT_EQ(run.transcript, std::string(77, 'x') + "\n 53 ");
}

// The 80th character already moves the cursor to a new row, and the line's own end then leaves
// that row empty. "B" so lands two rows down, not one.
TEST_F(ConsoleTest, ScreenLineOfExactlyWidthLeavesEmptyRow) {
  Scripted run("");
  run.console.line(std::string(80, 'A'));
  run.console.line("B");
  EXPECT_EQ(run.transcript, std::string(80, 'A') + "\n\nB\n");
}

// Outer blanks are dropped from a bare reply, while a quote keeps blanks and commas, even when it
// is never closed. A bare comma, or text after a closing quote, brings the redo message and the
// whole prompt again. An empty reply is accepted.
TEST_F(ConsoleTest, PromptedInputRepliesAndRedo) {
  struct Case {
    const char* input;
    const char* reply;
    const char* transcript;
  };
  const Case cases[] = {
      {"\n", "", "DRIVES? \n"},
      {"  C D  \n", "C D", "DRIVES?   C D  \n"},
      {"c\n", "c", "DRIVES? c\n"},
      {"C,D\nC\n", "C", "DRIVES? C,D\n?Redo from start\nDRIVES? C\n"},
      {",\n\"C,D\"\n", "C,D", "DRIVES? ,\n?Redo from start\nDRIVES? \"C,D\"\n"},
      {"\" C\n", " C", "DRIVES? \" C\n"},
      {"\"C\" D\n\n", "", "DRIVES? \"C\" D\n?Redo from start\nDRIVES? \n"},
  };
  for (const Case& c : cases) {
    // Each case gets a new console, so neither leftover input nor the cursor column carries over.
    Scripted run(c.input);
    EXPECT_EQ(run.console.prompted_input("DRIVES? "), c.reply) << c.input;
    EXPECT_EQ(run.transcript, c.transcript) << c.input;
  }
}

TEST_F(ConsoleTest, ScriptEchoesTheReplyAsEdited) {
  // The backspace removes X, C follows AB, and the escape then clears the whole reply, leaving DE.
  // The literal is split because D and E are hex digits and would otherwise be read as part of the
  // escape code.
  Scripted run(
      "ABX\bC\x1b"
      "DE\n");
  EXPECT_EQ(run.console.prompted_input("P "), "DE");
  EXPECT_EQ(run.transcript, "P DE\n");
}

TEST_F(ConsoleTest, ScriptEchoWrapsAtWidth) {
  Scripted run(std::string(100, 'r') + "\n");
  run.console.prompted_input("P ");
  // The prompt takes 2 of the 80 columns, so 78 characters fit on the first row and 22 go to the
  // next.
  EXPECT_EQ(run.transcript, "P " + std::string(78, 'r') + "\n" + std::string(22, 'r') + "\n");
}

TEST_F(ConsoleTest, ScriptLineEnds) {
  // CR LF, a lone CR and a lone LF each end one line. The second LF after C gives an empty reply
  // and is not swallowed.
  Scripted run("A\r\nB\rC\n\nD");
  EXPECT_EQ(run.console.prompted_input(""), "A");
  EXPECT_EQ(run.console.prompted_input(""), "B");
  EXPECT_EQ(run.console.prompted_input(""), "C");
  EXPECT_EQ(run.console.prompted_input(""), "");
  // A last line without its line end is still a line.
  EXPECT_EQ(run.console.prompted_input(""), "D");
}

TEST_F(ConsoleTest, ScriptEndOfInputEndsWithBreakAndStatus4) {
  Scripted run("CD\n");
  EXPECT_EQ(run.console.prompted_input("DRIVES? "), "CD");
  // With the script used up, the prompt is still written before the break text and the program
  // end.
  EXPECT_EQ(run.ended_by([&] { run.console.prompted_input("NEXT "); }), kExitInputEnded);
  EXPECT_EQ(run.transcript, "DRIVES? CD\nNEXT \n*Break*\n");

  Scripted poll("");
  EXPECT_EQ(poll.ended_by([&] { poll.console.key_poll(); }), kExitInputEnded);
  EXPECT_EQ(poll.transcript, "\n*Break*\n");
}

TEST_F(ConsoleTest, BreakAtAPrompt) {
  // Split for the same reason: C and D are hex digits and would join the code 3. What was typed
  // before the break stays in the transcript, what follows it is not read.
  Scripted control_c(
      "AB\x03"
      "CD\n");
  EXPECT_EQ(control_c.ended_by([&] { control_c.console.prompted_input("P "); }), kExitNormal);
  EXPECT_EQ(control_c.transcript, "P AB\n*Break*\n");

  Scripted notice("C\n");
  // The notice is set before the prompt, so the waiting C is neither echoed nor returned. Ending
  // the program uses the notice up, which the last check confirms.
  set_break_notice();
  EXPECT_EQ(notice.ended_by([&] { notice.console.prompted_input("P "); }), kExitNormal);
  EXPECT_EQ(notice.transcript, "P \n*Break*\n");
  EXPECT_FALSE(take_break_notice());
}

TEST_F(ConsoleTest, ProgramEndWritesALineEnd) {
  Scripted run("");
  run.console.line("LAST");
  EXPECT_EQ(run.ended_by([&] { run.console.program_end({.status = kExitNormal}); }), kExitNormal);
  // The first line end belongs to the line, the second is written by the program end even though
  // the cursor is already at the left edge.
  EXPECT_EQ(run.transcript, "LAST\n\n");
}

TEST_F(ConsoleTest, WholeAnswerFile) {
  Scripted run("CD\nf\nC\nC\nC\n");
  EXPECT_EQ(run.console.prompted_input("DRIVES "), "CD");
  run.console.text("(P/F/S) ");
  // A poll may return nothing, so the loop repeats until a key comes. The poll takes the line end
  // after f as well; otherwise the DOWNLOAD prompt would read an empty reply. The key is not
  // echoed, and the F in the transcript is the line written here.
  TextValue choice;
  while (choice.empty()) choice = run.console.key_poll();
  EXPECT_EQ(choice, "f");
  run.console.line("F");
  EXPECT_EQ(run.console.prompted_input("DOWNLOAD "), "C");
  EXPECT_EQ(run.console.prompted_input("UPLOAD "), "C");
  EXPECT_EQ(run.console.prompted_input("SYSTEM "), "C");
  EXPECT_EQ(run.transcript, "DRIVES CD\n(P/F/S) F\nDOWNLOAD C\nUPLOAD C\nSYSTEM C\n");
}

TEST_F(ConsoleTest, KeyPollOrder) {
  RecordingDevice device;
  Console console(device);
  console.prepare();
  EXPECT_EQ(console.key_poll(), "");  // nothing waiting: at once

  device.add_keys(keys_of("ab"));
  device.add_keys({extended(host::scan_code::kF1)});
  set_break_notice();
  EXPECT_EQ(console.key_poll(), "\x03");  // the notice comes first
  EXPECT_EQ(console.key_poll(), "a");
  EXPECT_EQ(console.key_poll(), "b");
  // An extended key comes back as two characters, NUL and then the scan code.
  EXPECT_EQ(console.key_poll(), std::string({'\0', static_cast<char>(host::scan_code::kF1)}));
  EXPECT_EQ(console.key_poll(), "");
  set_break_notice();
  EXPECT_EQ(console.key_poll(), "\x03");  // even with no key typed
  EXPECT_EQ(console.key_poll(), "");
  EXPECT_EQ(device.cells_written, 0);  // nothing shown
}

TEST_F(ConsoleTest, ScriptKeyPollTakesItsLineEnd) {
  // A key followed by its line end counts as one key, also with CR LF. Only a line with nothing on
  // it gives "\r".
  Scripted run("F\r\nX\n\nY");
  EXPECT_EQ(run.console.key_poll(), "F");
  EXPECT_EQ(run.console.key_poll(), "X");
  EXPECT_EQ(run.console.key_poll(), "\r");  // an empty line is an Enter
  EXPECT_EQ(run.console.key_poll(), "Y");
  EXPECT_EQ(run.ended_by([&] { run.console.key_poll(); }), kExitInputEnded);
}

TEST_F(ConsoleTest, ScriptExtendedKeys) {
  // NUL and the byte after it make one extended key. After AC, K steps left and R turns insertion
  // on, so B goes between them and gives ABC. The length is passed because a plain C string would
  // stop at the first NUL.
  Scripted run(
      std::string("AC\0K\0R"
                  "B\n\0;",
                  11));
  EXPECT_EQ(run.console.prompted_input(""), "ABC");
  EXPECT_EQ(run.console.key_poll(), std::string({'\0', static_cast<char>(host::scan_code::kF1)}));
}

TEST_F(ConsoleTest, KeyboardDeviceReadsCharacters) {
  Scripted run(std::string("A\0;B\n", 5));  // an extended key is no character
  EXPECT_EQ(run.console.read_character(), 'A');
  EXPECT_EQ(run.console.read_character(), 'B');
  // The script's LF is read as a carriage return, code 13.
  EXPECT_EQ(run.console.read_character(), 13);
  EXPECT_EQ(run.ended_by([&] { run.console.read_character(); }), kExitInputEnded);
  EXPECT_EQ(run.transcript, "\n*Break*\n");

  Scripted broken("A");
  set_break_notice();
  // A pending notice wins over the waiting A, and the status is that of a break, not of used-up
  // input.
  EXPECT_EQ(broken.ended_by([&] { broken.console.read_character(); }), kExitNormal);
}

TEST_F(ConsoleTest, CursorHiddenOutsideTheEditor) {
  RecordingDevice device;
  device.add_keys(keys_of("A\r"));
  Console console(device);
  console.prompted_input("P ");
  ASSERT_FALSE(device.shapes.empty());
  // The cursor is shown while the reply is edited and must be hidden again once the prompt
  // returns.
  EXPECT_EQ(device.shapes.front(), host::CursorShape::Normal);
  EXPECT_EQ(device.shapes.back(), host::CursorShape::Hidden);
}

TEST_F(ConsoleTest, PromptIsWrittenWithoutWidthRule) {
  Scripted run("\n");
  run.console.text(std::string(78, 'x'));
  run.console.prompted_input("ABCD ");
  // Two columns are left, so the prompt is cut after AB. A number item would have moved to the
  // next row whole.
  EXPECT_EQ(run.transcript, std::string(78, 'x') + "AB\nCD \n");
}

// The text of a row as the device was last told it, from `column` on.
std::string cells_from(const RecordingDevice& device, int row, int column, int count) {
  // A dot marks a cell that was never written, so a test can tell it from a written blank.
  std::string text;
  for (int i = 0; i < count; ++i) {
    auto cell = device.cells.find({row, column + i});
    text.push_back(cell == device.cells.end() ? '.' : static_cast<char>(cell->second));
  }
  return text;
}

TEST_F(ConsoleTest, CountAfterALineChangesInPlaceAtMostTenTimesASecond) {
  RecordingDevice device;
  Console console(device);
  console.prepare();
  console.line("FIRST");
  console.line_with_count("COMPARING CONTENTS");
  console.update_count(5, CountUpdate::Final);
  // Columns count from 1, and the text is 18 long, so column 18 is its last S. The count fills 19
  // to 21 and column 22 stays untouched.
  EXPECT_EQ(cells_from(device, 2, 18, 5), "S 5 .");

  int shown_before = device.flushes;
  auto start = std::chrono::steady_clock::now();
  for (int count = 6; count < 3000; ++count) console.update_count(count, CountUpdate::Paced);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // Only an upper limit is checked, one update plus one for each full 100 ms, so a slow machine
  // cannot fail the test.
  EXPECT_LE(device.flushes - shown_before, 1 + elapsed / std::chrono::milliseconds(100));

  console.line("A REPORT LINE");
  console.update_count(1234, CountUpdate::Final);
  // The count is rewritten in its own row although another line now stands below it.
  EXPECT_EQ(cells_from(device, 2, 18, 7), "S 1234 ");

  // Once its row has scrolled away the count is shown nowhere.
  for (int row = 0; row < 23; ++row) console.line("MORE");
  int cells = device.cells_written;
  console.update_count(1235, CountUpdate::Final);
  // Writing to the remembered row now would overwrite one of the later lines.
  EXPECT_EQ(device.cells_written, cells);
}

TEST_F(ConsoleTest, TranscriptShowsNoCount) {
  Scripted run("");
  run.console.line_with_count("COMPARING CONTENTS");
  run.console.update_count(1, CountUpdate::Paced);
  run.console.update_count(2, CountUpdate::Final);
  run.console.line("NEXT");
  EXPECT_EQ(run.transcript, "COMPARING CONTENTS\nNEXT\n");
}

// A live screen, 40 wide, with a transcript kept beside it, as a terminal has
// when standard output is a pipe.
class ScreenWithTranscript : public RecordingDevice {
 public:
  // The width of 40 differs from the transcript's 80, so a line wrapped for the screen would show
  // up in the comparison.
  ScreenWithTranscript() : RecordingDevice(40, host::Echo::Live) {}
  host::ConsoleScreen* transcript() override { return &beside_; }
  std::string written;

 private:
  test::StringTranscript beside_{&written};
};

TEST_F(ConsoleTest, TranscriptBesideTheScreenIsWhatScriptModeWrites) {
  ScreenWithTranscript device;
  // The live keys reach DEF by editing, D and F first and then E inserted between them, while the
  // script below types it straight. Both must leave the same transcript.
  device.add_keys(keys_of("DF"));
  device.add_keys({extended(host::scan_code::kLeft), extended(host::scan_code::kIns)});
  device.add_keys(keys_of("E\r"));
  device.add_keys(keys_of("f"));
  Console console(device);
  console.prepare();
  EXPECT_EQ(console.prompted_input("ENTER ALL DRIVES TO SEARCH "), "DEF");
  console.text("OUTPUT? (P/F/S) ");
  EXPECT_EQ(console.key_poll(), "f");
  console.line("F");
  console.report_line(std::string(45, 'x'));  // one line at 80 columns
  console.report_line("\x0c.ZIP\x07");
  // Report lines leave the screen's width as it was, though the transcript holds the 45 characters
  // unbroken.
  EXPECT_EQ(console.width(), 40);

  Scripted scripted("DEF\nf\n");
  EXPECT_EQ(scripted.console.prompted_input("ENTER ALL DRIVES TO SEARCH "), "DEF");
  scripted.console.text("OUTPUT? (P/F/S) ");
  EXPECT_EQ(scripted.console.key_poll(), "f");
  scripted.console.line("F");
  scripted.console.report_line(std::string(45, 'x'));
  scripted.console.report_line("\x0c.ZIP\x07");
  EXPECT_EQ(device.written, scripted.transcript);
  EXPECT_EQ(scripted.transcript, "ENTER ALL DRIVES TO SEARCH DEF\nOUTPUT? (P/F/S) F\n" +
                                     std::string(45, 'x') + "\n♀.ZIP•\n");
}

}  // namespace
}  // namespace dl
