/*
 * Checks the unified diff made from a file's old bytes and a list of byte ranges with their
 * replacements and reasons. The first tests compare headers, hunk ranges and quoting with exact
 * text; the last gives the diffs to the real patch program and compares the files it makes. Ranges
 * are offsets into the old bytes, end excluded, so equal start and end mean an insertion and empty
 * replacement bytes a removal.
 */
#include "audit/unified_diff.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace dl {
namespace {

// Ten CR LF lines "L1".."L10", then the 0x1A end byte.
std::string listing_of_ten() {
  std::string bytes;
  for (int i = 1; i <= 10; ++i) bytes += "L" + std::to_string(i) + "\r\n";
  return bytes + "\x1a";
}

// Where line `number` (from 1) of listing_of_ten() begins.
std::size_t start_of(const std::string& bytes, int number) {
  // The lines before the wanted one must all end in a line feed: a failed find() returns npos, and
  // adding 1 wraps it to 0, the start of the file.
  std::size_t at = 0;
  for (int i = 1; i < number; ++i) at = bytes.find('\n', at) + 1;
  return at;
}

TEST(UnifiedDiff, RemovedLineWithItsContextAndReason) {
  const std::string old = listing_of_ten();
  const std::size_t start = start_of(old, 5);
  const std::string diff =
      unified_diff("d/DIR01", old, {{start, start_of(old, 6), "", {"L5  IN D:DIR01 GONE"}}});
  EXPECT_EQ(diff,
            "--- d/DIR01\n+++ d/DIR01\n"
            "@@ -2,7 +2,6 @@ L5  IN D:DIR01 GONE\n"
            " L2\r\n L3\r\n L4\r\n-L5\r\n L6\r\n L7\r\n L8\r\n");
}

TEST(UnifiedDiff, TheEndByteIsALineWithoutLineFeed) {
  const std::string old = listing_of_ten();
  const std::size_t end_byte = old.size() - 1;
  const std::string diff =
      unified_diff("DIR99", old, {{end_byte, end_byte, "NEW.ARC\r\n", {"appended"}}});
  EXPECT_EQ(diff,
            "--- DIR99\n+++ DIR99\n"
            "@@ -8,4 +8,5 @@ appended\n"
            " L8\r\n L9\r\n L10\r\n+NEW.ARC\r\n \x1a\n\\ No newline at end of file\n");
}

TEST(UnifiedDiff, NearChangesShareAHunkAndFarOnesDoNot) {
  const std::string old = listing_of_ten() + "\r\n" + listing_of_ten();
  // Removes one whole line with its line end, from its first byte to the first byte of the next.
  auto removal = [&](int line, std::string reason) {
    return ByteChange{start_of(old, line), start_of(old, line + 1), "", {std::move(reason)}};
  };
  // Lines 2 and 9 are 6 apart: one hunk. Line 20, "L9" of the second ten
  // (line 11 is "\x1a\r\n"), is far from both.
  const std::string diff =
      unified_diff("F", old, {removal(2, "A"), removal(9, "B"), removal(20, "C")});
  EXPECT_NE(diff.find("@@ -1,12 +1,10 @@ A; B\n"), std::string::npos) << diff;
  EXPECT_NE(diff.find("@@ -17,6 +15,5 @@ C\n"), std::string::npos) << diff;
}

TEST(UnifiedDiff, PathsOfOddBytesAreQuoted) {
  const std::string old = "A\r\n";
  const ByteChange change{0, 3, "B\r\n", {}};
  auto first_line = [&](const std::string& path) {
    std::string diff = unified_diff(path, old, {change});
    return diff.substr(0, diff.find('\n'));
  };
  // One odd byte puts the whole path in quotes. Inside them the quote and backslash are escaped,
  // the tab becomes \t, and 0xE9 becomes octal 351; blanks stay as they are.
  EXPECT_EQ(first_line("a b/\"x\\\t\xe9"), "--- \"a b/\\\"x\\\\\\t\\351\"");
  EXPECT_EQ(first_line("plain/DIR01"), "--- plain/DIR01");
}

TEST(UnifiedDiff, ReasonsShowNoControlBytes) {
  const std::string old = "A\r\n";
  const std::string diff = unified_diff("F", old, {{0, 3, "", {"X\nY\rZ\x7f"}}});
  // A line feed in a reason would split the hunk header, so each control byte, 0x7F included,
  // shows as a question mark. A count of 1 is left out of the range, and the emptied file is
  // written as 0,0.
  EXPECT_NE(diff.find("@@ -1 +0,0 @@ X?Y?Z?\n"), std::string::npos) << diff;
}

TEST(UnifiedDiff, NoChangesNoDiff) { EXPECT_EQ(unified_diff("F", "A\r\n", {}), ""); }

// What patch makes of the diff is the file with the changes made, for files
// that are not made of CR LF lines too.
TEST(UnifiedDiff, PatchMakesTheChangedFile) {
  if (std::system("patch --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no patch";
  struct Case {
    const char* name;
    std::string old;
    std::vector<ByteChange> changes;
  };
  const std::string ten = listing_of_ten();
  // The length is given because the text contains NULs, and the first would end it if it were read
  // as a C string.
  const std::string filler = std::string("\x1a\0\0junk\nmore\0", 13);
  const Case cases[] = {
      {"first and last lines", ten, {{0, 4, "", {}}, {start_of(ten, 10), ten.size() - 1, "", {}}}},
      {"whole file", ten, {{0, ten.size(), "X\r\n", {}}}},
      {"CR line ends: one line for patch", "H\rA\rB\rC\r\x1a", {{4, 6, "", {}}}},
      {"line ends made CR LF", "H\nA\nB\n\x1a", {{1, 2, "\r\n", {}}, {3, 4, "\r\n", {}}}},
      {"a tail after the end byte", "H\r\nA\r\n" + filler, {{3, 6, "", {}}, {6, 6, "Z\r\n", {}}}},
      {"insert into an empty file", "", {{0, 0, "H\r\n", {}}}},
      {"a change that joins two lines", "A\r\nB\r\nC\r\n", {{1, 3, "", {}}}},
      {"blanks added within a line", "H\r\nREADME\r\nX\r\n", {{9, 9, "      ", {}}}},
      {"no LF at the end", "H\r\nA\r\nB", {{6, 7, "C", {}}}},
      {"added after a last line without its end", "H\r\nA", {{4, 4, "\r\nB\r\n", {}}}},
      {"NULs in lines", std::string("H\r\nA\0B\r\nC\r\n", 10), {{3, 8, "", {}}}},
  };
  test::TempDirectory directory;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string wanted = c.old;
    // Changes are applied from last to first, so that a replacement of another length does not
    // shift the offsets of those still to be made.
    for (auto change = c.changes.rbegin(); change != c.changes.rend(); ++change) {
      wanted.replace(change->start, change->end - change->start, change->bytes);
    }
    // Written anew for each case, because patch has changed F in the case before.
    test::write_host_file(directory / "F", c.old);
    test::write_host_file(directory / "plan", unified_diff("F", c.old, c.changes));
    // The -p0 option keeps the file name as the diff gives it, so patch looks for F in the
    // directory it was started in.
    const std::string command =
        "cd '" + directory.path() + "' && patch -s -p0 --no-backup-if-mismatch <plan";
    ASSERT_EQ(std::system(command.c_str()), 0) << unified_diff("F", c.old, c.changes);
    EXPECT_EQ(test::read_host_file(directory / "F"), wanted);
  }
}

}  // namespace
}  // namespace dl
