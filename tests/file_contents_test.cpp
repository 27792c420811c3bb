// How the content checks read the catalogued files: in pieces, each file
// opened once for a read, a file that may not be read told apart from a gone
// one.
#include "audit/file_contents.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <string>

#include "support/expect_code.h"
#include "support/fake_disk.h"

namespace dl {
namespace {

class ContentReaderTest : public ::testing::Test {
 protected:
  ContentReaderTest() { disk.add_drive('D'); }

  // Two files on C and D, the second `other` where given, compared by a
  // reader of their own.
  bool same(const std::string& bytes, const std::string& other) {
    disk.put('C', "ONE.ZIP", bytes);
    disk.put('D', "TWO.ZIP", other);
    ContentReader fresh(disk);
    return fresh.same_bytes({'C', "ONE.ZIP"}, {'D', "TWO.ZIP"}).same;
  }

  enum class Tail { Skipped, Read };
  // The ends of a file on D.
  FileEnds ends(const std::string& name, Tail tail) {
    FileEnds found;
    EXPECT_EQ(reader.ends_of(
                  {'D', name}, [&](const ContentHash&) { return tail == Tail::Read; }, found),
              Reading::Readable);
    return found;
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
  Comparison gone = reader.same_bytes({'C', "ONE.ZIP"}, {'D', "GONE.ZIP"});
  EXPECT_FALSE(gone.same);
  EXPECT_EQ(gone.second, Reading::Gone);
  EXPECT_FALSE(reader.same_bytes({'C', "GONE.ZIP"}, {'D', "TWO.ZIP"}).same);
  // The two files compared, and no other, open at a time.
  EXPECT_EQ(disk.most_open_files(), 2);
}

// Compares with one first file open it once for all of them.
TEST_F(ContentReaderTest, TheFirstFileStaysOpenForTheNextCompare) {
  for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP"}) disk.put('D', name, "same");
  int opens = disk.calls(host::HostOp::Open);
  EXPECT_TRUE(reader.same_bytes({'D', "A.ZIP"}, {'D', "B.ZIP"}).same);
  EXPECT_TRUE(reader.same_bytes({'D', "A.ZIP"}, {'D', "C.ZIP"}).same);
  EXPECT_EQ(disk.calls(host::HostOp::Open) - opens, 3);
  EXPECT_TRUE(reader.same_bytes({'D', "B.ZIP"}, {'D', "C.ZIP"}).same);
  EXPECT_EQ(disk.calls(host::HostOp::Open) - opens, 5);
}

TEST_F(ContentReaderTest, HashReadsTheWholeFileInPieces) {
  std::string big(ContentReader::kPiece * 3, 'x');
  disk.put('C', "A.ZIP", big);
  disk.put('D', "B.ZIP", big);
  big.back() = 'y';
  disk.put('D', "C.ZIP", big);
  int reads = disk.calls(host::HostOp::Read);
  FileHash a = reader.hash_of({'C', "A.ZIP"});
  EXPECT_EQ(disk.calls(host::HostOp::Read) - reads, 3);
  ASSERT_EQ(a.reading, Reading::Readable);
  EXPECT_EQ(a.hash, reader.hash_of({'D', "B.ZIP"}).hash);
  EXPECT_NE(a.hash, reader.hash_of({'D', "C.ZIP"}).hash);
  EXPECT_EQ(reader.hash_of({'D', "GONE.ZIP"}).reading, Reading::Gone);
  EXPECT_EQ(reader.size_of({'D', "C.ZIP"}), (FileSize{Reading::Readable, big.size()}));
  EXPECT_EQ(reader.size_of({'E', "A.ZIP"}), FileSize{Reading::Gone});  // no E
  EXPECT_EQ(disk.most_open_files(), 1);
}

// The ends are the first and the last kHead bytes, read in one open, the
// last only when asked for: what lies between them makes no difference to
// them.
TEST_F(ContentReaderTest, TheEndsAreTheFirstAndLastBytesAlone) {
  const std::string start(ContentReader::kHead, 's');
  const std::string end(ContentReader::kHead, 'e');
  disk.put('D', "A.ZIP", start + "one" + end);
  disk.put('D', "B.ZIP", start + "two" + end);
  disk.put('D', "C.ZIP", "x" + start.substr(1) + "one" + end);
  disk.put('D', "D.ZIP", start + "one" + end.substr(1) + "x");
  disk.put('D', "SHORT.ZIP", "short");
  disk.put('D', "SHORT2.ZIP", "shorT");
  disk.put('D', "PAST.ZIP", start + "past");
  disk.put('D', "PAST2.ZIP", start + "pasT");
  int reads = disk.calls(host::HostOp::Read);
  int opens = disk.calls(host::HostOp::Open);
  FileEnds a = ends("A.ZIP", Tail::Read);
  EXPECT_EQ(disk.calls(host::HostOp::Read) - reads, 2);
  EXPECT_EQ(disk.calls(host::HostOp::Open) - opens, 1);
  ASSERT_TRUE(a.tail.has_value());
  FileEnds b = ends("B.ZIP", Tail::Read);
  EXPECT_EQ(a.head, b.head);
  EXPECT_EQ(a.tail, b.tail);
  EXPECT_NE(a.head, ends("C.ZIP", Tail::Read).head);
  FileEnds d = ends("D.ZIP", Tail::Read);
  EXPECT_EQ(a.head, d.head);
  EXPECT_NE(a.tail, d.tail);
  // The last bytes on their own are the same hash.
  EXPECT_EQ(reader.tail_of({'D', "D.ZIP"}).hash, d.tail);
  // Not asked for, the last bytes are not read.
  reads = disk.calls(host::HostOp::Read);
  EXPECT_EQ(ends("A.ZIP", Tail::Skipped).tail, std::nullopt);
  EXPECT_EQ(disk.calls(host::HostOp::Read) - reads, 1);
  // A file no longer than kHead is all in its first bytes; one shorter than
  // both ends has the bytes past the first as its last.
  EXPECT_EQ(ends("SHORT.ZIP", Tail::Read).tail, std::nullopt);
  EXPECT_NE(ends("SHORT.ZIP", Tail::Read).head, ends("SHORT2.ZIP", Tail::Read).head);
  EXPECT_EQ(ends("PAST.ZIP", Tail::Read).head, ends("PAST2.ZIP", Tail::Read).head);
  EXPECT_NE(ends("PAST.ZIP", Tail::Read).tail, ends("PAST2.ZIP", Tail::Read).tail);
  FileEnds gone;
  EXPECT_EQ(reader.ends_of(
                {'D', "GONE.ZIP"}, [](const ContentHash&) { return true; }, gone),
            Reading::Gone);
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
    EXPECT_EQ(reader.access({'C', "A.ZIP"}), Reading::NotReadable);
    disk.fail(host::HostOp::Open, 1, error_number);
    EXPECT_EQ(reader.hash_of({'C', "A.ZIP"}).reading, Reading::NotReadable);
    disk.fail(host::HostOp::Open, 1, error_number);
    FileEnds ends;
    EXPECT_EQ(reader.ends_of(
                  {'C', "A.ZIP"}, [](const ContentHash&) { return true; }, ends),
              Reading::NotReadable);
    ContentReader fresh(disk);
    disk.fail(host::HostOp::Open, 2, error_number);
    Comparison refused = fresh.same_bytes({'C', "A.ZIP"}, {'D', "B.ZIP"});
    EXPECT_FALSE(refused.same);
    EXPECT_EQ(refused.first, Reading::Readable);
    EXPECT_EQ(refused.second, Reading::NotReadable);
  }
  EXPECT_TRUE(reader.same_bytes({'C', "A.ZIP"}, {'D', "B.ZIP"}).same);
}

TEST_F(ContentReaderTest, DiskFaultsAreRaised) {
  disk.put('C', "A.ZIP", "abc");
  disk.put('D', "B.ZIP", "abc");
  disk.fail(host::HostOp::Read, 2, EIO);
  EXPECT_CODE(kDiskMediaError, reader.same_bytes({'C', "A.ZIP"}, {'D', "B.ZIP"}));
  disk.fail(host::HostOp::Read, 1, EIO);
  FileEnds ends;
  EXPECT_CODE(kDiskMediaError, reader.ends_of(
                                   {'C', "A.ZIP"}, [](const ContentHash&) { return true; }, ends));
  disk.make_not_ready('D');
  EXPECT_CODE(kDiskNotReady, reader.hash_of({'D', "B.ZIP"}));
}

}  // namespace
}  // namespace dl
