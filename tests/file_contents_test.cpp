// How the content checks read the catalogued files: in pieces, one file open
// at a time, a file that may not be read told apart from a gone one.
#include "audit/file_contents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "support/expect_code.h"
#include "support/fake_disk.h"

namespace dl {
namespace {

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
