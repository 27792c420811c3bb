/*
 * Tests numbered channels that read lines, write text in blocks and exchange fixed-length records,
 * using a fake disk and a scripted keyboard. A test opens a channel by number, mode and name,
 * works on it, then compares the results with the disk contents or with the failure code that
 * code_of returns. Written text is held back until a block is overfull, so a finished file can be
 * compared only after its channel is closed, explicitly or by destruction. Injected disk faults
 * separate the failures that close a channel from those that leave it open with its data pending.
 */
#include "services/channels.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <vector>

#include "base/failure.h"
#include "host/disk/host_error.h"
#include "support/expect_code.h"
#include "support/fake_disk.h"

namespace dl {
namespace {

using host::HostOp;
using test::code_of;
using test::FakeDisk;

// Plays back a fixed string as key presses, so a test can tell from left() exactly how many keys a
// read consumed.
class ScriptedKeyboard : public KeyboardSource {
 public:
  explicit ScriptedKeyboard(const std::string& keys) : keys_(keys.begin(), keys.end()) {}
  int read_character() override {
    EXPECT_FALSE(keys_.empty()) << "the keyboard was read past its script";
    // EXPECT_FALSE records the failure but does not stop the test. Returning CR lets a line read
    // that ran past the script finish instead of looping on an empty queue.
    if (keys_.empty()) return 13;
    // Going through unsigned char keeps codes 0x80 to 0xFF positive when they widen to int.
    int code = static_cast<unsigned char>(keys_.front());
    keys_.pop_front();
    return code;
  }
  std::size_t left() const { return keys_.size(); }

 private:
  std::deque<char> keys_;
};

class ChannelsTest : public ::testing::Test {
 protected:
  FakeDisk disk_;
  ScriptedKeyboard keyboard_{""};
  // Declared last so that it is destroyed first: its destructor closes open channels, which can
  // still write blocks to disk_. The true argument makes a printer present.
  Channels channels_{disk_, true, &keyboard_};
};

// Reading lines

struct LineCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;  // then the end of the data
};

TEST_F(ChannelsTest, LineReaderTable) {
  const std::string a255(255, 'A');
  // CR ends a line and takes one directly following LF with it, but a CR directly after an LF is
  // an ordinary character. A line also ends at 255 characters without looking further, so 255
  // characters and CR LF give a full line and then an empty one. NULs are dropped and not counted,
  // yet a NUL between LF and CR makes that CR end the line again. Strings holding NULs need an
  // explicit length, and literals are split after \x1a because a following B or C would be read as
  // another hex digit.
  const LineCase cases[] = {
      {"CR ends a line", "A\rB\r\n", {"A", "B"}},
      {"lone LF stays in line", "A\nB\r\n", {"A\nB"}},
      {"CR after LF is a character", "A\n\rB\r\n", {"A\n\rB"}},
      {"CR after an LF run", "A\n\n\rB\r\n", {"A\n\n\rB"}},
      {"second CR ends the line", "A\n\r\r\n", {"A\n\r"}},
      {"LF at the end", "A\n", {"A\n"}},
      {"300 characters", std::string(300, 'A') + "\r\n", {a255, std::string(45, 'A')}},
      {"255 and CR LF", a255 + "\r\n", {a255, ""}},
      {"255 LFs", std::string(256, '\n'), {std::string(255, '\n'), "\n"}},
      {"NULs vanish", std::string("A\0B\0\r\n", 6), {"AB"}},
      {"NULs do not count", std::string(10, '\0') + a255 + "B\r", {a255, "B"}},
      {"only NULs", std::string(5, '\0'), {""}},
      {"NUL ends an LF run", std::string("A\n\0\rB\r", 6), {"A\n", "B"}},
      {"NUL after CR is left", std::string("A\r\0\n", 4), {"A", "\n"}},
      {"CR LF 0x1A", "A\r\n\x1a", {"A"}},
      {"CR LF at the end", "A\r\n", {"A"}},
      {"last line without CR", "A\r\nB", {"A", "B"}},
      {"CR at the end", "A\r", {"A"}},
      {"nothing after 0x1A",
       "A\r\n\x1a"
       "B\r\n",
       {"A"}},
      {"0x1A inside a line",
       "AB\x1a"
       "CD\r\n",
       {"AB"}},
      {"empty", "", {}},
      {"starts with 0x1A",
       "\x1a"
       "A\r\n",
       {}},
      {"high bytes are characters", "\xff\x80\r\n", {"\xff\x80"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    disk_.put('C', "DIR01", c.bytes);
    channels_.open(3, ChannelMode::Input, "C:DIR01");
    for (const std::string& line : c.lines) {
      // Data that is nothing but NULs is not yet the end: end_of_input is false, and one empty
      // line is read first.
      EXPECT_FALSE(channels_.end_of_input(3));
      EXPECT_EQ(channels_.read_line(3), line);
    }
    EXPECT_TRUE(channels_.end_of_input(3));
    // Reading past the end fails the same way a second time, so the first failure does not disturb
    // the channel's state.
    EXPECT_EQ(code_of([&] { channels_.read_line(3); }), kInputPastEnd);
    EXPECT_EQ(code_of([&] { channels_.read_line(3); }), kInputPastEnd);
    // Closing frees number 3 and the file, so the next row can replace DIR01 and start at its
    // first byte.
    channels_.close(3);
  }
}

// --unix-lines: a lone LF ends a line too, and each line tells what ended it.
struct EndedLineCase {
  const char* name;
  std::string bytes;
  std::vector<std::pair<std::string, LineEnding>> lines;  // then the end of the data
};

TEST_F(ChannelsTest, LoneLineFeedEndsLineTable) {
  const std::string a255(255, 'A');
  using enum LineEnding;
  // Here a CR after an LF ends a line of its own: A, LF, CR, B gives A, an empty line and B. A NUL
  // between CR and LF parts the pair, so the LF then ends an empty line. Full marks a line cut at
  // 255 characters, whose terminator is left for the next read, and EndOfData marks text that ran
  // out without one.
  const EndedLineCase cases[] = {
      {"LF ends a line", "A\nB\r\n", {{"A", LineFeed}, {"B", CarriageReturnLineFeed}}},
      {"LF after CR LF",
       "A\r\n\nB",
       {{"A", CarriageReturnLineFeed}, {"", LineFeed}, {"B", EndOfData}}},
      {"CR alone", "A\rB\r", {{"A", CarriageReturn}, {"B", CarriageReturn}}},
      {"NUL between CR and LF", std::string("A\r\0\n", 4), {{"A", CarriageReturn}, {"", LineFeed}}},
      {"CR after LF ends a line",
       "A\n\rB",
       {{"A", LineFeed}, {"", CarriageReturn}, {"B", EndOfData}}},
      {"255 and LF", a255 + "\n", {{a255, Full}, {"", LineFeed}}},
      {"LF at the end", "A\n", {{"A", LineFeed}}},
      {"nothing after 0x1A",
       "A\n\x1a"
       "B\n",
       {{"A", LineFeed}}},
      {"NULs vanish", std::string("A\0B\n", 4), {{"AB", LineFeed}}},
  };
  for (const EndedLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    disk_.put('C', "DIR01", c.bytes);
    channels_.open(3, ChannelMode::Input, "C:DIR01");
    for (const auto& [text, end] : c.lines) {
      EXPECT_FALSE(channels_.end_of_input(3));
      EndedLine line = channels_.read_ended_line(3, LoneLineFeed::EndsLine);
      EXPECT_EQ(line.text, text);
      EXPECT_EQ(line.ending, end);
    }
    // A terminator at the very end adds no empty line after it.
    EXPECT_TRUE(channels_.end_of_input(3));
    channels_.close(3);
  }
}

// As the listing rules read them, lines tell their ends too; a lone LF is a
// character, never an end.
TEST_F(ChannelsTest, LoneLineFeedInLineTellsItsEnds) {
  // The 255 characters end as Full before the CR LF is looked at, so that pair ends an empty line
  // of its own.
  disk_.put('C', "DIR01", std::string(255, 'A') + "\r\nB\nC\rD");
  channels_.open(3, ChannelMode::Input, "C:DIR01");
  using enum LineEnding;
  const std::pair<std::string, LineEnding> lines[] = {{std::string(255, 'A'), Full},
                                                      {"", CarriageReturnLineFeed},
                                                      {"B\nC", CarriageReturn},
                                                      {"D", EndOfData}};
  for (const auto& [text, end] : lines) {
    EndedLine line = channels_.read_ended_line(3, LoneLineFeed::InLine);
    EXPECT_EQ(line.text, text);
    EXPECT_EQ(line.ending, end);
  }
  EXPECT_TRUE(channels_.end_of_input(3));
}

TEST_F(ChannelsTest, LinesAcrossReadPieces) {
  // 642 lines of 102 bytes, then a line whose CR is the last byte of the first
  // 64 KiB, its LF the first of the next.
  std::string bytes;
  for (int i = 0; i < 642; ++i) bytes += std::string(100, 'A') + "\r\n";
  bytes += std::string(51, 'B') + "\r\n";
  // 642 * 102 = 65484 bytes, plus 51 times B, puts the CR at index 65535. If the LF in the next
  // piece were not joined to it, the next line would start with that LF.
  ASSERT_EQ(bytes[65535], '\r');
  // The 70000 bytes after 0x1A reach well into later pieces, and none of them may show up as a
  // line.
  bytes += "LAST\r\n\x1a" + std::string(70000, 'J') + "\r\n";
  disk_.put('C', "DIR01", bytes);
  channels_.open(3, ChannelMode::Input, "DIR01");
  for (int i = 0; i < 642; ++i) ASSERT_EQ(channels_.read_line(3), std::string(100, 'A'));
  EXPECT_EQ(channels_.read_line(3), std::string(51, 'B'));
  EXPECT_FALSE(channels_.end_of_input(3));
  EXPECT_EQ(channels_.read_line(3), "LAST");
  EXPECT_TRUE(channels_.end_of_input(3));
}

TEST_F(ChannelsTest, EndOfInputConsumesNothing) {
  disk_.put('C', "DIR01", "A\r\n");
  channels_.open(3, ChannelMode::Input, "DIR01");
  EXPECT_FALSE(channels_.end_of_input(3));
  // The second call would report the end if the first had used up data that read_line still needs.
  EXPECT_FALSE(channels_.end_of_input(3));
  EXPECT_EQ(channels_.read_line(3), "A");
}

TEST(KeyboardDevice, ReadsUntilCrAndLooksNoFurther) {
  FakeDisk disk;
  ScriptedKeyboard keyboard("AB\r\nC\x1a\r");
  Channels channels(disk, false, &keyboard);
  // The name after the device is ignored: no DIR99 exists on the disk, and the open succeeds.
  channels.open(3, ChannelMode::Input, "KYBD:DIR99");
  EXPECT_EQ(channels.target(3), ChannelTarget::Keyboard);
  EXPECT_EQ(channels.read_line(3), "AB");
  // LF, C, 0x1A and CR remain. Looking for an LF after the CR would have cost one more key, which
  // a person at a keyboard might not have typed yet.
  EXPECT_EQ(keyboard.left(), 4u);
  // On the keyboard the LF after a CR is kept and 0x1A is a character, unlike in a disk file.
  EXPECT_EQ(channels.read_line(3), "\nC\x1a");
  // A keyboard has no end that could be known without reading on, so the question itself is
  // refused.
  EXPECT_EQ(code_of([&] { channels.end_of_input(3); }), kIllegalFunctionCall);
}

TEST(KeyboardDevice, NotProvidedWithoutAKeyboard) {
  FakeDisk disk;
  Channels channels(disk, false, nullptr);
  EXPECT_EQ(code_of([&] { channels.open(3, ChannelMode::Input, "KYBD:"); }), kDeviceUnavailable);
}

// Writing text

TEST_F(ChannelsTest, WrittenTextIsWholeBlocksEndingWith1A) {
  struct SizeCase {
    std::size_t written;
    std::size_t file_size;
  };
  // The closing 0x1A counts towards the size, and NULs fill the last block: 127 characters and the
  // mark fill one block, while 128 characters push the mark into a second.
  for (SizeCase c : {SizeCase{0, 128}, SizeCase{127, 128}, SizeCase{128, 256}, SizeCase{129, 256},
                     SizeCase{255, 256}, SizeCase{256, 384}}) {
    SCOPED_TRACE(c.written);
    std::string text;
    for (std::size_t i = 0; i < c.written; ++i) text += static_cast<char>('A' + i % 26);
    channels_.open(1, ChannelMode::Output, "BBS.ERR");
    channels_.write(1, text);
    channels_.close(1);
    std::string expected = text + "\x1a";
    expected.resize(c.file_size, '\0');
    EXPECT_EQ(disk_.contents('C', "BBS.ERR"), expected);
  }
}

TEST_F(ChannelsTest, AThreeCharacterLineMakesOneBlock) {
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  channels_.write(1, "ABC");
  channels_.write(1, "\r\n");
  channels_.close(1);
  // Three characters, CR LF and 0x1A make 6 bytes, leaving 122 for the NULs. The two writes share
  // one block.
  EXPECT_EQ(disk_.contents('C', "BBS.ERR"), "ABC\r\n\x1a" + std::string(122, '\0'));
}

TEST_F(ChannelsTest, ABlockIsWrittenWhenTheNextByteArrives) {
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  channels_.write(1, std::string(128, 'X'));
  // The file exists but is empty: opening created it, and the full block is still held in the
  // channel.
  EXPECT_EQ(disk_.contents('C', "BBS.ERR"), "");
  EXPECT_EQ(disk_.calls(HostOp::Write), 0);
  // Byte 129 pushes out the first block, and Y itself stays pending.
  channels_.write(1, "Y");
  EXPECT_EQ(disk_.contents('C', "BBS.ERR"), std::string(128, 'X'));
  EXPECT_EQ(disk_.calls(HostOp::Write), 1);
}

TEST_F(ChannelsTest, WritingReplacesAnOldFile) {
  disk_.put('C', "BBS.ERR", std::string(1000, 'O'));
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  channels_.close(1);
  // Nothing of the 1000 old bytes survives, not even past the new block, because opening for
  // output empties the file.
  EXPECT_EQ(disk_.contents('C', "BBS.ERR"), "\x1a" + std::string(127, '\0'));
}

TEST_F(ChannelsTest, DiskFullClosesTheChannelAtOnce) {
  disk_.set_capacity('C', 256);
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  // Bytes 129 and 257 push out the two blocks that fit. Byte 385 pushes out the third, which
  // exceeds the 256 bytes of capacity.
  EXPECT_EQ(code_of([&] { channels_.write(1, std::string(400, 'L')); }), kDiskFull);
  EXPECT_FALSE(channels_.is_open(1));
  EXPECT_EQ(code_of([&] { channels_.write(1, "more"); }), kBadFileNumber);
  // The channel is already closed, so this adds neither the pending text nor a 0x1A to the file.
  channels_.close_all();
  EXPECT_EQ(disk_.contents('C', "BBS.ERR"), std::string(256, 'L'));
  channels_.open(1, ChannelMode::Output, "BBS.ERR");  // the number is free again
}

TEST_F(ChannelsTest, AFailedBlockWriteIsWrittenAtClose) {
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  const std::string line = std::string(98, 'L') + "\r\n";
  channels_.write(1, line);
  channels_.write(1, line);
  // The count starts here, so 1 means the next write although one block has already gone out. The
  // fault strikes once, and the writes at close succeed.
  disk_.fail(HostOp::Write, 1, EIO);
  // 200 bytes less the first block leave 72 pending. 56 more fill the second block, and the 57th
  // sets off the write that fails.
  EXPECT_EQ(code_of([&] { channels_.write(1, line); }), kDiskMediaError);
  EXPECT_TRUE(channels_.is_open(1));
  channels_.close(1);
  // The failed second block is still pending and goes at close; of the failing
  // write only the 56 bytes that filled that block before the fault are kept.
  std::string expected = line + line + line.substr(0, 56) + "\x1a";
  expected.resize(384, '\0');
  EXPECT_EQ(disk_.contents('C', "BBS.ERR"), expected);
}

TEST_F(ChannelsTest, ARefusedBlockWriteIsADeviceError) {
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  disk_.fail(HostOp::Write, 1, EINVAL);
  EXPECT_EQ(code_of([&] { channels_.write(1, std::string(129, 'X')); }), kDeviceIoError);
  // Unlike a full disk, this failure leaves the channel open.
  EXPECT_TRUE(channels_.is_open(1));
}

// Records

class RecordsTest : public ChannelsTest {
 protected:
  // Also called directly by tests that close channel 2 and need it opened again with the same
  // layout. The widths 12 and 1 add up to the record length of 13.
  void SetUp() override {
    channels_.open(2, ChannelMode::Records, "BBS.TMP", 13);
    channels_.declare_fields(2, {12, 1});
  }
  // Both fields live in the channel's record buffer until write_record sends them, so both are
  // assigned first; otherwise a field would carry over from the record before.
  void put_record(int record, const std::string& key, const std::string& drive) {
    channels_.assign_field(2, 0, key);
    channels_.assign_field(2, 1, drive);
    channels_.write_record(2, record);
  }
};

TEST_F(RecordsTest, TenRecordsMakeTwoBlocks) {
  std::string expected;
  for (int record = 1; record <= 10; ++record) {
    std::string key = "FILE" + std::to_string(record);
    put_record(record, key, "C");
    key.resize(12, ' ');
    expected += key + "C";
  }
  // Ten records take 130 bytes, which reach into a second block, and its rest is NULs.
  expected.resize(256, '\0');
  EXPECT_EQ(disk_.contents('C', "BBS.TMP"), expected);
  // Record 10 starts at offset 9 * 13 = 117 and so crosses the block boundary at 128.
  channels_.read_record(2, 10);
  EXPECT_EQ(channels_.field(2, 0), "FILE10      ");
  channels_.read_record(2, 3);
  EXPECT_EQ(channels_.field(2, 0), "FILE3       ");
  EXPECT_EQ(channels_.field(2, 1), "C");
}

TEST_F(RecordsTest, RecordOfAnEmptyFileIsNuls) {
  channels_.assign_field(2, 0, "JUNK");
  channels_.read_record(2, 1);
  // Reading beyond the data clears the whole buffer to NULs instead of keeping JUNK, and it does
  // not lengthen the file.
  EXPECT_EQ(channels_.field(2, 0), std::string(12, '\0'));
  EXPECT_EQ(channels_.field(2, 1), std::string(1, '\0'));
  EXPECT_EQ(disk_.contents('C', "BBS.TMP"), "");
}

TEST_F(RecordsTest, FieldsAreBlankFilledOrCut) {
  struct FieldCase {
    int field;
    std::string source;
    std::string shown;
  };
  // Text is aligned left, filled with blanks on the right, or cut there when too long. An empty
  // source therefore blanks the field.
  for (const FieldCase& c : {FieldCase{0, "ABCDEFGHIJK", "ABCDEFGHIJK "}, FieldCase{1, "", " "},
                             FieldCase{0, "ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
                             FieldCase{0, "", std::string(12, ' ')}, FieldCase{1, "XY", "X"}}) {
    SCOPED_TRACE(c.source);
    // Known values in both fields show whether an assignment spills over into its neighbour; 1 -
    // c.field picks the other one.
    channels_.assign_field(2, 0, "KEEP");
    channels_.assign_field(2, 1, "K");
    channels_.assign_field(2, c.field, c.source);
    EXPECT_EQ(channels_.field(2, c.field), c.shown);
    EXPECT_EQ(channels_.field(2, 1 - c.field), c.field == 0 ? "K" : "KEEP        ");
  }
}

TEST_F(RecordsTest, FieldsShowTheLastRecordRead) {
  put_record(1, "FIRST", "C");
  put_record(2, "SECOND", "D");
  channels_.read_record(2, 1);
  EXPECT_EQ(channels_.field(2, 0), "FIRST       ");
  channels_.read_record(2, 2);
  EXPECT_EQ(channels_.field(2, 0), "SECOND      ");
  EXPECT_EQ(channels_.field(2, 1), "D");
  // Record 50 lies past the end, and its NULs must replace what record 2 left in the fields.
  channels_.read_record(2, 50);
  EXPECT_EQ(channels_.field(2, 0), std::string(12, '\0'));
}

TEST_F(RecordsTest, NothingIsCached) {
  put_record(1, "FIRST", "C");
  // Two channels may hold the same file open for records, each with its own fields.
  channels_.open(4, ChannelMode::Records, "BBS.TMP", 13);
  channels_.declare_fields(4, {12, 1});
  channels_.read_record(4, 1);
  EXPECT_EQ(channels_.field(4, 0), "FIRST       ");
  put_record(1, "CHANGED", "C");
  int reads = disk_.calls(HostOp::Read);
  channels_.read_record(4, 1);
  // The higher read count shows that channel 4 went to the disk again rather than showing its
  // earlier copy.
  EXPECT_GT(disk_.calls(HostOp::Read), reads);
  EXPECT_EQ(channels_.field(4, 0), "CHANGED     ");
}

TEST_F(RecordsTest, AWriteInsideTheFileChangesOnlyTheRecord) {
  channels_.close(2);
  disk_.put('C', "BBS.TMP", std::string(256, '.'));
  // The file must be in place before this, because opening for records keeps what it finds.
  SetUp();
  put_record(2, "NEW", "E");
  EXPECT_EQ(disk_.contents('C', "BBS.TMP"),
            std::string(13, '.') + "NEW         E" + std::string(230, '.'));
}

TEST_F(RecordsTest, AWritePastTheEndCompletesTheBlock) {
  channels_.close(2);
  disk_.put('C', "BBS.TMP", std::string(20, '.'));  // not whole blocks
  SetUp();
  put_record(1, "NEW", "E");
  EXPECT_EQ(disk_.contents('C', "BBS.TMP"),
            "NEW         E" + std::string(7, '.') + std::string(108, '\0'));
}

TEST_F(RecordsTest, OpeningKeepsTheContent) {
  put_record(1, "KEPT", "C");
  channels_.close(2);
  SetUp();
  channels_.read_record(2, 1);
  EXPECT_EQ(channels_.field(2, 0), "KEPT        ");
}

TEST_F(ChannelsTest, RecordLengthZeroIs128) {
  // Record 2 starting at offset 128 and ending at 256 shows the length that 0 stands for.
  channels_.open(2, ChannelMode::Records, "BBS.TMP", 0);
  channels_.declare_fields(2, {128});
  channels_.assign_field(2, 0, "R2");
  channels_.write_record(2, 2);
  EXPECT_EQ(disk_.contents('C', "BBS.TMP")->size(), 256u);
  EXPECT_EQ(disk_.contents('C', "BBS.TMP")->substr(128, 3), "R2 ");
  // 100 + 29 is one more than the 128 bytes of the record.
  EXPECT_EQ(code_of([&] { channels_.declare_fields(2, {100, 29}); }), kFieldOverflow);
  EXPECT_EQ(code_of([&] { channels_.open(5, ChannelMode::Records, "X", -1); }),
            kIllegalFunctionCall);
}

TEST_F(ChannelsTest, RecordNumberChecks) {
  channels_.open(2, ChannelMode::Records, "BBS.TMP", 1024);
  // Zero and negative numbers are told apart by their codes.
  EXPECT_EQ(code_of([&] { channels_.read_record(2, 0); }), kBadRecordNumber);
  EXPECT_EQ(code_of([&] { channels_.write_record(2, 0); }), kBadRecordNumber);
  EXPECT_EQ(code_of([&] { channels_.read_record(2, -1); }), kIllegalFunctionCall);
  EXPECT_EQ(code_of([&] { channels_.write_record(2, -32768); }), kIllegalFunctionCall);
  // The start offset is what is limited, not the record number: (8192 - 1) * 1024 = 8387584 still
  // passes, and one record further is refused. code_of gives -1 when nothing fails.
  EXPECT_EQ(code_of([&] { channels_.read_record(2, 8192); }), -1);  // offset 8388608 - 1024
  EXPECT_EQ(code_of([&] { channels_.read_record(2, 8193); }),
            kIllegalFunctionCall);  // offset 8388608
  EXPECT_EQ(code_of([&] { channels_.write_record(2, 8193); }), kIllegalFunctionCall);
  // The channel is checked first.
  EXPECT_EQ(code_of([&] { channels_.read_record(9, 0); }), kBadFileMode);
  disk_.put('C', "DIR01", "");
  channels_.open(3, ChannelMode::Input, "DIR01");
  EXPECT_EQ(code_of([&] { channels_.write_record(3, 0); }), kBadFileMode);
  EXPECT_EQ(code_of([&] { channels_.read_record(3, 1); }), kBadFileMode);
}

TEST_F(ChannelsTest, FieldDeclarationChecks) {
  channels_.open(2, ChannelMode::Records, "BBS.TMP", 13);
  EXPECT_EQ(code_of([&] { channels_.declare_fields(2, {12, -1}); }), kIllegalFunctionCall);
  EXPECT_EQ(code_of([&] { channels_.declare_fields(2, {12, 2}); }), kFieldOverflow);
  // Widths are checked from left to right: 14 already exceeds 13, so the overflow is reported
  // before the negative width is reached.
  EXPECT_EQ(code_of([&] { channels_.declare_fields(2, {14, -1}); }), kFieldOverflow);
  EXPECT_EQ(code_of([&] { channels_.declare_fields(9, {12, 1}); }), kBadFileNumber);
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  EXPECT_EQ(code_of([&] { channels_.declare_fields(1, {12, 1}); }), kBadFileMode);
  // The refused declarations leave the channel usable for a correct one.
  channels_.declare_fields(2, {12, 1});
}

TEST_F(RecordsTest, DiskFullClosesTheChannel) {
  disk_.set_capacity('C', 128);
  // Nine records take 117 bytes and stay within the one block that the disk can hold.
  for (int record = 1; record <= 9; ++record) put_record(record, "FITS", "C");
  // Record 10 covers bytes 117 to 129 and needs a second block, for which there is no room.
  EXPECT_EQ(code_of([&] { put_record(10, "STRADDLES", "C"); }), kDiskFull);
  EXPECT_FALSE(channels_.is_open(2));
  EXPECT_EQ(disk_.contents('C', "BBS.TMP")->size(), 128u);
}

// Opening, names and devices

struct OpenCase {
  const char* name;
  ChannelMode mode;
  int code;  // -1: opens
};

TEST_F(ChannelsTest, OpenCodesTable) {
  disk_.put('C', "DIR99", "HEADER\r\n");
  // Some rows differ only in mode. Drive Q gives a missing file for input but a drive that is not
  // ready for output. LPT2: for input fails on the mode before the missing device is noticed. A
  // name part of nine characters is refused, and lower case finds the same file.
  const OpenCase cases[] = {
      {"AB:DIR99", ChannelMode::Input, kBadFileNumber},
      {"KYBD:DIR99", ChannelMode::Input, -1},
      {"LPT1:DIR99", ChannelMode::Input, kBadFileMode},
      {"COM1:DIR99", ChannelMode::Input, kDeviceUnavailable},
      {"Q:DIR99", ChannelMode::Input, kFileNotFound},
      {"C:DIR98", ChannelMode::Input, kFileNotFound},
      {"C:DIR99", ChannelMode::Input, -1},
      {"c:dir99", ChannelMode::Input, -1},
      {"Z:DIR99", ChannelMode::Input, kBadFileNumber},
      {"C:.X", ChannelMode::Input, kBadFileNumber},
      {"ABCDEFGHI.X", ChannelMode::Output, kBadFileNumber},
      {"LPT1:", ChannelMode::Output, -1},
      {"LPT2:", ChannelMode::Output, kDeviceUnavailable},
      {"LPT3:", ChannelMode::Output, kDeviceUnavailable},
      {"LPT2:", ChannelMode::Input, kBadFileMode},
      {"SCRN:", ChannelMode::Output, -1},
      {"SCRN:", ChannelMode::Input, kBadFileMode},
      {"KYBD:", ChannelMode::Output, kBadFileMode},
      {"CAS1:", ChannelMode::Output, kDeviceUnavailable},
      {"COM2:", ChannelMode::Output, kDeviceUnavailable},
      {"SCRN:", ChannelMode::Records, kBadFileMode},
      {"Q:BBS.ERR", ChannelMode::Output, kDiskNotReady},
      {"BBS.ERR", ChannelMode::Output, -1},
      {"BBS.TMP", ChannelMode::Records, -1},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code_of([&] { channels_.open(3, c.mode, c.name, 13); }), c.code);
    EXPECT_EQ(channels_.is_open(3), c.code < 0);
    // Does nothing after a refused open, so failing rows need no special case.
    channels_.close(3);
  }
}

TEST_F(ChannelsTest, ChannelNumbers) {
  EXPECT_EQ(code_of([&] { channels_.open(0, ChannelMode::Output, "SCRN:"); }), kBadFileNumber);
  EXPECT_EQ(code_of([&] { channels_.open(128, ChannelMode::Output, "SCRN:"); }), kBadFileNumber);
  // 127 is the highest number accepted; 0 and 128 were refused above.
  channels_.open(127, ChannelMode::Output, "SCRN:");
  EXPECT_EQ(code_of([&] { channels_.open(127, ChannelMode::Output, "BBS.ERR"); }),
            kFileAlreadyOpen);
  // The number is found to be in use before the file is made, so no empty BBS.ERR is left behind.
  EXPECT_FALSE(disk_.contents('C', "BBS.ERR"));
  // The name is resolved before the number is checked.
  EXPECT_EQ(code_of([&] { channels_.open(127, ChannelMode::Output, "AB:X"); }), kBadFileNumber);
  EXPECT_EQ(code_of([&] { channels_.target(5); }), kBadFileNumber);
  EXPECT_EQ(channels_.target(127), ChannelTarget::Screen);
}

TEST_F(ChannelsTest, PrinterOnlyWhenPresent) {
  channels_.open(1, ChannelMode::Output, "LPT1:");
  EXPECT_EQ(channels_.target(1), ChannelTarget::Printer);
  // An open printer channel is not written through write(), which refuses it as a wrong mode.
  EXPECT_EQ(code_of([&] { channels_.write(1, "X"); }), kBadFileMode);
  Channels without(disk_, false, nullptr);
  EXPECT_EQ(code_of([&] { without.open(1, ChannelMode::Output, "LPT1:"); }), kDeviceUnavailable);
}

TEST_F(ChannelsTest, AFileBeingWrittenIsNotOpenedTwice) {
  disk_.put('C', "DIR01", "A\r\n");
  channels_.open(3, ChannelMode::Input, "DIR01");
  channels_.open(4, ChannelMode::Input, "C:DIR01");  // reading does not check
  // The comparison sees through the missing drive and the lower case: c:dir01 is the file that
  // channels 3 and 4 are reading.
  EXPECT_EQ(code_of([&] { channels_.open(1, ChannelMode::Output, "c:dir01"); }), kFileAlreadyOpen);
  // The refused open must not have emptied the file, or this line would be gone.
  EXPECT_EQ(channels_.read_line(4), "A");
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  EXPECT_EQ(code_of([&] { channels_.open(5, ChannelMode::Output, "BBS.ERR"); }), kFileAlreadyOpen);
}

TEST_F(ChannelsTest, ModeChecks) {
  channels_.open(1, ChannelMode::Output, "BBS.ERR");
  // An output channel answers read_line as if its data had run out, while a records channel
  // reports the wrong mode.
  EXPECT_EQ(code_of([&] { channels_.read_line(1); }), kInputPastEnd);
  EXPECT_EQ(code_of([&] { channels_.end_of_input(1); }), kBadFileMode);
  EXPECT_EQ(code_of([&] { channels_.read_line(9); }), kBadFileNumber);
  EXPECT_EQ(code_of([&] { channels_.end_of_input(9); }), kBadFileNumber);
  EXPECT_EQ(code_of([&] { channels_.write(9, "X"); }), kBadFileNumber);
  disk_.put('C', "DIR01", "");
  channels_.open(3, ChannelMode::Input, "DIR01");
  EXPECT_EQ(code_of([&] { channels_.write(3, "X"); }), kBadFileMode);
  channels_.open(2, ChannelMode::Records, "BBS.TMP", 13);
  EXPECT_EQ(code_of([&] { channels_.read_line(2); }), kBadFileMode);
  EXPECT_EQ(code_of([&] { channels_.end_of_input(2); }), kBadFileMode);
  EXPECT_EQ(code_of([&] { channels_.write(2, "X"); }), kBadFileMode);
}

TEST_F(ChannelsTest, DiskFaultsOnOpen) {
  disk_.put('C', "DIR01", "A\r\n");
  // The file has to exist so that opening it for records goes through Update; NEW.TMP does not
  // exist and goes through Make instead.
  disk_.put('C', "BBS.TMP", "");
  struct FaultCase {
    HostOp operation;
    int error_number;
    const char* name;
    ChannelMode mode;
    int code;
  };
  // ENOSPC while making a file is reported as too many files, not as a full disk, which is the
  // code for a write that finds no room.
  const FaultCase cases[] = {
      {HostOp::Open, EIO, "DIR01", ChannelMode::Input, kDiskMediaError},
      {HostOp::Make, ENOSPC, "BBS.ERR", ChannelMode::Output, kTooManyFiles},
      {HostOp::Make, EMFILE, "BBS.ERR", ChannelMode::Output, kTooManyFiles},
      {HostOp::Make, EROFS, "BBS.ERR", ChannelMode::Output, kDiskWriteProtect},
      {HostOp::Make, ENOSPC, "NEW.TMP", ChannelMode::Records, kTooManyFiles},
      {HostOp::Update, EACCES, "BBS.TMP", ChannelMode::Records, kDiskWriteProtect},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    disk_.fail(c.operation, 1, c.error_number);
    EXPECT_EQ(code_of([&] { channels_.open(3, c.mode, c.name, 13); }), c.code);
    // A failed open leaves number 3 free, so the next row can use it at once.
    EXPECT_FALSE(channels_.is_open(3));
  }
  disk_.make_not_ready('C');
  EXPECT_EQ(code_of([&] { channels_.open(3, ChannelMode::Input, "DIR01"); }), kDiskNotReady);
  EXPECT_EQ(code_of([&] { channels_.delete_file("DIR01"); }), kDiskNotReady);
}

TEST_F(ChannelsTest, DiskFaultsOnReading) {
  disk_.put('C', "DIR01", "A\r\n");
  channels_.open(3, ChannelMode::Input, "DIR01");
  // Armed after the open, so the fault strikes the read made by read_line.
  disk_.fail(HostOp::Read, 1, EIO);
  EXPECT_EQ(code_of([&] { channels_.read_line(3); }), kDiskMediaError);
  channels_.open(2, ChannelMode::Records, "BBS.TMP", 13);
  disk_.fail(HostOp::Read, 1, EIO);
  EXPECT_EQ(code_of([&] { channels_.read_record(2, 1); }), kDiskMediaError);
}

// Closing and deleting

TEST_F(ChannelsTest, CloseAllClosesTheMostRecentFirst) {
  channels_.open(1, ChannelMode::Output, "FIRST");
  channels_.open(7, ChannelMode::Output, "SECOND");
  channels_.open(3, ChannelMode::Output, "SCRN:");
  // Only the first block write fails: that is the one of the last file opened.
  disk_.fail(HostOp::Write, 1, EIO);
  // Channel 3 has no disk block, so the failing write is that of channel 7. The failure is
  // reported only after the remaining channels are closed as well.
  EXPECT_EQ(code_of([&] { channels_.close_all(); }), kDiskMediaError);
  EXPECT_FALSE(channels_.is_open(1));
  EXPECT_FALSE(channels_.is_open(7));
  EXPECT_FALSE(channels_.is_open(3));
  // SECOND loses its block because its channel is closed despite the fault, while FIRST, closed
  // after it, still gets its mark.
  EXPECT_EQ(disk_.contents('C', "SECOND"), "");
  EXPECT_EQ(disk_.contents('C', "FIRST")->substr(0, 1), "\x1a");
  channels_.close(1);  // not open: nothing
}

TEST_F(ChannelsTest, DeleteFile) {
  disk_.put('C', "DIR01", "x");
  // Devices and malformed names share one code here, while open() reports AB:X as a bad file
  // number.
  EXPECT_EQ(code_of([&] { channels_.delete_file("LPT1:"); }), kBadFileName);
  EXPECT_EQ(code_of([&] { channels_.delete_file("AB:X"); }), kBadFileName);
  EXPECT_EQ(code_of([&] { channels_.delete_file(".X"); }), kBadFileName);
  EXPECT_EQ(code_of([&] { channels_.delete_file("NONE"); }), kFileNotFound);
  EXPECT_EQ(code_of([&] { channels_.delete_file("Q:DIR01"); }), kFileNotFound);
  channels_.delete_file("c:dir01");
  // A missing file has no contents at all, which differs from the empty text of a file without
  // data.
  EXPECT_FALSE(disk_.contents('C', "DIR01"));
}

TEST_F(ChannelsTest, AnOpenFileIsNeverDeleted) {
  channels_.open(2, ChannelMode::Records, "BBS.TMP", 13);
  EXPECT_EQ(code_of([&] { channels_.delete_file("BBS.TMP"); }), kFileAlreadyOpen);
  EXPECT_TRUE(disk_.contents('C', "BBS.TMP"));
  channels_.close(2);
  // The fault applies to one deletion and leaves the file in place, so the second attempt
  // succeeds.
  disk_.fail(HostOp::Delete, 1, EROFS);
  EXPECT_EQ(code_of([&] { channels_.delete_file("BBS.TMP"); }), kDiskWriteProtect);
  channels_.delete_file("BBS.TMP");
  EXPECT_FALSE(disk_.contents('C', "BBS.TMP"));
}

TEST(ChannelsLifetime, DestructionClosesWhatIsOpen) {
  FakeDisk disk;
  {
    // The inner block ends the channel object's life before the disk is examined; until then X is
    // merely pending.
    Channels channels(disk, false, nullptr);
    channels.open(1, ChannelMode::Output, "BBS.ERR");
    channels.write(1, "X");
  }
  EXPECT_EQ(disk.contents('C', "BBS.ERR"), "X\x1a" + std::string(126, '\0'));
}

}  // namespace
}  // namespace dl
