// The report line of each kind of finding.
#include "audit/finding.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

// The key is printed with all twelve characters, blanks included, and two spaces follow, so the
// text after it starts in the same column on every line. The X key, eleven blanks long after its
// letter, therefore shows thirteen blanks before DUPLICATED.
TEST(Finding, ReportLines) {
  // The earlier tag takes a sign position, blank for 1 and a minus for -1, giving DIR 1 and DIR-1.
  // The later listing loses its drive prefix there, while NOT FOUND ON DISK keeps it. The line
  // number is set in the first row but not printed.
  struct Case {
    Finding finding;
    std::string line;
  } cases[] = {
      {{.kind = FindingKind::NotFoundOnDisk,
        .key = "OLD      ZIP",
        .listing = "D:DIR02",
        .line = 3},
       "OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK"},
      {{.kind = FindingKind::DuplicatedInDir,
        .key = "MODEM    DOC",
        .listing = "D:DIR02",
        .earlier_tag = 1,
        .earlier = "D:DIR01"},
       "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02"},
      {{.kind = FindingKind::DuplicatedInDir,
        .key = "X           ",
        .listing = "F:BBSYSTEM",
        .earlier_tag = -1},
       "X             DUPLICATED IN DIR-1 AND BBSYSTEM"},
      {{.kind = FindingKind::NotFoundInDir, .key = "NEW      ARC", .drive = "E"},
       "NEW      ARC  ON DRIVE E NOT FOUND IN DIR"},
      {{.kind = FindingKind::NotVisible,
        .drive = "D",
        .host_name = "a\x01\x1b[2J\x7f\x82.txt",
        .reason = "NOT AN 8.3 NAME"},
       "a??[2J?\x82.txt  ON DRIVE D NOT VISIBLE: NOT AN 8.3 NAME"},
  };
  // In a host name the bytes 01, 1B and 7F each become a question mark, so an escape sequence
  // prints as plain text, while 82 passes unchanged.
  for (const Case& c : cases) EXPECT_EQ(report_line(c.finding), c.line);
}

TEST(ContentFindings, ReportLines) {
  EXPECT_EQ(report_line({.kind = FindingKind::SameContent,
                         .key = "MODEM2   DOC",
                         .drive = "E",
                         .earlier_key = "MODEM    DOC",
                         .earlier_drive = "D"}),
            "MODEM2   DOC  ON DRIVE E SAME CONTENT AS MODEM    DOC ON DRIVE D");
  // The drive letter is printed as given: d stays lower case.
  EXPECT_EQ(report_line({.kind = FindingKind::EmptyOnDisk, .key = "EMPTY       ", .drive = "d"}),
            "EMPTY         ON DRIVE d EMPTY ON DISK");
  EXPECT_EQ(report_line({.kind = FindingKind::NotReadable, .key = "SECRET   TXT", .drive = "D"}),
            "SECRET   TXT  ON DRIVE D NOT READABLE");
}

TEST(ArchiveFindings, ReportLines) {
  // The reason, format and description are the JSON document's alone.
  EXPECT_EQ(report_line({.kind = FindingKind::DamagedArchive,
                         .key = "CUT      ZIP",
                         .drive = "D",
                         .reason = "NUMS.TXT: ZIP bad CRC",
                         .format = "ZIP 2.0 (deflation)"}),
            "CUT      ZIP  ON DRIVE D DAMAGED ARCHIVE");
  EXPECT_EQ(report_line({.kind = FindingKind::NotAnArchive, .key = "TEXT     ZIP", .drive = "E"}),
            "TEXT     ZIP  ON DRIVE E NOT AN ARCHIVE");
  // A format that cannot be read gets its own wording, apart from a damaged archive.
  EXPECT_EQ(report_line({.kind = FindingKind::ArchiveNotTested,
                         .key = "OLD      ARJ",
                         .drive = "D",
                         .reason = "ARJ: a format the library does not read"}),
            "OLD      ARJ  ON DRIVE D ARCHIVE NOT TESTED");
}

}  // namespace
}  // namespace dl
