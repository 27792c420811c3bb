#include "audit/findings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/finding.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/report_channel.h"
#include "support/expect_code.h"
#include "support/report_fixture.h"

namespace dl {
namespace {

TEST(Finding, ReportLines) {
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
  for (const Case& c : cases) EXPECT_EQ(report_line(c.finding), c.line);
}

// Writes down what it hears, one line an event.
class Recorder : public FindingListener {
 public:
  void listing_begun(const TextValue& name) override { heard.push_back("begun " + name); }
  void naming_line() override { heard.push_back("naming line"); }
  void listing_ended(ListingResult result) override {
    heard.push_back(result == ListingResult::Checked ? "checked" : "can't open");
  }
  void finding(const Finding& finding, const TextValue& line) override {
    heard.push_back("finding " + finding.key + ": " + line);
  }

  std::vector<std::string> heard;
};

struct Fixture : test::ReportFixture {
  Findings findings{report};
};

TEST(Findings, ReportLineFirstThenEveryListener) {
  Fixture f;
  Recorder first;
  Recorder second;
  f.findings.add_listener(first);
  f.findings.add_listener(second);
  f.report.open("LPT1:");
  f.findings.listing_begun("C:DIR01");
  f.findings.naming_line();
  f.findings.record({.kind = FindingKind::NotFoundOnDisk, .key = "A", .listing = "C:DIR01"});
  f.findings.listing_ended(ListingResult::Checked);
  f.findings.listing_begun("C:DIR99");
  f.findings.listing_ended(ListingResult::CantOpen);
  EXPECT_EQ(f.printer.sent_text(), "A  IN C:DIR01 NOT FOUND ON DISK\r\n");
  std::vector<std::string> expected = {
      "begun C:DIR01", "naming line",   "finding A: A  IN C:DIR01 NOT FOUND ON DISK",
      "checked",       "begun C:DIR99", "can't open"};
  EXPECT_EQ(first.heard, expected);
  EXPECT_EQ(second.heard, expected);
  EXPECT_EQ(f.findings.checks(), 2);
  EXPECT_EQ(f.findings.listing_of_check(1), "C:DIR01");
  EXPECT_EQ(f.findings.listing_of_check(2), "C:DIR99");
}

TEST(Findings, LineThatCannotBeWrittenReachesNoListener) {
  Fixture f;
  Recorder listener;
  f.findings.add_listener(listener);
  // The report channel is not open.
  EXPECT_EQ(test::code_of([&] { f.findings.record({.key = "A", .listing = "C:DIR01"}); }),
            kBadFileNumber);
  EXPECT_TRUE(listener.heard.empty());
}

}  // namespace
}  // namespace dl
