/*
 * Checks that a file is split into the same lines whatever ends them, wherever its reads break,
 * and again after a rewind. Each test puts bytes on a fake disk, opens them as a block file and
 * calls next() until it returns false. The text and line_number() belong to the latest successful
 * next(), so a number must be taken before the following call.
 */
#include "audit/listing_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/fake_disk.h"

namespace dl {
namespace {

std::vector<std::string> lines_of(const std::string& bytes, std::vector<int>* numbers = nullptr) {
  test::FakeDisk disk;
  disk.put('C', "FILES.BBS", bytes);
  std::unique_ptr<host::BlockFile> file = disk.open('C', "FILES.BBS", host::Access::Read);
  ListingLines lines(*file);
  std::vector<std::string> read;
  std::string line;
  while (lines.next(line)) {
    read.push_back(line);
    if (numbers != nullptr) numbers->push_back(lines.line_number());
  }
  return read;
}

TEST(ListingLines, EveryLineEndAlike) {
  using Lines = std::vector<std::string>;
  // A line end at the very end adds no empty line, and a last line without one still counts. CR CR
  // LF is two ends, and so is LF CR, because only CR LF is a pair. The first 0x1a ends the data; a
  // NUL is kept.
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\nB", {"A", "B"}},
      {"A\r\nB\x1a"
       "C\r\n",
       {"A", "B"}},
      {"\x1a"
       "A",
       {}},
      {"", {}},
      {"\n\n", {"", ""}},
      {"A\r\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},
      {"A\r\n\r\n", {"A", ""}},
      {"A\rB\rC\nD\r\nE\rF\n\nG", {"A", "B", "C", "D", "E", "F", "", "G"}},
      {std::string("A\0B\n", 4), {std::string("A\0B", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(lines_of(c.bytes), c.lines) << c.bytes;
}

TEST(ListingLines, CountsLinesFromOne) {
  std::vector<int> numbers;
  lines_of("A\r\n\r\nB\nC", &numbers);
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4}));
}

// A CR LF split between two reads of the file is one line end; a line longer
// than the longest kept is cut, and the next line is whole.
TEST(ListingLines, LongLinesAndEndsAcrossReads) {
  // The CR is byte number kLongestLine and the LF the one after. Were the CR forgotten between
  // reads, the LF would give an extra empty line and three lines in all.
  std::string first(ListingLines::kLongestLine - 1, 'A');
  std::vector<std::string> read = lines_of(first + "\r\nB\r\n");
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], first);
  EXPECT_EQ(read[1], "B");

  // The excess, more than twice the longest line, must be dropped up to the LF, not returned as
  // further lines.
  std::string longer(3 * ListingLines::kLongestLine + 5, 'x');
  read = lines_of("A\n" + longer + "\nB\n");
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1], std::string(ListingLines::kLongestLine, 'x'));
  EXPECT_EQ(read[2], "B");
}

// Read again from the start, after part of a first piece and after more than
// one piece: the same lines, counted from 1 again.
TEST(ListingLines, RewindReadsFromTheStart) {
  const std::string long_line(ListingLines::kLongestLine + 10, 'x');
  for (const std::string& bytes : {std::string("A\r\nB\rC\n"), long_line + "\nB\r\nC"}) {
    test::FakeDisk disk;
    disk.put('C', "FILES.BBS", bytes);
    std::unique_ptr<host::BlockFile> file = disk.open('C', "FILES.BBS", host::Access::Read);
    ListingLines lines(*file);
    auto rest = [&] {
      std::vector<std::string> read;
      std::string line;
      while (lines.next(line)) read.push_back(line);
      return read;
    };
    std::string line;
    ASSERT_TRUE(lines.next(line));
    lines.rewind();
    std::vector<std::string> whole = rest();
    EXPECT_EQ(whole, lines_of(bytes));
    // Both inputs have three lines; had rewind() kept the count, the line read before it would
    // make this 4.
    EXPECT_EQ(lines.line_number(), 3);
    // This rewind comes after the end was reached, so that state has to be cleared too.
    lines.rewind();
    EXPECT_EQ(rest(), whole);
  }
}

}  // namespace
}  // namespace dl
