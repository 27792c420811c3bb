// The archive step: which catalogued files give which line, in catalogue
// order, and what each finding carries beside its line.
#include "audit/archive_check.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "audit/finding.h"
#include "audit/findings.h"
#include "audit/run_events.h"
#include "catalogue/memory_catalogue.h"
#include "support/archive_maker.h"
#include "support/report_fixture.h"

namespace dl {
namespace {

// Keeps a copy of each finding, so that a test can look at the format, reason and description,
// which the printed line leaves out.
class Kept : public RunListener {
 public:
  void finding(const Finding& finding, const TextValue&) override { findings.push_back(finding); }

  std::vector<Finding> findings;
};

// The base brings the disk, printer, report and console. events stands before findings because
// findings is built from it, and members are built in the order they are declared. The constructor
// then adds the listener and opens the report before a test can cause a finding.
struct Fixture : test::ReportFixture {
  Fixture() {
    events.add(kept);
    report.open("LPT1:");
  }

  // Catalogues the files of drive C (and the names given), in this order.
  void catalogue(const std::vector<std::string>& keys) {
    // Counting up before the call numbers the entries from 1 and leaves count at the number of the
    // last one, which the tests hand to check_archives.
    for (const std::string& key : keys) store.store_entry(++count, key, "C");
  }

  RunEvents events;
  Findings findings{report, events};
  Kept kept;
  MemoryCatalogue store;
  int count = 0;
};

// Six keys give three lines: GONE is not on the disk, GOOD is sound, and NOTES.TXT has no archive
// extension, so its text is not held against it.
TEST(ArchiveCheck, LinesInCatalogueOrder) {
  Fixture f;
  const std::string diz = "Cut short\r\n";
  std::string cut =
      test::make_archive(test::ArchiveKind::ZipDeflated,
                         {{"file_id.diz", diz}, {"DATA.BIN", std::string(100000, 'd')}});
  // file_id.diz is the first member and tiny, so it survives the cut whole and still describes the
  // archive, while DATA.BIN loses its end. The -5 in the reason is zlib's code for input that ran
  // out.
  cut.resize(cut.size() / 2);
  f.disk.put('C', "CUT.ZIP", cut);
  f.disk.put('C', "GOOD.ZIP",
             test::make_archive(test::ArchiveKind::ZipStored, {{"FILE_ID.DIZ", "Good\r\n"}}));
  f.disk.put('C', "NOTES.TXT", "a text file, named as one\r\n");
  // The length is given because the fourth byte is 0x00, at which a plain literal would end.
  f.disk.put('C', "OLD.ARJ", std::string("\x60\xea\x29\x00\x22\x0b\x01\x02", 8));
  f.disk.put('C', "TEXT.ZIP", "a text file named .ZIP\r\n");
  f.catalogue({"CUT      ZIP", "GONE     ZIP", "GOOD     ZIP", "NOTES    TXT", "OLD      ARJ",
               "TEXT     ZIP"});

  check_archives(f.disk, f.store, f.count, UnreadableFiles::Report, f.findings, f.console);

  EXPECT_EQ(f.printer.sent_text(),
            "CUT      ZIP  ON DRIVE C DAMAGED ARCHIVE\r\n"
            "OLD      ARJ  ON DRIVE C ARCHIVE NOT TESTED\r\n"
            "TEXT     ZIP  ON DRIVE C NOT AN ARCHIVE\r\n");
  EXPECT_EQ(f.transcript, "TESTING ARCHIVES\n");
  ASSERT_EQ(f.kept.findings.size(), 3u);
  const Finding& damaged = f.kept.findings[0];
  EXPECT_EQ(damaged.format, "ZIP 2.0 (deflation)");
  EXPECT_EQ(damaged.reason, "DATA.BIN: ZIP decompression failed (-5)");
  EXPECT_EQ(damaged.description, (ArchiveDescription{"file_id.diz", {"Cut short"}, false}));
  EXPECT_EQ(f.kept.findings[1].format, "ARJ");
  EXPECT_EQ(f.kept.findings[1].reason, "ARJ: a format the library does not read");
  EXPECT_EQ(f.kept.findings[2].format, "");
  EXPECT_EQ(f.kept.findings[2].reason, "");
  EXPECT_FALSE(f.kept.findings[2].description);
}

// Each round has its own fixture, so the printer starts empty and the failure set for the first
// open is due again.
TEST(ArchiveCheck, UnreadableFileOnceOnly) {
  for (UnreadableFiles unreadable : {UnreadableFiles::Report, UnreadableFiles::AlreadyReported}) {
    Fixture f;
    f.disk.put('C', "LOCKED.ZIP", "bytes");
    f.catalogue({"LOCKED   ZIP"});
    // The file does exist, so only the failed open can account for the line, unlike a catalogued
    // file that is gone.
    f.disk.fail(host::HostOp::Open, 1, EACCES);
    check_archives(f.disk, f.store, f.count, unreadable, f.findings, f.console);
    EXPECT_EQ(f.printer.sent_text(), unreadable == UnreadableFiles::Report
                                         ? "LOCKED   ZIP  ON DRIVE C NOT READABLE\r\n"
                                         : "");
  }
}

}  // namespace
}  // namespace dl
