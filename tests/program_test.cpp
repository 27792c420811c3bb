// Whole runs in-process, on a fake disk and printer with a scripted console,
// for the failures and targets that real files cannot cheaply produce.

#include "main/program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "audit/run_events.h"
#include "base/failure.h"
#include "host/console/script_console.h"
#include "services/console.h"
#include "support/fake_disk.h"
#include "support/fake_printer.h"
#include "support/string_console.h"

namespace dl {
namespace {

using host::HostOp;

struct Result {
  int status;
  std::string transcript;
};

// Plays one whole run. The answers are the console's input, one line for each prompt, and
// everything shown is gathered in the transcript. The disk and printer belong to the caller, who
// can prepare faults before the run and inspect them after it.
Result run(CatalogueKind kind, test::FakeDisk& disk, host::Printer& printer,
           const std::string& answers, const RunOptions& options = {},
           const std::vector<RunListener*>& listeners = {}) {
  Result result;
  test::StringConsole device(answers, &result.transcript);
  Console console(device);
  result.status = run_program(kind, disk, printer, console, options, listeners);
  return result;
}

Result run(CatalogueKind kind, test::FakeDisk& disk, const std::string& answers,
           const RunOptions& options = {}, const std::vector<RunListener*>& listeners = {}) {
  host::FakePrinter printer;
  return run(kind, disk, printer, answers, options, listeners);
}

// The typical board: files and listings on C, one more file on D.
void typical_board(test::FakeDisk& disk) {
  // Gives one finding of each sort when C and D are both searched: MODEM.DOC is listed twice,
  // OLD.ZIP is listed but on no drive, and NEW.ARC is on D but in no listing. The listings
  // themselves are files on C that no listing names, so they are reported as well.
  disk.add_drive('D');
  disk.put('C', "MODEM.DOC", "x");
  disk.put('D', "NEW.ARC", "x");
  disk.put('C', "DIR01", "DIR01\r\nMODEM.DOC   4096 terminal notes\r\n\x1a");
  disk.put('C', "DIR02", "DIR02\r\nMODEM.DOC   4096 terminal notes\r\nOLD.ZIP     12 old\r\n\x1a");
}

// Whether the transcript holds `line` as a whole line.
bool has_line(const std::string& transcript, const std::string& line) {
  // The first line has no newline before it and needs its own check. A last line without a newline
  // after it does not match.
  return transcript.rfind(line + "\n", 0) == 0 ||
         transcript.find("\n" + line + "\n") != std::string::npos;
}

std::string report_of(test::FakeDisk& disk) {
  std::string bytes = disk.contents('C', "BBS.ERR").value_or("(none)");
  // Drops the end mark and whatever follows it. Without a mark, find gives npos and the whole text
  // is kept, as with "(none)".
  return bytes.substr(0, bytes.find('\x1a'));
}

const CatalogueKind kBoth[] = {CatalogueKind::WorkFile, CatalogueKind::Memory};

TEST(Run, TypicalRunOnTheScreen) {
  test::FakeDisk disk;
  typical_board(disk);
  // The answers are, in order, the drives to search, the output key, and the drives for the
  // download listings, the upload listing and BBSYSTEM. Empty answers to the last two skip those
  // listings. The lower-case s is shown and taken as S.
  Result result = run(CatalogueKind::Memory, disk, "CD\ns\nC\n\n\n");
  EXPECT_EQ(result.status, 0);
  // The whole transcript is compared, so prompts, blank lines and the order of findings are all
  // fixed here. Findings from the listings come while each one is checked; files named in no
  // listing follow after the last one.
  EXPECT_EQ(result.transcript,
            "\n"
            "DLAUDIT BY R. HARTLEY  DATA (555) 201-7734  VOICE (555) 201-7730\n"
            "\n"
            "ENTER ALL DRIVES TO SEARCH CD\n"
            "ONE MOMENT PLEASE\n"
            "SORTING\n"
            "\n"
            "OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) S\n"
            "\n"
            "ENTER DRIVE WITH DOWNLOAD DIRECTORIES C\n"
            "\n"
            "ENTER DRIVE WITH UPLOAD DIRECTORY \n"
            "\n"
            "ENTER DRIVE WITH BBSYSTEM \n"
            "\n"
            "CHECKING C:DIR01\n"
            "CHECKING C:DIR02\n"
            "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02\n"
            "OLD      ZIP  IN C:DIR02 NOT FOUND ON DISK\n"
            "DIR01         ON DRIVE C NOT FOUND IN DIR\n"
            "DIR02         ON DRIVE C NOT FOUND IN DIR\n"
            "NEW      ARC  ON DRIVE D NOT FOUND IN DIR\n"
            "\n");
}

TEST(Run, ReportFileWithoutFindingsIsOneBlock) {
  for (CatalogueKind kind : kBoth) {
    test::FakeDisk disk;
    Result result = run(kind, disk, "\nF\n\n\n\n");
    EXPECT_EQ(result.status, 0);
    std::string report = disk.contents('C', "BBS.ERR").value_or("");
    // Even a report with no lines fills a block of 128 bytes, and its end mark is then the very
    // first byte.
    ASSERT_EQ(report.size(), 128u);
    EXPECT_EQ(report[0], '\x1a');
  }
}

TEST(Run, PrinterGetsLinesWithCarriageReturns) {
  test::FakeDisk disk;
  typical_board(disk);
  host::FakePrinter printer;
  // Only D is searched, so MODEM.DOC on C is not in the catalogue. Both listings then report it as
  // not found, where a search of C and D would give one duplicate.
  Result result = run(CatalogueKind::Memory, disk, printer, "D\nP\nC\n\n\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(printer.sent_text(),
            "MODEM    DOC  IN C:DIR01 NOT FOUND ON DISK\r\n"
            "MODEM    DOC  IN C:DIR02 NOT FOUND ON DISK\r\n"
            "OLD      ZIP  IN C:DIR02 NOT FOUND ON DISK\r\n"
            "NEW      ARC  ON DRIVE D NOT FOUND IN DIR\r\n");
  EXPECT_EQ(printer.initialise_count(), 1);
  EXPECT_EQ(printer.finish_count(), 1);
}

TEST(Run, PrinterFailuresEndTheRun) {
  struct Case {
    host::PrinterStatus status;
    std::string error_line;
  } cases[] = {
      {{.timeout = true}, "ERROR  24  IN LINE  820 "},
      {{.io_error = true}, "ERROR  25  IN LINE  820 "},
      {{.io_error = true, .out_of_paper = true}, "ERROR  27  IN LINE  820 "},
  };
  // The error code depends on the flags together: an I/O error alone gives 25, but with paper out
  // as well it gives 27. In each case the run also has to remove its work file.
  for (const Case& c : cases) {
    test::FakeDisk disk;
    typical_board(disk);
    host::FakePrinter printer;
    // The fake records a byte even when it answers with a failure, so the third byte, the D of
    // MODEM, is part of the sent text.
    printer.answer(3, c.status);
    Result result = run(CatalogueKind::WorkFile, disk, printer, "D\nP\nC\n\n\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(has_line(result.transcript, c.error_line)) << result.transcript;
    EXPECT_EQ(printer.sent_text(), "MOD");  // bytes before the failure stay sent
    EXPECT_FALSE(disk.contents('C', "BBS.TMP").has_value());
  }
  // Out of paper alone is no failure.
  test::FakeDisk disk;
  typical_board(disk);
  host::FakePrinter printer;
  // Every byte reports paper out here, and the run must still end with status 0.
  printer.answer_from(1, {.out_of_paper = true});
  EXPECT_EQ(run(CatalogueKind::Memory, disk, printer, "D\nP\nC\n\n\n").status, 0);
}

TEST(Run, NoPrinterIsDeviceUnavailable) {
  test::FakeDisk disk;
  host::FakePrinter printer(host::FakePrinter::Presence::Absent);
  // The absence is met as soon as P is chosen, at step 490, so the two answers are enough and not
  // one byte is sent.
  Result result = run(CatalogueKind::Memory, disk, printer, "\nP\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(has_line(result.transcript, "ERROR  68  IN LINE  490 "));
  EXPECT_TRUE(printer.sent().empty());
}

TEST(Run, FailureInsideTheHandlerIsTheFailureStop) {
  test::FakeDisk disk;
  typical_board(disk);
  disk.fail(HostOp::Delete, 1, EIO);
  Result result = run(CatalogueKind::WorkFile, disk, "C\nF\nC\nCD\n\n");
  EXPECT_EQ(result.status, 1);
  const std::string end =
      "ERROR  52  IN LINE  1170 \n"
      "\n"
      "Disk Media Error in line 930\n"
      "\n";
  // Fatal, because with a shorter transcript the subtraction below would wrap round and substr
  // would throw.
  ASSERT_GE(result.transcript.size(), end.size());
  EXPECT_EQ(result.transcript.substr(result.transcript.size() - end.size()), end);
  // All channels were closed before the delete: the report is complete.
  EXPECT_EQ(report_of(disk),
            "MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02\r\n"
            "OLD      ZIP  IN C:DIR02 NOT FOUND ON DISK\r\n");
}

TEST(Run, FailuresAreReportedWithTheirSteps) {
  struct Case {
    const char* what;
    HostOp operation;
    int nth;
    int error_number;
    std::string error_line;
  } cases[] = {
      {"work file cannot be made", HostOp::Make, 1, ENOSPC, "ERROR  67  IN LINE  25 "},
      {"medium fails storing an entry", HostOp::Write, 1, EIO, "ERROR  72  IN LINE  230 "},
      {"disk full storing an entry", HostOp::Write, 2, ENOSPC, "ERROR  61  IN LINE  230 "},
      {"read fails in the sort", HostOp::Read, 4, EIO, "ERROR  72  IN LINE  328 "},
  };
  // The fault hits the nth call of its kind counted over the whole run, so the numbers depend on
  // how many disk calls come before. A change in how the work file is buffered or sorted can move
  // a fault to another step. The same ENOSPC gives 67 when the file is made but 61 when a record
  // is written.
  for (const Case& c : cases) {
    test::FakeDisk disk;
    typical_board(disk);
    disk.fail(c.operation, c.nth, c.error_number);
    Result result = run(CatalogueKind::WorkFile, disk, "CD\nF\nC\n\n\n");
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_TRUE(has_line(result.transcript, c.error_line)) << c.what << "\n" << result.transcript;
    EXPECT_FALSE(disk.contents('C', "BBS.TMP").has_value()) << c.what;
  }
}

// The work file's records may reach the disk after they are stored, but a
// full disk is still met at a store, before the next drive's search can fail.
TEST(Run, AFullDiskIsMetBeforeTheNextDriveIsSearched) {
  test::FakeDisk disk;
  // Twenty files and the work file itself make 21 records of 13 bytes, 273 in all, against a
  // capacity of 128. If the full disk were noticed only after the search of C, the drive D that is
  // not ready would end the run first, with error 71 in place of 61.
  for (int n = 0; n < 20; ++n) disk.put('C', "F" + std::to_string(n) + ".TXT", "");
  disk.add_drive('D');
  disk.make_not_ready('D');
  disk.set_capacity('C', 128);  // 21 records do not fit
  Result result = run(CatalogueKind::WorkFile, disk, "CD\nF\nC\n\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(has_line(result.transcript, "ERROR  61  IN LINE  230 ")) << result.transcript;
  EXPECT_FALSE(disk.contents('C', "BBS.TMP").has_value());
}

TEST(Run, FileNotFoundOutsideTheListingOpenIsAnError) {
  // Only 53 at the listing's open is "CAN'T OPEN"; anywhere else it ends the
  // run like every other code.
  test::FakeDisk disk;
  // An earlier work file, one record long, is there to be opened for update.
  disk.put('C', "BBS.TMP", std::string(13, 'x'));
  disk.fail(HostOp::Update, 1, ENOENT);  // the work file goes as it is opened
  Result result = run(CatalogueKind::WorkFile, disk, "C\nF\nC\n\n\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(has_line(result.transcript, "ERROR  53  IN LINE  25 ")) << result.transcript;
  EXPECT_EQ(result.transcript.find("CAN'T OPEN"), std::string::npos) << result.transcript;
}

TEST(Run, ListingTaggedMinusOneStillCountsAsNamed) {
  // "DIR-1" is a download listing whose tag reads as -1: what it names is
  // listed, so only the listing file itself is not found in a listing.
  for (CatalogueKind kind : kBoth) {
    test::FakeDisk disk;
    disk.put('C', "ONLY.TXT", "x");
    disk.put('C', "DIR-1", "DIR-1\r\nONLY.TXT    1 named here alone\r\n\x1a");
    Result result = run(kind, disk, "C\nF\nC\n\n\n");
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(has_line(result.transcript, "CHECKING C:DIR-1")) << result.transcript;
    std::string expected = "DIR-1         ON DRIVE C NOT FOUND IN DIR\r\n";
    // The work file is itself a file on C and is in the catalogue, so this kind of run has one
    // finding more. It comes first because BBS sorts before DIR-1.
    if (kind == CatalogueKind::WorkFile)
      expected = "BBS      TMP  ON DRIVE C NOT FOUND IN DIR\r\n" + expected;
    EXPECT_EQ(report_of(disk), expected);
  }
}

TEST(Run, MissingDriveDirectoryIsNotReady) {
  test::FakeDisk disk;
  disk.add_drive('D');
  disk.make_not_ready('D');
  // The run ends during the search, so no answer after the drives is needed.
  Result result = run(CatalogueKind::Memory, disk, "D\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(has_line(result.transcript, "ERROR  71  IN LINE  110 "));
}

TEST(Run, KeysOtherThanTheChoiceAreIgnored) {
  test::FakeDisk disk;
  // The length is given because the text holds a NUL, at which a plain C string would end. The
  // first newline answers the drive prompt; x, the NUL with its semicolon and \x03 are then passed
  // over until f is taken as F. At a prompt for a whole line, \x03 would instead break off the
  // run.
  Result result = run(CatalogueKind::Memory, disk, std::string("\nx\n\0;\n\x03\nf\n\n\n\n", 13));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.transcript.find("(P/F/S) F\n"), std::string::npos);
  EXPECT_TRUE(disk.contents('C', "BBS.ERR").has_value());
}

TEST(Run, WorkFileKeepsTheSortedCatalogue) {
  test::FakeDisk disk;
  disk.put('C', "ZED.TXT", "x");
  disk.put('C', "ALPHA", "x");
  // Longer than the three new records, so that it shows what becomes of the old bytes behind them.
  disk.put('C', "BBS.TMP", std::string(256, '\x01'));  // an earlier run's records
  Result result = run(CatalogueKind::WorkFile, disk, "C\nF\n\n\n\n");
  EXPECT_EQ(result.status, 0);
  std::string work = disk.contents('C', "BBS.TMP").value();
  EXPECT_EQ(work.size(), 256u);
  // A record has 13 bytes: the name padded to nine, the extension in three, then the drive letter.
  // Three records fill 39 bytes, sorted by name although ZED.TXT was put on the disk first. The
  // size stays at 256, as the file is overwritten from the start and not cut.
  EXPECT_EQ(work.substr(0, 39),
            "ALPHA       C"
            "BBS      TMPC"
            "ZED      TXTC");
  EXPECT_EQ(work[39], '\x01');  // records past N stay as they were
}

// Writes down what a run tells its listeners, one line an event.
class RunRecorder : public RunListener {
 public:
  void listing_begun(const TextValue& name) override { heard.push_back("begun " + name); }
  void naming_line() override { ++naming_lines; }
  void listing_ended(ListingResult result, ListingLineEnds line_ends) override {
    heard.push_back(std::string(result == ListingResult::Checked ? "checked" : "can't open") +
                    (line_ends == ListingLineEnds::LoneLineFeed ? ", lone LFs" : ""));
  }
  // Puts the structured fields next to the printed line, so that a test can check that the two
  // agree. An empty earlier or drive shows as nothing after its label.
  void finding(const Finding& f, const TextValue& line) override {
    heard.push_back("finding " + line + " | line " + std::to_string(f.line) + " earlier " +
                    f.earlier + " drive " + f.drive);
  }
  void answered(Answer, const TextValue& reply) override { progress.push_back(reply); }
  void scanned(int count, const ScannedDrives&) override {
    progress.push_back(std::to_string(count));
  }
  void ended(const ProgramEnd& end, int exit_status) override {
    how = end.how;
    code = end.code;
    step = end.step;
    status = exit_status;
  }

  // Listing and finding events share this one list, which keeps their order against each other.
  // Answers and the file count go to progress, so their order against these events is not
  // recorded.
  std::vector<std::string> heard;
  std::vector<std::string> progress;
  int naming_lines = 0;
  RunEnd how = RunEnd::Normal;
  ErrorCode code = 0;
  StepNumber step = 0;
  // No run ends with -1, so a test that finds it knows that ended() was never called.
  int status = -1;
};

TEST(Run, ListenersHearTheListingsFindingsAndAnswers) {
  test::FakeDisk disk;
  typical_board(disk);
  // MODEM.DOC stands on the third line, which is the number its finding must carry. The search of
  // C and D was told of this file too, so the upload listing is itself in the catalogue.
  disk.put('D', "DIR99", "uploads\r\n* new\r\nMODEM.DOC\r\n\x1a");
  RunRecorder recorder;
  Result result = run(CatalogueKind::Memory, disk, "CD\nF\nC\nD\nC\n", {}, {&recorder});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(recorder.heard,
            (std::vector<std::string>{
                "begun C:DIR01",
                "checked",
                "begun C:DIR02",
                "finding MODEM    DOC  DUPLICATED IN DIR 1 AND DIR02 | line 2 earlier C:DIR01 "
                "drive C",
                "finding OLD      ZIP  IN C:DIR02 NOT FOUND ON DISK | line 3 earlier  drive ",
                "checked",
                "begun D:DIR99",
                "finding MODEM    DOC  DUPLICATED IN DIR 2 AND DIR99 | line 3 earlier C:DIR02 "
                "drive C",
                "checked",
                "begun C:BBSYSTEM",
                "can't open",
                "finding DIR01         ON DRIVE C NOT FOUND IN DIR | line 0 earlier  drive C",
                "finding DIR02         ON DRIVE C NOT FOUND IN DIR | line 0 earlier  drive C",
                "finding DIR99         ON DRIVE D NOT FOUND IN DIR | line 0 earlier  drive D",
                "finding NEW      ARC  ON DRIVE D NOT FOUND IN DIR | line 0 earlier  drive D",
            }));
  // One line in DIR01, two in DIR02 and one in DIR99; headings and the "* new" line do not count.
  EXPECT_EQ(recorder.naming_lines, 4);
  // The 5 is the number of files found, three on C and two on D, and is heard between the drives
  // and the output choice.
  EXPECT_EQ(recorder.progress, (std::vector<std::string>{"CD", "5", "F", "C", "D", "C"}));
  EXPECT_EQ(recorder.how, RunEnd::Normal);
  EXPECT_EQ(recorder.status, 0);
}

TEST(Run, ListenersHearHowTheRunEnded) {
  // Code and step are set only by the two error ends and stay 0 otherwise. The exit status alone
  // does not tell the ends apart: a break gives 0 like a normal end, and a failure stop gives 1
  // like an error line.
  struct Case {
    const char* what;
    CatalogueKind kind;
    std::string answers;
    RunEnd how;
    int status;
    ErrorCode code;
    StepNumber step;
  } cases[] = {
      {"normal end", CatalogueKind::Memory, "C\nF\nC\n\n\n", RunEnd::Normal, 0, 0, 0},
      {"answers run out", CatalogueKind::Memory, "C\nF\n", RunEnd::AnswersRanOut, 4, 0, 0},
      {"break at a prompt", CatalogueKind::Memory, "C\nF\n\x03\n", RunEnd::Break, 0, 0, 0},
      {"error line", CatalogueKind::Memory, "C\nF\nC\nCD\n\n", RunEnd::Error, 1, kBadFileNumber,
       1170},
      {"failure stop", CatalogueKind::WorkFile, "C\nF\nC\nCD\n\n", RunEnd::FailureStop, 1,
       kDiskMediaError, 930},
  };
  for (const Case& c : cases) {
    test::FakeDisk disk;
    typical_board(disk);
    // The last two cases give the same answers; the work file and this failing delete turn the
    // error line into a failure stop.
    if (c.how == RunEnd::FailureStop) disk.fail(HostOp::Delete, 1, EIO);
    RunRecorder recorder;
    Result result = run(c.kind, disk, c.answers, {}, {&recorder});
    EXPECT_EQ(result.status, c.status) << c.what;
    EXPECT_EQ(recorder.status, c.status) << c.what;
    EXPECT_EQ(recorder.how, c.how) << c.what;
    EXPECT_EQ(recorder.code, c.code) << c.what;
    EXPECT_EQ(recorder.step, c.step) << c.what;
  }
}

// A file that cannot be read ends the run at the content step that met it;
// the report keeps the lines before it.
TEST(Run, DiskFaultsOfTheContentChecks) {
  // The number of files of equal size decides which check reads them. A single file only has its
  // size taken, two are compared byte by byte, and three are hashed first, so each case meets its
  // fault at a different step.
  struct Case {
    const char* what;
    std::vector<std::string> files;  // on D, each of the same size
    host::HostOp operation;
    std::string error_line;
  } cases[] = {
      {"the size of a file", {"A.ZIP"}, HostOp::Open, "ERROR  72  IN LINE  1410 "},
      {"a hash", {"A.ZIP", "B.ZIP", "C.ZIP"}, HostOp::Read, "ERROR  72  IN LINE  1420 "},
      {"a byte compare", {"A.ZIP", "B.ZIP"}, HostOp::Read, "ERROR  72  IN LINE  1430 "},
  };
  for (const Case& c : cases) {
    test::FakeDisk disk;
    disk.add_drive('D');
    for (const std::string& name : c.files) disk.put('D', name, "same");
    // No listing is opened or read, so the first such call is the check's.
    disk.fail(c.operation, 1, EIO);
    host::FakePrinter printer;
    // The empty answers after F leave out every listing, so no listing can use up the fault.
    Result result = run(CatalogueKind::Memory, disk, printer, "D\nF\n\n\n\n",
                        {.content = {.same_content = true, .empty = true}});
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_TRUE(has_line(result.transcript, "COMPARING CONTENTS")) << c.what;
    EXPECT_TRUE(has_line(result.transcript, c.error_line)) << c.what << "\n" << result.transcript;
    // Only the start of the report is compared, since the cases with more files have further
    // lines. The line must be there although the content check that follows it failed.
    EXPECT_EQ(report_of(disk).rfind("A        ZIP  ON DRIVE D NOT FOUND IN DIR\r\n", 0), 0u)
        << c.what;
  }
}

}  // namespace
}  // namespace dl
