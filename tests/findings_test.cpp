#include "audit/findings.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "audit/finding.h"
#include "host/signals/fatal_signals.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/report_channel.h"
#include "support/expect_code.h"
#include "support/in_child.h"
#include "support/report_fixture.h"

namespace dl {
namespace {

// Writes down what it hears, one line an event.
class Recorder : public RunListener {
 public:
  void listing_begun(const TextValue& name) override { heard.push_back("begun " + name); }
  void naming_line() override { heard.push_back("naming line"); }
  void listing_ended(ListingResult result, ListingLineEnds line_ends) override {
    heard.push_back(std::string(result == ListingResult::Checked ? "checked" : "can't open") +
                    (line_ends == ListingLineEnds::LoneLineFeed ? ", lone LFs" : ""));
  }
  void finding(const Finding& finding, const TextValue& line) override {
    heard.push_back("finding " + finding.key + ": " + line);
  }

  std::vector<std::string> heard;
};

struct Fixture : test::ReportFixture {
  RunEvents events;
  Findings findings{report, events};
};

TEST(Findings, ReportLineFirstThenEveryListener) {
  Fixture f;
  Recorder first;
  Recorder second;
  f.events.add(first);
  f.events.add(second);
  f.report.open("LPT1:");
  f.findings.listing_begun("C:DIR01");
  f.findings.naming_line();
  f.findings.record({.kind = FindingKind::NotFoundOnDisk, .key = "A", .listing = "C:DIR01"});
  f.findings.listing_ended(ListingResult::Checked, ListingLineEnds::LoneLineFeed);
  f.findings.listing_begun("C:DIR99");
  f.findings.listing_ended(ListingResult::CantOpen, ListingLineEnds::CarriageReturn);
  EXPECT_EQ(f.printer.sent_text(), "A  IN C:DIR01 NOT FOUND ON DISK\r\n");
  std::vector<std::string> expected = {
      "begun C:DIR01",     "naming line",   "finding A: A  IN C:DIR01 NOT FOUND ON DISK",
      "checked, lone LFs", "begun C:DIR99", "can't open"};
  EXPECT_EQ(first.heard, expected);
  EXPECT_EQ(second.heard, expected);
  EXPECT_EQ(f.findings.checks(), 2);
  EXPECT_EQ(f.findings.listing_of_check(1), "C:DIR01");
  EXPECT_EQ(f.findings.listing_of_check(2), "C:DIR99");
}

TEST(Findings, LineThatCannotBeWrittenReachesNoListener) {
  Fixture f;
  Recorder listener;
  f.events.add(listener);
  // The report channel is not open.
  EXPECT_EQ(test::code_of([&] { f.findings.record({.key = "A", .listing = "C:DIR01"}); }),
            kBadFileNumber);
  EXPECT_TRUE(listener.heard.empty());
}

// Notes, as each call comes, what the printer has been sent by then.
class Witness : public RunListener {
 public:
  explicit Witness(const host::FakePrinter& printer) : printer_(printer) {}
  void finding_coming(const Finding&, const TextValue& line) override { note("coming", line); }
  void finding(const Finding&, const TextValue& line) override { note("kept", line); }

  std::vector<std::string> heard;

 private:
  void note(const std::string& what, const TextValue& line) {
    heard.push_back(what + " " + line + " | sent " + std::to_string(printer_.sent().size()));
  }
  const host::FakePrinter& printer_;
};

// Made ready before the line goes out, kept after it; a line that could not
// be written is never kept.
TEST(Findings, ListenersMakeReadyBeforeTheLineAndKeepAfterIt) {
  Fixture f;
  Witness witness(f.printer);
  f.events.add(witness);
  f.report.open("LPT1:");
  host::PrinterStatus timeout;
  timeout.timeout = true;
  f.printer.answer(40, timeout);  // a byte of the second line
  f.findings.record({.kind = FindingKind::NotFoundOnDisk, .key = "A", .listing = "C:DIR01"});
  EXPECT_EQ(
      test::code_of([&] {
        f.findings.record({.kind = FindingKind::NotFoundOnDisk, .key = "B", .listing = "C:DIR01"});
      }),
      kDeviceTimeout);
  EXPECT_EQ(witness.heard, (std::vector<std::string>{
                               "coming A  IN C:DIR01 NOT FOUND ON DISK | sent 0",
                               "kept A  IN C:DIR01 NOT FOUND ON DISK | sent 33",
                               "coming B  IN C:DIR01 NOT FOUND ON DISK | sent 33",
                           }));
}

using test::tell;

void tell_cleanup(int, void*) { tell("cleanup;"); }

// Raises SIGTERM as the finding is kept, and tells what happens around it.
class Raiser : public RunListener {
 public:
  void finding_coming(const Finding&, const TextValue&) override { tell("coming;"); }
  void finding(const Finding&, const TextValue&) override {
    tell("kept;");
    ::raise(SIGTERM);
    tell("raised;");
  }
};

// To the report file the line's write and the keeping are one moment to a
// signal from outside: one that comes then is answered once the finding is
// kept, before anything else runs. To the printer it is answered at once: a
// line there may wait a long time.
TEST(Findings, SignalsWaitWhileALineToTheFileIsWrittenAndKept) {
  struct Case {
    const char* device;
    const char* told;
  };
  for (const Case& c :
       {Case{"BBS.ERR", "coming;kept;raised;cleanup;"}, Case{"LPT1:", "coming;kept;cleanup;"}}) {
    SCOPED_TRACE(c.device);
    std::string told;
    const int status = test::in_child(
        [&] {
          host::add_fatal_cleanup(tell_cleanup, nullptr);
          Fixture f;
          Raiser raiser;
          f.events.add(raiser);
          f.report.open(c.device);
          f.findings.record({.kind = FindingKind::NotFoundInDir, .key = "A", .drive = "C"});
          tell("after;");
        },
        told);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    EXPECT_EQ(told, c.told);
  }
}

}  // namespace
}  // namespace dl
