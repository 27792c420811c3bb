// How a catalogued file reads as an archive: sound, damaged, not tested or no
// archive, with the library's reason, its description, and the budgets that
// cut a hostile archive off.
#include "audit/archive_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "audit/archive_description.h"
#include "support/archive_maker.h"
#include "support/expect_code.h"
#include "support/fake_disk.h"

namespace dl {
namespace {

using test::ArchiveKind;
using ::testing::HasSubstr;

// 128894 bytes in which every line differs, so a test can find one line, such as "1000\r\n", and
// change it. It is long enough that half an archive of it ends within the data, yet it stays below
// the 1 MiB budget used further down.
const std::string kNumbers = [] {
  std::string text;
  for (int n = 1; n <= 20000; ++n) text += std::to_string(n) + "\r\n";
  return text;
}();

const std::string kDiz = "Best Utility v1.0\r\nSecond line\r\n";

// Gives each test its own disk, so calls counted and failures set in one test do not reach
// another.
class ArchiveReaderTest : public ::testing::Test {
 protected:
  // Puts the bytes on the disk, reads them with a new reader and closes the file before the result
  // is looked at. The name is FILE.ZIP for a tar or a 7-Zip too, since the reader is given only
  // the open file and has to tell the kind from its bytes. A new reader each time means that no
  // budget used up by one call counts against the next.
  ArchiveTest read(const std::string& bytes, ArchiveReading reading = ArchiveReading::Whole,
                   ArchiveBudget budget = {}) {
    disk.put('C', "FILE.ZIP", bytes);
    std::unique_ptr<host::BlockFile> file = disk.open('C', "FILE.ZIP", host::Access::Read);
    ArchiveReader reader(budget);
    ArchiveTest test = reader.read(*file, reading);
    file->close();
    return test;
  }

  test::FakeDisk disk;
};

// The expected format need only be contained in the library's own name for it, which may say more,
// while the reason of a sound archive has to be empty.
TEST_F(ArchiveReaderTest, SoundArchivesOfEachKind) {
  struct Case {
    ArchiveKind kind;
    const char* format;
  } cases[] = {
      {ArchiveKind::ZipStored, "ZIP"},
      {ArchiveKind::ZipDeflated, "ZIP 2.0 (deflation)"},
      {ArchiveKind::SevenZip, "7-Zip"},
      {ArchiveKind::Cpio, "cpio"},
      {ArchiveKind::TarGzip, "ustar format, gzip"},
      {ArchiveKind::TarBzip2, "ustar format, bzip2"},
      {ArchiveKind::TarXz, "ustar format, xz"},
      {ArchiveKind::Gzip, "gzip"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    std::vector<test::Member> members{{"NUMS.TXT", kNumbers}, {"X.BIN", "x"}};
    if (c.kind == ArchiveKind::Gzip) members.resize(1);  // one file compressed whole
    ArchiveTest test = read(test::make_archive(c.kind, members));
    EXPECT_EQ(test.state, ArchiveState::Sound) << test.reason;
    EXPECT_THAT(test.format, HasSubstr(c.format));
    EXPECT_EQ(test.reason, "");
  }
}

// These are set apart from damage: bytes that never looked like an archive give no format, and
// neither does an archive without members, though its bytes are well formed.
TEST_F(ArchiveReaderTest, NoArchiveToTheLibrary) {
  for (const std::string& bytes :
       {std::string("just text\r\n"), std::string(""), std::string("\x1a"),
        std::string("\x1a\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16),
        // To the library an empty tar; an archive of no members is none.
        std::string(5000, '\0'), test::make_archive(ArchiveKind::ZipDeflated, {})}) {
    SCOPED_TRACE(bytes);
    ArchiveTest test = read(bytes);
    EXPECT_EQ(test.state, ArchiveState::NotAnArchive);
    EXPECT_EQ(test.format, "");
    EXPECT_FALSE(test.description);
  }
}

TEST_F(ArchiveReaderTest, FormatsTheLibraryDoesNotReadAreNotTested) {
  // The lengths are given for the bytes of 0x00 inside. Both samples carry just enough of a header
  // to be known by unread_format's rules, and the state is NotTested because nothing was found
  // wrong with them.
  const std::string arj("\x60\xea\x29\x00\x22\x0b\x01\x02\x10\x00\x02\xc8 some more bytes", 28);
  const std::string arc = std::string("\x1a\x08NUMS.TXT\0\0\0\0\0", 15) + "more of the member";
  for (auto [bytes, format] : {std::pair{arj, "ARJ"}, std::pair{arc, "ARC"}}) {
    ArchiveTest test = read(bytes);
    EXPECT_EQ(test.state, ArchiveState::NotTested);
    EXPECT_EQ(test.format, format);
    EXPECT_THAT(test.reason, HasSubstr("a format the library does not read"));
  }
}

TEST_F(ArchiveReaderTest, WrongCheckValueOfAStoredMemberIsDamage) {
  std::string zip = test::make_archive(ArchiveKind::ZipStored, {{"NUMS.TXT", kNumbers}});
  // A stored member stands in the file as plain text, so one digit can be changed in place. All
  // sizes and offsets still agree, and only the CRC tells.
  zip[test::offset_of(zip, "1000\r\n")] = 'X';
  ArchiveTest test = read(zip);
  EXPECT_EQ(test.state, ArchiveState::Damaged);
  EXPECT_THAT(test.reason, HasSubstr("NUMS.TXT: ZIP bad CRC"));
}

TEST_F(ArchiveReaderTest, BrokenDeflateDataIsDamage) {
  std::string zip = test::make_archive(ArchiveKind::ZipDeflated, {{"NUMS.TXT", kNumbers}});
  // With a single member, a third of the way in is well inside its compressed data. Flipping all
  // eight bits makes sure that the byte changes. How the library words the failure depends on
  // where the decoder stumbles, so only the member's name is expected.
  zip[zip.size() / 3] = static_cast<char>(zip[zip.size() / 3] ^ 0xff);
  ArchiveTest test = read(zip);
  EXPECT_EQ(test.state, ArchiveState::Damaged);
  EXPECT_THAT(test.reason, HasSubstr("NUMS.TXT: "));
}

TEST_F(ArchiveReaderTest, ArchivesCutShortAreDamaged) {
  for (ArchiveKind kind : {ArchiveKind::ZipDeflated, ArchiveKind::ZipStored, ArchiveKind::TarGzip,
                           ArchiveKind::SevenZip, ArchiveKind::Gzip}) {
    std::vector<test::Member> members{{"NUMS.TXT", kNumbers}, {"B.TXT", kNumbers}};
    if (kind == ArchiveKind::Gzip) members.resize(1);
    std::string bytes = test::make_archive(kind, members);
    // Half; and for a ZIP, without the end of its central directory, which
    // reading from the start does not miss.
    for (std::size_t keep : {bytes.size() / 2, bytes.size() - 10}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + " cut to " + std::to_string(keep));
      ArchiveTest test = read(bytes.substr(0, keep));
      EXPECT_EQ(test.state, ArchiveState::Damaged) << test.reason;
      EXPECT_NE(test.reason, "");
    }
  }
  // 45 bytes that start with the mark of a ZIP's local header and hold nothing usable after it.
  // The mark alone makes this an archive gone wrong and not a file of another kind.
  ArchiveTest header = read(std::string("PK\x03\x04\x14", 5) + std::string(40, '\0'));
  EXPECT_EQ(header.state, ArchiveState::Damaged);
}

// A compression broken from its start fails as the library opens the file,
// before any format is chosen (the fuzzer's find: asking the library then of
// the format's encryption read through a pointer it had not set).
TEST_F(ArchiveReaderTest, CompressionBrokenAtItsStartIsDamage) {
  // The ten-byte header is valid, but what follows is no deflate data. The "P" (0x50) has its low
  // three bits clear, which announces a stored block. Its length is then 0x4B 0x03, and the
  // complement that has to follow would start with 0xB4, where 0x04 stands.
  const std::string gzip_header("\x1f\x8b\x08\0\0\0\0\0\0\0", 10);
  ArchiveTest test =
      read(gzip_header + test::make_archive(ArchiveKind::ZipStored, {{"NUMS.TXT", kNumbers}}));
  EXPECT_EQ(test.state, ArchiveState::Damaged);
  EXPECT_NE(test.reason, "");
}

// The library's gzip filter unpacks without testing the CRC: a changed byte
// in a stored deflate block unpacks cleanly and only the check value tells.
TEST_F(ArchiveReaderTest, GzipCheckValueIsTested) {
  // GzipStored keeps the text readable inside the file, which is what lets the line be found and
  // changed without breaking the block around it.
  std::string gz = test::make_archive(ArchiveKind::GzipStored, {{"NUMS.TXT", kNumbers}});
  std::string damaged = gz;
  damaged[test::offset_of(damaged, "1000\r\n")] = 'X';
  EXPECT_EQ(read(gz).state, ArchiveState::Sound);
  ArchiveTest test = read(damaged);
  EXPECT_EQ(test.state, ArchiveState::Damaged);
  EXPECT_EQ(test.reason, "gzip member 1: incorrect data check");

  // Two members, as `cat a.gz b.gz` makes: the second is tested too.
  std::string second = gz;
  // A gzip member ends with four bytes of CRC and four of length, so this is the lowest byte of
  // the CRC. One bit of it is flipped: the data is good, and the check value is off.
  second[second.size() - 8] = static_cast<char>(second[second.size() - 8] ^ 1);
  // Two good members joined have to be sound first. Otherwise the failure below could come from
  // the joining itself.
  EXPECT_EQ(read(gz + gz).state, ArchiveState::Sound);
  EXPECT_EQ(read(gz + second).reason, "gzip member 2: incorrect data check");
}

TEST_F(ArchiveReaderTest, MembersTheLibraryCannotUnpackAreNotTested) {
  // ZIP's early methods, shrink (1), reduce (2-5) and implode (6): the method
  // field of the local and the central header.
  std::string zip = test::make_archive(ArchiveKind::ZipStored, {{"NUMS.TXT", kNumbers}});
  // The search goes on four bytes past each mark found, or it would find the same one for ever.
  // The method is at offset 8 of a local header and at 10 of a central one. It is a two-byte
  // field, but a stored member has 0 there, so setting the low byte is enough.
  for (std::size_t at = zip.find("PK\x03\x04"); at != std::string::npos;
       at = zip.find("PK\x03\x04", at + 4)) {
    zip[at + 8] = 1;
  }
  for (std::size_t at = zip.find("PK\x01\x02"); at != std::string::npos;
       at = zip.find("PK\x01\x02", at + 4)) {
    zip[at + 10] = 1;
  }
  ArchiveTest shrunk = read(zip);
  EXPECT_EQ(shrunk.state, ArchiveState::NotTested);
  EXPECT_THAT(shrunk.reason, HasSubstr("NUMS.TXT: Unsupported ZIP compression method"));
  EXPECT_THAT(shrunk.reason, HasSubstr("shrinking"));

  // The data is not damaged, it just cannot be checked without the password, so the result is the
  // same state as for an unknown method.
  ArchiveTest encrypted =
      read(test::make_archive(ArchiveKind::ZipEncrypted, {{"NUMS.TXT", kNumbers}}));
  EXPECT_EQ(encrypted.state, ArchiveState::NotTested);
  EXPECT_EQ(encrypted.reason, "NUMS.TXT: encrypted");
}

// Damage outranks NotTested, so the reader has to go on past a member it cannot unpack, and the
// reason has to name the damaged member and not the first one passed over.
TEST_F(ArchiveReaderTest, DamageAfterAnUntestedMemberStillCounts) {
  std::string zip =
      test::make_archive(ArchiveKind::ZipStored, {{"A.TXT", kNumbers}, {"B.TXT", "B" + kNumbers}});
  const std::size_t first = zip.find("PK\x03\x04");
  // The first local header found is A.TXT's, and so is the first central one below, because the
  // members are written in the order given.
  zip[first + 8] = 6;  // A.TXT imploded
  zip[zip.find("PK\x01\x02") + 10] = 6;
  // B.TXT starts with an extra "B", so "B1\r\n" occurs in it and not in A.TXT, which has the same
  // lines otherwise. The + 1 steps over the "B" to the digit.
  zip[test::offset_of(zip, "B1\r\n") + 1] = 'X';
  ArchiveTest test = read(zip);
  EXPECT_EQ(test.state, ArchiveState::Damaged);
  EXPECT_THAT(test.reason, HasSubstr("B.TXT: ZIP bad CRC"));
}

TEST_F(ArchiveReaderTest, BudgetsCutAHostileArchiveOff) {
  // Three times the budget of 1 MiB once unpacked, but only a few KB when deflated: the size of
  // the file gives no warning, so the unpacked bytes have to be counted as they come.
  const std::string zeros(3 << 20, '\0');
  ArchiveBudget small{.members = 3, .unpacked_bytes = 1 << 20};

  ArchiveTest bomb = read(test::make_archive(ArchiveKind::ZipDeflated, {{"ZEROS", zeros}}),
                          ArchiveReading::Whole, small);
  EXPECT_EQ(bomb.state, ArchiveState::NotTested);
  EXPECT_EQ(bomb.reason, "more than 1 MiB unpacked: not tested to its end");

  // Gzip data is unpacked by a filter and not by the format's own code, and the budget has to hold
  // on that way too.
  ArchiveTest gzip_bomb =
      read(test::make_archive(ArchiveKind::Gzip, {{"ZEROS", zeros}}), ArchiveReading::Whole, small);
  EXPECT_EQ(gzip_bomb.state, ArchiveState::NotTested);

  std::vector<test::Member> many;
  for (int n = 0; n < 4; ++n) many.push_back({"M" + std::to_string(n), "x"});
  ArchiveTest members =
      read(test::make_archive(ArchiveKind::ZipStored, many), ArchiveReading::Whole, small);
  EXPECT_EQ(members.state, ArchiveState::NotTested);
  EXPECT_EQ(members.reason, "more than 3 members: not tested to its end");

  // Exactly three members are within the budget. Being cut off takes a fourth, as above.
  many.resize(3);
  EXPECT_EQ(
      read(test::make_archive(ArchiveKind::ZipStored, many), ArchiveReading::Whole, small).state,
      ArchiveState::Sound);

  // A member claiming 4 GB in a file of a few: the archive cut off.
  std::string claims = test::make_archive(ArchiveKind::ZipStored, {{"BIG", kNumbers}});
  // The packed and the unpacked size stand side by side, from offset 18 in the local header and
  // from 20 in the central one, so eight bytes cover both. Low byte first they read 0xFFFFFFF0,
  // just under the 0xFFFFFFFF that would send the reader to ZIP64 fields.
  for (std::size_t field : {claims.find("PK\x03\x04") + 18, claims.find("PK\x01\x02") + 20}) {
    claims.replace(field, 8, "\xf0\xff\xff\xff\xf0\xff\xff\xff");
  }
  EXPECT_EQ(read(claims, ArchiveReading::Whole, small).state, ArchiveState::Damaged);

  // Damage found before the budget ran out is damage.
  std::string damaged =
      test::make_archive(ArchiveKind::ZipStored, {{"A.TXT", kNumbers}, {"ZEROS", zeros}});
  // A.TXT is read whole, at about 126 KB, before ZEROS uses up the 1 MiB, so its wrong CRC is
  // known by then and must not be replaced by NotTested.
  damaged[test::offset_of(damaged, "1000\r\n")] = 'X';
  EXPECT_EQ(read(damaged, ArchiveReading::Whole, small).state, ArchiveState::Damaged);
}

// With a factor of 0 only the 100 extra bytes are allowed. The stored member alone is kPiece bytes
// long, so the file is larger than that, and the reading stops before the end.
TEST_F(ArchiveReaderTest, ReadBudgetCountsBytesFromTheDisk) {
  std::string zip =
      test::make_archive(ArchiveKind::ZipStored, {{"A", std::string(ArchiveReader::kPiece, 'a')}});
  ArchiveTest test =
      read(zip, ArchiveReading::Whole, {.reads_per_size = 0, .extra_read_bytes = 100});
  EXPECT_EQ(test.state, ArchiveState::NotTested);
  EXPECT_EQ(test.reason, "read more than 0 times its size: not tested to its end");
}

// Guards against going back to the disk for each member: the 200 small ones alone would cost far
// more reads than the limits below allow.
TEST_F(ArchiveReaderTest, FileIsReadOnceInPieces) {
  std::string random(ArchiveReader::kPiece * 5 / 2, '\0');
  // A fixed start gives the same bytes in each run. The arithmetic wraps at 32 bits, as unsigned
  // types may, and the top byte is taken because the low bits of such a generator repeat quickly.
  // Bytes like these hardly compress, so the archive stays more than two pieces long.
  std::uint32_t state = 2166136261u;
  for (char& c : random) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
  }
  std::vector<test::Member> members;
  for (int n = 0; n < 200; ++n) members.push_back({"SMALL" + std::to_string(n), kDiz});
  members.push_back({"RANDOM.BIN", random});
  for (ArchiveKind kind : {ArchiveKind::ZipDeflated, ArchiveKind::TarGzip}) {
    std::string bytes = test::make_archive(kind, members);
    // The disk's count runs on over both kinds, so each is measured from where it stood.
    const int before = disk.calls(host::HostOp::Read);
    EXPECT_EQ(read(bytes).state, ArchiveState::Sound);
    // Rounded up: two and a half pieces take three reads.
    const int pieces =
        static_cast<int>((bytes.size() + ArchiveReader::kPiece - 1) / ArchiveReader::kPiece);
    // ZIP's central directory at the end is read first; the gzip check reads
    // a .tgz once more.
    const int reads = disk.calls(host::HostOp::Read) - before;
    // For three pieces that allows 5 reads for the ZIP and 7 for the .tgz.
    EXPECT_LE(reads, kind == ArchiveKind::TarGzip ? 2 * pieces + 1 : pieces + 2);
  }
  // Going over a .tgz a second time has to use the file already open.
  EXPECT_EQ(disk.most_open_files(), 1);
}

// A disk that fails says nothing about the archive, so the error has to come out as an error and
// not as ArchiveState::Damaged. The file is opened here, and not through read(), so that the
// failure can be set between the opening and the first read.
TEST_F(ArchiveReaderTest, DiskFailureIsRaisedOnceTheLibraryLetsGo) {
  std::string zip = test::make_archive(ArchiveKind::ZipStored, {{"NUMS.TXT", kNumbers}});
  disk.put('C', "FILE.ZIP", zip);
  std::unique_ptr<host::BlockFile> file = disk.open('C', "FILE.ZIP", host::Access::Read);
  disk.fail(host::HostOp::Read, 1, EIO);
  ArchiveReader reader;
  EXPECT_CODE(kDiskMediaError, reader.read(*file, ArchiveReading::Whole));
}

// Each case is read twice for each kind, whole and only as far as the description, and both have
// to agree. So the short reading may not settle for a DESC.SDI as soon as it meets one: a
// FILE_ID.DIZ may still follow.
TEST_F(ArchiveReaderTest, DescriptionFromTheTopLevelMember) {
  const std::string desc_sdi = "A tool from DESC.SDI";
  struct Case {
    const char* what;
    std::vector<test::Member> members;
    std::optional<ArchiveDescription> description;
  } cases[] = {
      {"lower case",
       {{"NUMS.TXT", kNumbers}, {"file_id.diz", kDiz}},
       ArchiveDescription{"file_id.diz", {"Best Utility v1.0", "Second line"}, false}},
      {"DESC.SDI alone",
       {{"DESC.SDI", desc_sdi}},
       ArchiveDescription{"DESC.SDI", {desc_sdi}, false}},
      {"FILE_ID.DIZ before DESC.SDI, wherever it stands",
       {{"desc.sdi", desc_sdi}, {"FILE_ID.DIZ", kDiz}},
       ArchiveDescription{"FILE_ID.DIZ", {"Best Utility v1.0", "Second line"}, false}},
      {"the first of two",
       {{"FILE_ID.DIZ", "one"}, {"file_id.diz", "two"}},
       ArchiveDescription{"FILE_ID.DIZ", {"one"}, false}},
      {"not at the top level", {{"DOCS/FILE_ID.DIZ", kDiz}}, std::nullopt},
      {"none", {{"NUMS.TXT", kNumbers}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (ArchiveKind kind : {ArchiveKind::ZipDeflated, ArchiveKind::TarGzip}) {
      ArchiveTest test = read(test::make_archive(kind, c.members));
      EXPECT_EQ(test.state, ArchiveState::Sound);
      EXPECT_EQ(test.description, c.description);
      EXPECT_EQ(
          read(test::make_archive(kind, c.members), ArchiveReading::ToDescription).description,
          c.description);
    }
  }
}

TEST_F(ArchiveReaderTest, DescriptionLongerThanItsBytesIsCut) {
  // With "FIRST" and its line end the text is 7 bytes over kDescriptionBytes. The second line is
  // also wider than kDescriptionWidth, so what is left of it is shortened to that width.
  std::string long_diz = "FIRST\r\n" + std::string(kDescriptionBytes, 'x');
  ArchiveTest test =
      read(test::make_archive(ArchiveKind::ZipDeflated, {{"FILE_ID.DIZ", long_diz}}));
  ASSERT_TRUE(test.description);
  EXPECT_EQ(test.description->lines,
            (std::vector<TextValue>{"FIRST", std::string(kDescriptionWidth, 'x')}));
  EXPECT_TRUE(test.description->cut);
}

// The CRC is known to be wrong only after the member's last byte, by which time its text has been
// collected, so that text has to be dropped again. Damage in another member leaves a good
// description standing.
TEST_F(ArchiveReaderTest, DamagedDescriptionIsNone) {
  std::string zip = test::make_archive(ArchiveKind::ZipStored, {{"FILE_ID.DIZ", kDiz}});
  // "Best" becomes "Xest", which would still pass for a description if the check value were not
  // asked.
  zip[test::offset_of(zip, "Best")] = 'X';
  ArchiveTest test = read(zip);
  EXPECT_EQ(test.state, ArchiveState::Damaged);
  EXPECT_FALSE(test.description);
}

}  // namespace
}  // namespace dl
