// Whole runs in-process in which the allocator refuses, one run for each of the
// run's allocations in turn. Every refusal ends the run with 7 "Out of memory"
// (14 where a text could not be made) at the step it stands in, the document's
// end saying so; one before the trap is armed leaves the run as std::bad_alloc
// with nothing shown, for the entry point to report. None is lost, none ends
// the run another way, none changes a run that completes.

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "audit/run_events.h"
#include "base/failure.h"
#include "main/json_report.h"
#include "main/program.h"
#include "services/console.h"
#include "support/fake_disk.h"
#include "support/fake_printer.h"
#include "support/refusing_allocator.h"
#include "support/string_console.h"
#include "support/temp_directory.h"

namespace dl {
namespace {

using test::Refusal;

// A board on which every part of the run has work: the scan and the sort, a
// missing name, a name listed twice and one in lower case, a missing system
// listing, the final pass, an empty file and two files of the same bytes.
void board(test::FakeDisk& disk) {
  disk.add_drive('D');
  disk.put('C', "MODEM.DOC", "terminal notes");
  disk.put('C', "EMPTY.TXT", "");
  disk.put('D', "NEW.ARC", "an archive");
  disk.put('D', "COPY.ARC", "an archive");
  disk.put('D', "OLDER.ZIP", "x");
  disk.put('C', "DIR01", "DIR01\r\nMODEM.DOC   4096 terminal notes\r\nnew.arc 1 new\r\n\x1a");
  disk.put('C', "DIR02", "DIR02\r\nMODEM.DOC   4096 again\r\nOLD.ZIP     12 old\r\n\x1a");
  disk.put('D', "DIR99", "uploads\r\n* a comment\r\nCOPY.ARC\r\n\x1a");
}

class EndRecorder : public RunListener {
 public:
  void ended(const ProgramEnd& ended_as, int) override { end = ended_as; }

  ProgramEnd end{.status = -1};
};

struct Outcome {
  bool escaped = false;  // std::bad_alloc out of run_program
  int status = -1;
  ProgramEnd end{.status = -1};
  std::string transcript;
  std::string report;
  std::string document;
  bool work_file_left = false;
  long allocations = 0;
};

struct Setting {
  const char* name;
  CatalogueKind kind;
  RunOptions options;
  bool json;
};

// One run on a fresh board; the allocator refuses as refuse_allocation()
// says, from the start of run_program to its end.
Outcome run_refusing(const Setting& setting, long allowed, Refusal refusal) {
  test::FakeDisk disk;
  board(disk);
  test::TempDirectory directory;
  Outcome outcome;
  test::StringConsole device("CD\nf\nC\nD\nC\n", &outcome.transcript);
  Console console(device);
  host::FakePrinter printer;
  EndRecorder recorder;
  std::vector<RunListener*> listeners{&recorder};
  std::unique_ptr<JsonReport> json;
  if (setting.json) {
    std::string error;
    json =
        JsonReport::create(directory / "audit.json", {.program = "dlaudit", .version = "1"}, error);
    listeners.push_back(json.get());
  }
  test::refuse_allocation(allowed, refusal);
  try {
    outcome.status = run_program(setting.kind, disk, printer, console, setting.options, listeners);
  } catch (const std::bad_alloc&) {
    outcome.escaped = true;
  }
  outcome.allocations = test::allow_allocations();
  outcome.end = recorder.end;
  outcome.report = disk.contents('C', "BBS.ERR").value_or("");
  outcome.work_file_left = disk.contents('C', "BBS.TMP").has_value();
  if (json) outcome.document = test::read_host_file(directory / "audit.json");
  return outcome;
}

std::vector<Setting> settings() {
  std::vector<Setting> all;
  for (CatalogueKind kind : {CatalogueKind::WorkFile, CatalogueKind::Memory}) {
    const char* program = kind == CatalogueKind::WorkFile ? "dlaudit" : "dlauditm";
    all.push_back({program, kind, {}, false});
    all.push_back({program, kind, {.fold_case = true, .unseen = true, .strict = true}, true});
    all.push_back({program, kind, {.content = {.same_content = true, .empty = true}}, true});
  }
  return all;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(OutOfMemory, EachRefusalEndsTheRunAtItsStep) {
  for (const Setting& setting : settings()) {
    Outcome full = run_refusing(setting, -1, Refusal::OnlyThat);
    ASSERT_EQ(full.end.how, RunEnd::Normal) << setting.name << "\n" << full.transcript;
    for (long allowed = 0; allowed < full.allocations; ++allowed) {
      Outcome got = run_refusing(setting, allowed, Refusal::OnlyThat);
      std::string where = std::string(setting.name) + (setting.json ? " --json" : "") +
                          ", allocation " + std::to_string(allowed) + ":\n" + got.transcript;
      if (got.escaped) {
        EXPECT_EQ(got.transcript, "") << where;
        continue;
      }
      if (got.end.how == RunEnd::Normal) {
        // The refusal was of something the run could do without: nothing of
        // the run may differ.
        EXPECT_EQ(got.status, full.status) << where;
        EXPECT_EQ(got.transcript, full.transcript) << where;
        EXPECT_EQ(got.report, full.report) << where;
        EXPECT_EQ(got.document, full.document) << where;
        continue;
      }
      EXPECT_EQ(got.status, kExitFailure) << where;
      EXPECT_TRUE(got.end.code == kOutOfMemory || got.end.code == kOutOfStringSpace) << where;
      std::string code = std::to_string(got.end.code);
      std::string step = std::to_string(got.end.step);
      if (got.end.how == RunEnd::FailureStop) {
        // Refused while the handler showed "CAN'T OPEN C:BBSYSTEM": a failure
        // inside the handler is the failure stop.
        EXPECT_EQ(got.end.step, 910) << where;
        EXPECT_TRUE(ends_with(got.transcript, " in line 910\n\n")) << where;
        continue;
      }
      ASSERT_EQ(got.end.how, RunEnd::Error) << where;
      EXPECT_NE(got.end.step, 0) << where;
      // The screen may break the line between its items (at 80 columns).
      std::string unbroken = got.transcript;
      std::erase(unbroken, '\n');
      EXPECT_TRUE(ends_with(unbroken, "ERROR  " + code + "  IN LINE  " + step + " ")) << where;
      EXPECT_TRUE(ends_with(got.transcript, " \n\n")) << where;
      // A work file that step 25 could not open is left as it was.
      EXPECT_TRUE(!got.work_file_left || got.end.step == 25) << where;
      if (setting.json) {
        EXPECT_TRUE(ends_with(got.document, "\"end\":{\"how\":\"error\",\"code\":" + code +
                                                ",\"step\":" + step + ",\"exit_status\":1}}\n"))
            << where << got.document;
      }
    }
  }
}

// With no memory left at all, not even for the ERROR line, a run still ends
// through program end: the ERROR line, the failure stop, or a line cut short.
TEST(OutOfMemory, NoMemoryLeftStillEndsTheRun) {
  for (const Setting& setting : settings()) {
    if (setting.json) continue;  // the document needs memory to be finished
    Outcome full = run_refusing(setting, -1, Refusal::OnlyThat);
    for (long allowed = 0; allowed < full.allocations; ++allowed) {
      Outcome got = run_refusing(setting, allowed, Refusal::ThatAndAllAfter);
      std::string where = std::string(setting.name) + ", from allocation " +
                          std::to_string(allowed) + ":\n" + got.transcript;
      if (got.escaped) {
        EXPECT_EQ(got.transcript, "") << where;
        continue;
      }
      EXPECT_EQ(got.status, kExitFailure) << where;
      EXPECT_TRUE(got.end.how == RunEnd::Error || got.end.how == RunEnd::FailureStop) << where;
    }
  }
}

}  // namespace
}  // namespace dl
