/*
 * Runs JsonReport through its possible endings and reads back the JSON file it leaves. The first
 * test drives a whole program run over a fake disk, printer and console. The others call the
 * report directly in a forked child, because a signal is to end that process, while the parent
 * waits and then examines the exit state and the document. The calls follow a fixed course:
 * create, answers and scan, listings with their findings, then either ended or write_at_signal.
 */
#include "main/json_report.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <string>

#include "audit/finding.h"
#include "host/signals/fatal_signals.h"
#include "main/program.h"
#include "scan/scanned_drives.h"
#include "services/console.h"
#include "support/fake_disk.h"
#include "support/fake_printer.h"
#include "support/string_console.h"
#include "support/temp_directory.h"

namespace dl {
namespace {

using Json = nlohmann::json;

JsonReport::Heading heading() {
  JsonReport::Heading heading{.program = "dlauditm", .version = "9.8.7"};
  heading.drives.set('C', "/srv/c");
  heading.drives.set('D', "/srv/caf\xc3\xa9");
  return heading;
}

// Parsing runs with exceptions turned off, so a malformed document comes back as a discarded value
// and the failure message can show the text that was read.
Json parsed(const std::string& path) {
  std::string text = test::read_host_file(path);
  Json document = Json::parse(text, nullptr, false);
  EXPECT_FALSE(document.is_discarded()) << text;
  return document;
}

TEST(JsonReport, BoardTextIsCodePage437AndHostNamesComeFromTheDisk) {
  test::TempDirectory dir;
  test::FakeDisk disk;
  disk.add_drive('D');
  disk.put('D', "CAF\x82.TXT", "x");
  disk.put('C', "DIR01", "h\r\nCAF\x82.TXT\r\n\tTAB.TXT\r\nCAF\x82.TXT\r\n\x1a");
  std::string error;
  std::unique_ptr<JsonReport> report = JsonReport::create(dir / "run.json", heading(), error);
  ASSERT_NE(report, nullptr) << error;
  host::FakePrinter printer;
  std::string transcript;
  // Five lines answer the five questions in the order drives, output, download, upload, system;
  // the last two are empty and are reported as "" rather than null.
  test::StringConsole device("d\nF\nC\n\n\n", &transcript);
  Console console(device);
  int status = run_program(CatalogueKind::Memory, disk, printer, console, {}, {report.get()});
  EXPECT_EQ(status, 0);
  EXPECT_EQ(report->failure(), "");

  Json document = parsed(dir / "run.json");
  EXPECT_EQ(document["program"], "dlauditm");
  EXPECT_EQ(document["version"], "9.8.7");
  EXPECT_EQ(document["drives"], Json({{"C", "/srv/c"}, {"D", "/srv/café"}}));
  EXPECT_EQ(
      document["answers"],
      Json({{"drives", "d"}, {"output", "F"}, {"download", "C"}, {"upload", ""}, {"system", ""}}));
  EXPECT_EQ(document["files"], 1);
  EXPECT_EQ(document["listings"],
            Json::parse(R"([{"name":"C:DIR01","result":"checked","naming_lines":3}])"));
  EXPECT_EQ(document["findings"], Json::parse(R"([
    {"kind":"not_found_on_disk","key":"\tTAB     TXT","listing":"C:DIR01","line":3,
     "text":"\tTAB     TXT  IN C:DIR01 NOT FOUND ON DISK"},
    {"kind":"duplicated_in_dir","key":"CAFé     TXT","listing":"C:DIR01","line":4,
     "earlier":"C:DIR01","earlier_tag":1,"drive":"d","host_name":"CAFé.TXT",
     "text":"CAFé     TXT  DUPLICATED IN DIR 1 AND DIR01"}])"));
  EXPECT_EQ(document["end"], Json({{"how", "normal"}, {"exit_status", 0}}));
}

TEST(JsonReport, ASignalsCleanupWritesTheDocumentAsItStands) {
  test::TempDirectory dir;
  // The child leaves through _exit, which runs no destructors, so the temporary directory stays in
  // place for the parent to read.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    // Static storage lets the handler below reach the report without a capture; a lambda that
    // captures cannot become a plain function pointer.
    static std::unique_ptr<JsonReport> report =
        JsonReport::create(dir / "run.json", heading(), error);
    if (!report) ::_exit(2);
    report->answered(Answer::DriveList, "C");
    report->scanned(7, ScannedDrives());
    report->listing_begun("C:DIR01");
    report->naming_line();
    report->finding({.kind = FindingKind::NotFoundOnDisk, .key = "A", .listing = "C:DIR01"},
                    "A  IN C:DIR01 NOT FOUND ON DISK");
    report->naming_line();
    struct sigaction action {};
    // After writing, the handler restores the default action and raises the signal again. The
    // second one is held until the handler returns and then kills the child, which is what
    // WIFSIGNALED checks in the parent.
    action.sa_handler = [](int signal) {
      report->write_at_signal(signal);
      ::signal(signal, SIG_DFL);
      ::raise(signal);
    };
    ::sigaction(SIGTERM, &action, nullptr);
    ::raise(SIGTERM);
    ::_exit(3);
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(wait_status)) << wait_status;
  EXPECT_EQ(WTERMSIG(wait_status), SIGTERM);

  Json document = parsed(dir / "run.json");
  EXPECT_EQ(document["answers"]["drives"], "C");
  EXPECT_EQ(document["answers"]["output"], nullptr);
  EXPECT_EQ(document["files"], 7);
  // Two naming lines were counted and listing_ended was never called, so the listing stands as
  // unfinished with the count reached so far.
  EXPECT_EQ(document["listings"],
            Json::parse(R"([{"name":"C:DIR01","result":"unfinished","naming_lines":2}])"));
  EXPECT_EQ(document["findings"].size(), 1u);
  // The exit status is 128 plus the signal number: 128 + 15 = 143 for SIGTERM.
  EXPECT_EQ(document["end"], Json({{"how", "signal"}, {"signal", SIGTERM}, {"exit_status", 143}}));
}

// A signal after the document is written leaves it as it is, and the process
// ends with the status it names, not by the signal.
TEST(JsonReport, ASignalAfterTheDocumentEndsWithItsStatus) {
  test::TempDirectory dir;
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string error;
    static std::unique_ptr<JsonReport> report =
        JsonReport::create(dir / "run.json", heading(), error);
    if (!report) ::_exit(2);
    host::add_fatal_cleanup([](int signal, void*) { report->write_at_signal(signal); }, nullptr);
    // The document must be complete before the raise; the cleanup registered above still runs, and
    // must not replace the "normal" ending with a "signal" one.
    report->ended({.status = kExitStrict}, kExitStrict);
    ::raise(SIGTERM);
    ::_exit(3);
  }
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  ASSERT_TRUE(WIFEXITED(wait_status)) << wait_status;
  EXPECT_EQ(WEXITSTATUS(wait_status), kExitStrict);
  EXPECT_EQ(parsed(dir / "run.json")["end"], Json({{"how", "normal"}, {"exit_status", 6}}));
}

// Findings past what the document holds in memory wait in its spool; all of
// them, in order, are in the document after the listings, however it ends.
TEST(JsonReport, ManyFindingsAreAllInTheDocumentInOrder) {
  constexpr int kFindings = 5000;  // some 400 KB of elements
  for (bool at_signal : {false, true}) {
    test::TempDirectory dir;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      static std::unique_ptr<JsonReport> report;
      report = JsonReport::create(dir / "run.json", heading(), error);
      if (!report) ::_exit(2);
      host::add_fatal_cleanup([](int signal, void*) { report->write_at_signal(signal); }, nullptr);
      report->scanned(0, ScannedDrives());
      report->listing_begun("C:DIR01");
      // The first listing is closed and the second stays open while findings arrive, so a signal
      // finds one finished and one unfinished listing.
      report->listing_ended(ListingResult::Checked, ListingLineEnds::CarriageReturn);
      report->listing_begun("C:DIR02");
      for (int i = 1; i <= kFindings; ++i) {
        TextValue key = "F" + std::to_string(i);
        report->finding({.kind = FindingKind::NotFoundOnDisk, .key = key, .listing = "C:DIR02"},
                        key + "  IN C:DIR02 NOT FOUND ON DISK");
      }
      // In the signal run the child dies here, and the two closing calls below are reached only in
      // the normal run.
      if (at_signal) ::raise(SIGTERM);
      report->listing_ended(ListingResult::Checked, ListingLineEnds::CarriageReturn);
      report->ended({.status = kExitNormal}, kExitNormal);
      ::_exit(0);
    }
    int wait_status = 0;
    ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
    EXPECT_EQ(WIFSIGNALED(wait_status), at_signal) << wait_status;

    Json document = parsed(dir / "run.json");
    EXPECT_EQ(document["listings"].size(), 2u) << at_signal;
    EXPECT_EQ(document["listings"][1]["result"], at_signal ? "unfinished" : "checked");
    ASSERT_EQ(document["findings"].size(), std::size_t{kFindings}) << at_signal;
    for (int i = 0; i < kFindings; ++i) {
      // Keys were numbered from 1, so element 0 must be F1 and element 4999 must be F5000; a lost,
      // repeated or swapped finding shows at its index.
      ASSERT_EQ(document["findings"][i]["key"], "F" + std::to_string(i + 1)) << at_signal;
    }
    EXPECT_EQ(document["end"]["how"], at_signal ? "signal" : "normal");
  }
}

}  // namespace
}  // namespace dl
