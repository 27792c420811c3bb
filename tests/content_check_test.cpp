// The content checks: which files repeat an earlier file's bytes, how the
// files are read, and the lines they give.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audit/file_contents.h"
#include "audit/finding.h"
#include "audit/repeated_contents.h"
#include "support/expect_code.h"
#include "support/fake_disk.h"

namespace dl {
namespace {

// Files as byte strings; "gone" is a file that has gone since the scan.
struct Board {
  explicit Board(std::vector<std::optional<std::string>> contents) : files(std::move(contents)) {}

  std::vector<std::optional<std::string>> files;
  std::function<ContentHash(const std::string&)> hash = [](const std::string& bytes) {
    return ContentHash{std::hash<std::string>{}(bytes), bytes.size()};
  };
  std::map<int, int> reads;  // per file, hashes and compares that read it
  std::vector<int> done;

  std::vector<int> repeats() {
    std::vector<std::optional<std::uint64_t>> sizes;
    for (const auto& file : files) {
      sizes.push_back(file ? std::optional<std::uint64_t>(file->size()) : std::nullopt);
    }
    ContentProbe probe{.hash_of =
                           [&](int file) {
                             ++reads[file];
                             return hash(*files[file]);
                           },
                       .same_bytes =
                           [&](int first, int second) {
                             ++reads[first];
                             ++reads[second];
                             return *files[first] == *files[second];
                           },
                       .files_done = [&](int count) { done.push_back(count); }};
    return find_repeated_contents(sizes, probe);
  }
};

TEST(RepeatedContents, EachRepeatNamesTheEarliestFileOfItsBytes) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> files;
    std::vector<int> earliest;
  } cases[] = {
      {"a size shared, the last byte differs", {"abcd", "abce"}, {-1, -1}},
      {"two equal files", {"abcd", "abcd"}, {-1, 0}},
      {"three copies name the first", {"abcd", "x", "abcd", "abcd"}, {-1, -1, 0, 0}},
      {"two contents of one size", {"aaa", "bbb", "aaa", "bbb", "bbb"}, {-1, -1, 0, 1, 1}},
      {"empty files are never the same", {"", "", "a"}, {-1, -1, -1}},
      {"a gone file is passed over", {"abc", std::nullopt, "abc"}, {-1, -1, 0}},
      {"no two sizes alike", {"a", "bb", "ccc"}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    Board board(c.files);
    EXPECT_EQ(board.repeats(), c.earliest) << c.what;
    ASSERT_FALSE(board.done.empty()) << c.what;
    EXPECT_EQ(board.done.back(), static_cast<int>(c.files.size())) << c.what;
  }
}

TEST(RepeatedContents, OnlyFilesThatShareASizeAreRead) {
  Board board({"aaaa", "b", "cc", "aaaa", "dd", "ee", "dd"});
  EXPECT_EQ(board.repeats(), (std::vector<int>{-1, -1, -1, 0, -1, -1, 4}));
  // "b" is alone in its size; the pair of size 4 is compared at once; the three
  // of size 2 are hashed, and the one equal pair among them compared.
  EXPECT_EQ(board.reads, (std::map<int, int>{{0, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 2}}));
  // Before any read the two files that need none are done.
  EXPECT_EQ(board.done.front(), 1);
}

TEST(RepeatedContents, HashCollisionsMakeNoRepeat) {
  Board board({"aaa", "aab", "aaa", "baa", "aab"});
  board.hash = [](const std::string&) { return ContentHash{7, 7}; };
  EXPECT_EQ(board.repeats(), (std::vector<int>{-1, -1, 0, -1, 1}));
}

TEST(ContentFindings, ReportLines) {
  EXPECT_EQ(report_line({.kind = FindingKind::SameContent,
                         .key = "MODEM2   DOC",
                         .drive = "E",
                         .earlier_key = "MODEM    DOC",
                         .earlier_drive = "D"}),
            "MODEM2   DOC  ON DRIVE E SAME CONTENT AS MODEM    DOC ON DRIVE D");
  EXPECT_EQ(report_line({.kind = FindingKind::EmptyOnDisk, .key = "EMPTY       ", .drive = "d"}),
            "EMPTY         ON DRIVE d EMPTY ON DISK");
  EXPECT_EQ(report_line({.kind = FindingKind::NotReadable, .key = "SECRET   TXT", .drive = "D"}),
            "SECRET   TXT  ON DRIVE D NOT READABLE");
}

class ContentReaderTest : public ::testing::Test {
 protected:
  ContentReaderTest() { disk.add_drive('D'); }

  // Two files on C and D, the second `other` where given.
  bool same(const std::string& bytes, const std::string& other) {
    disk.put('C', "ONE.ZIP", bytes);
    disk.put('D', "TWO.ZIP", other);
    return reader.same_bytes({'C', "ONE.ZIP"}, {'D', "TWO.ZIP"});
  }

  test::FakeDisk disk;
  ContentReader reader{disk};
};

TEST_F(ContentReaderTest, ByteCompareOverPieces) {
  const std::size_t piece = ContentReader::kPiece;
  std::string big(piece * 2 + 5, 'x');
  std::string last_differs = big;
  last_differs.back() = 'y';
  std::string first_piece_differs = big;
  first_piece_differs[piece - 1] = 'y';
  std::string one_piece(piece, 'x');

  EXPECT_TRUE(same(big, big));
  EXPECT_FALSE(same(big, last_differs));
  EXPECT_FALSE(same(big, first_piece_differs));
  EXPECT_TRUE(same(one_piece, one_piece));
  EXPECT_FALSE(same(one_piece, one_piece + "x"));
  EXPECT_FALSE(same(one_piece + "x", one_piece));
  EXPECT_FALSE(same("abc", "abd"));
  EXPECT_TRUE(same("abc", "abc"));
  EXPECT_FALSE(reader.same_bytes({'C', "ONE.ZIP"}, {'D', "GONE.ZIP"}));
  EXPECT_FALSE(reader.same_bytes({'C', "GONE.ZIP"}, {'D', "TWO.ZIP"}));
  // One file open at a time, each read in whole pieces.
  EXPECT_EQ(disk.most_open_files(), 1);
}

TEST_F(ContentReaderTest, HashReadsTheWholeFileInPieces) {
  std::string big(ContentReader::kPiece * 3, 'x');
  disk.put('C', "A.ZIP", big);
  disk.put('D', "B.ZIP", big);
  big.back() = 'y';
  disk.put('D', "C.ZIP", big);
  int reads = disk.calls(host::HostOp::Read);
  std::optional<ContentHash> a = reader.hash_of({'C', "A.ZIP"});
  EXPECT_EQ(disk.calls(host::HostOp::Read) - reads, 3);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a, reader.hash_of({'D', "B.ZIP"}));
  EXPECT_NE(a, reader.hash_of({'D', "C.ZIP"}));
  EXPECT_EQ(reader.hash_of({'D', "GONE.ZIP"}), std::nullopt);
  EXPECT_EQ(reader.size_of({'D', "C.ZIP"}), (FileSize{Reading::Readable, big.size()}));
  EXPECT_EQ(reader.size_of({'E', "A.ZIP"}), FileSize{Reading::Gone});  // no drive E
  EXPECT_EQ(disk.most_open_files(), 1);
}

// A file this user may not read is no failure: it is told apart from a gone
// one, and equals no other file.
TEST_F(ContentReaderTest, AFileThatMayNotBeReadIsToldApart) {
  disk.put('C', "A.ZIP", "abc");
  disk.put('D', "B.ZIP", "abc");
  for (int error_number : {EACCES, EPERM}) {
    disk.fail(host::HostOp::Open, 1, error_number);
    EXPECT_EQ(reader.size_of({'C', "A.ZIP"}), FileSize{Reading::NotReadable});
    disk.fail(host::HostOp::Open, 1, error_number);
    EXPECT_EQ(reader.hash_of({'C', "A.ZIP"}), std::nullopt);
    disk.fail(host::HostOp::Open, 2, error_number);
    EXPECT_FALSE(reader.same_bytes({'C', "A.ZIP"}, {'D', "B.ZIP"}));
  }
  EXPECT_TRUE(reader.same_bytes({'C', "A.ZIP"}, {'D', "B.ZIP"}));
}

TEST_F(ContentReaderTest, DiskFaultsAreRaised) {
  disk.put('C', "A.ZIP", "abc");
  disk.put('D', "B.ZIP", "abc");
  disk.fail(host::HostOp::Read, 2, EIO);
  EXPECT_CODE(kDiskMediaError, reader.same_bytes({'C', "A.ZIP"}, {'D', "B.ZIP"}));
  disk.make_not_ready('D');
  EXPECT_CODE(kDiskNotReady, reader.hash_of({'D', "B.ZIP"}));
}

}  // namespace
}  // namespace dl
