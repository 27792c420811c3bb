#include "main/program.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "audit/findings.h"
#include "base/failure.h"
#include "catalogue/disk_catalogue.h"
#include "catalogue/memory_catalogue.h"
#include "host/console/console_factory.h"
#include "host/disk/drive_lock.h"
#include "host/disk/drive_table.h"
#include "host/disk/output_target.h"
#include "host/memory_reserve.h"
#include "host/printer/deadline_write.h"
#include "host/printer/printer.h"
#include "host/printer/printer_target.h"
#include "host/printer/printer_timeout.h"
#include "host/signals/fatal_signals.h"
#include "main/command_line.h"
#include "main/json_report.h"
#include "main/run.h"
#include "main/run_listener.h"
#include "scan/find_file.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/failure_trap.h"
#include "services/report_channel.h"

namespace dl {

int run_program(CatalogueKind kind, host::Disk& disk, host::Printer& printer, Console& console,
                const RunOptions& options) {
  bool printer_present = printer.present();
  if (printer_present) printer.initialise();

  // All that the run keeps is made before the console is touched: until the
  // trap is armed, a refusal has no step to be reported at.
  Channels channels(disk, printer_present, &console);
  FailureTrap trap(console);
  ReportChannel report(channels, console, printer);
  Findings findings(report);
  for (RunListener* listener : options.listeners) findings.add_listener(*listener);
  FileSearch search(disk);
  MemoryCatalogue memory_store;
  DiskCatalogue disk_store(channels);
  CatalogueStore& store = kind == CatalogueKind::WorkFile
                              ? static_cast<CatalogueStore&>(disk_store)
                              : static_cast<CatalogueStore&>(memory_store);
  Run run{.console = console,
          .channels = channels,
          .trap = trap,
          .report = report,
          .findings = findings,
          .search = search,
          .store = store,
          .work_file = kind == CatalogueKind::WorkFile ? &disk_store : nullptr,
          .disk = disk,
          .options = options,
          .tags = TagTable(store.capacity())};
  console.prepare();

  ProgramEnd end{.status = kExitNormal};
  try {
    run_main_sequence(run);
  } catch (const ProgramEnd& thrown) {
    end = thrown;
  }
  int status = end.status;
  if (options.strict && end.how == RunEnd::Normal && run.listings_missing > 0) {
    status = kExitStrict;
  }
  // Program end: every channel closed, the most recently opened first. A
  // failure here has nobody left to report it to.
  try {
    channels.close_all();
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
  report.release_printer();
  console.restore();
  for (RunListener* listener : options.listeners) listener->ended(end, status);
  return status;
}

namespace {

// Before the trap is armed a refusal has no step: the program says so in one
// line on standard error, made without allocating.
int report_out_of_memory(const char* program) {
  std::fputs(program, stderr);
  std::fputs(": out of memory\n", stderr);
  return kExitFailure;
}

int run_on_host(int argc, char** argv, CatalogueKind kind, const std::string& program) {
  CommandLine options;
  if (std::optional<std::string> message = parse_command_line(argc, argv, options)) {
    std::cerr << program << ": " << *message << "\n";
    return kExitUsage;
  }
  if (options.help || options.version) {
    std::cout << (options.help ? usage_text(program) : program + " " + DLAUDIT_VERSION + "\n");
    std::cout.flush();
    // A text that did not reach its reader (a full disk, a closed pipe) is not
    // a success.
    if (!std::cout) {
      std::cerr << program << ": cannot write to standard output\n";
      return kExitFailure;
    }
    return kExitNormal;
  }
  // A reader of the transcript or a spooler that goes away is an error of that
  // one write, not the end of the run: the report is still made and closed.
  host::ignore_broken_pipe_signal();
  host::catch_fatal_signals();
  host::DriveMap& drives = options.drives;
  if (!drives.has('C')) drives.set('C', ".");  // the working directory, unless mapped
  // What the run writes for its own ends is never a file of the board, an
  // image behind a drive, the program or its own streams.
  std::optional<host::PrinterTarget> printer_path =
      options.printer ? host::parse_printer_target(*options.printer) : std::nullopt;
  if (printer_path && printer_path->kind == host::PrinterTarget::Kind::Path) {
    if (std::optional<std::string> refusal =
            host::output_target_refusal(printer_path->text, host::OutputUse::Printer, drives)) {
      std::cerr << program << ": --printer " << printer_path->text << ": " << *refusal << "\n";
      return kExitUsage;
    }
  }
  if (options.json) {
    if (std::optional<std::string> refusal =
            host::output_target_refusal(*options.json, host::OutputUse::Document, drives)) {
      std::cerr << program << ": --json " << *options.json << ": " << *refusal << "\n";
      return kExitUsage;
    }
  }
  // Two runs on one drive C would write one BBS.TMP and one BBS.ERR.
  host::DriveLock drive_lock(drives.directory('C'));
  if (drive_lock.state() == host::DriveLock::State::InUse) {
    std::cerr << program << ": drive C: (" << drive_lock.where()
              << ") is in use by another run of dlaudit or dlauditm\n";
    return kExitLocked;
  }
  host::DriveTable disk(drives, 'C');
  std::unique_ptr<host::Printer> printer =
      host::make_printer(options.printer, host::printer_timeout_from_environment());
  RunOptions run_options{.fold_case = options.fold_case,
                         .unseen = options.unseen,
                         .strict = options.strict,
                         .content = options.content};
  std::unique_ptr<JsonReport> json;
  if (options.json) {
    std::string error;
    json = JsonReport::create(*options.json,
                              {.program = program,
                               .version = DLAUDIT_VERSION,
                               .drives = drives,
                               .locked = drive_lock.state() == host::DriveLock::State::Held,
                               .options = run_options},
                              disk, error);
    if (!json) {
      std::cerr << program << ": --json " << *options.json << ": " << error << "\n";
      return kExitUsage;
    }
    run_options.listeners.push_back(json.get());
  }
  // A run killed by a signal leaves its document too, with the end "signal".
  int json_cleanup = -1;
  if (json) {
    json_cleanup = host::add_fatal_cleanup(
        [](int signal_number, void* report) {
          static_cast<JsonReport*>(report)->write_at_signal(signal_number);
        },
        json.get());
  }
  // Said once the run is sure to go ahead, so a refused option stays one line.
  if (drive_lock.state() == host::DriveLock::State::NotLocked) {
    std::cerr << program << ": drive C: (" << drive_lock.where()
              << ") cannot be locked: " << drive_lock.reason()
              << "; another run on it at the same time is not kept out\n";
  }
  int status = kExitFailure;
  try {
    std::unique_ptr<host::ConsoleDevice> device = host::open_console_device();
    Console console(*device);
    status = run_program(kind, disk, *printer, console, run_options);
  } catch (const std::bad_alloc&) {
    // The console is restored by now; the document is not written.
    host::remove_fatal_cleanup(json_cleanup);
    throw;
  }
  // The document names this status; no later signal may leave another.
  if (json && json->failure().empty()) host::exit_at_fatal_signal(status);
  host::remove_fatal_cleanup(json_cleanup);
  if (json && !json->failure().empty()) {
    // A cron job that reads the document must not take an old one for this run's.
    std::cerr << program << ": --json " << json->path() << ": " << json->failure() << "\n";
    if (status == kExitNormal || status == kExitStrict) status = kExitFailure;
  }
  return status;
}

}  // namespace

int program_main(int argc, char** argv, CatalogueKind kind) {
  const char* program = kind == CatalogueKind::WorkFile ? "dlaudit" : "dlauditm";
  if (!host::hold_memory_reserve()) return report_out_of_memory(program);
  try {
    return run_on_host(argc, argv, kind, program);
  } catch (const std::bad_alloc&) {
    return report_out_of_memory(program);
  }
}

}  // namespace dl
