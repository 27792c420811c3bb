#include "main/program.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "audit/archive_description.h"
#include "audit/archive_library.h"
#include "audit/area_scan.h"
#include "audit/areas_file.h"
#include "audit/description_source.h"
#include "audit/findings.h"
#include "audit/run_events.h"
#include "base/failure.h"
#include "catalogue/disk_catalogue.h"
#include "catalogue/memory_catalogue.h"
#include "host/console/console_factory.h"
#include "host/disk/drive_lock.h"
#include "host/disk/drive_table.h"
#include "host/disk/listed_directories.h"
#include "host/disk/named_file.h"
#include "host/disk/output_target.h"
#include "host/memory_reserve.h"
#include "host/printer/deadline_write.h"
#include "host/printer/printer.h"
#include "host/printer/printer_target.h"
#include "host/printer/printer_timeout.h"
#include "host/signals/fatal_signals.h"
#include "main/command_line.h"
#include "main/fix_plan_report.h"
#include "main/json_report.h"
#include "main/run.h"
#include "scan/find_file.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/failure_trap.h"
#include "services/report_channel.h"

namespace dl {

int run_program(CatalogueKind kind, host::Disk& disk, host::Printer& printer, Console& console,
                const RunOptions& options, const std::vector<RunListener*>& listeners) {
  bool printer_present = printer.present();
  if (printer_present) printer.initialise();

  // All that the run keeps is made before the console is touched: until the
  // trap is armed, a refusal has no step to be reported at.
  Channels channels(disk, printer_present, &console);
  FailureTrap trap(console);
  ReportChannel report(channels, console, printer);
  RunEvents events;
  for (RunListener* listener : listeners) events.add(*listener);
  Findings findings(report, events);
  FileSearch search(disk);
  // Only the program's own store: the memory store's 1,500 places are pages
  // that dlaudit would fill for nothing.
  std::optional<MemoryCatalogue> memory_store;
  std::optional<DiskCatalogue> disk_store;
  if (kind == CatalogueKind::WorkFile) {
    disk_store.emplace(channels);
  } else {
    memory_store.emplace();
  }
  CatalogueStore& store = disk_store ? static_cast<CatalogueStore&>(*disk_store)
                                     : static_cast<CatalogueStore&>(*memory_store);
  Run run{.console = console,
          .channels = channels,
          .trap = trap,
          .report = report,
          .events = events,
          .findings = findings,
          .search = search,
          .store = store,
          .work_file = disk_store ? &*disk_store : nullptr,
          .disk = disk,
          .options = options,
          .tags = TagTable(store.capacity()),
          .scanned = ScannedDrives(options.unseen ? host::HiddenEntries::Gathered
                                                  : host::HiddenEntries::Left)};
  console.prepare();

  ProgramEnd end{.status = kExitNormal};
  try {
    run_main_sequence(run);
  } catch (const ProgramEnd& thrown) {
    end = thrown;
  }
  int status = end.status;
  if (options.strict && end.how == RunEnd::Normal &&
      (run.listings_missing > 0 || run.listings_with_lone_line_feeds > 0)) {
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
  events.ended(end, status);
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

// One line on standard error, after the program's name.
void complain(const std::string& program, const std::string& message) {
  std::cerr << program << ": " << message << "\n";
}

// A command line the program will not run with: one line, and status 2.
int usage_error(const std::string& program, const std::string& message) {
  complain(program, message);
  return kExitUsage;
}

// --help or --version on standard output.
int show_text(const CommandLine& options, const std::string& program) {
  std::cout << (options.help ? usage_text(program) : program + " " + DLAUDIT_VERSION + "\n");
  std::cout.flush();
  // A text that did not reach its reader (a full disk, a closed pipe) is not
  // a success.
  if (!std::cout) {
    complain(program, "cannot write to standard output");
    return kExitFailure;
  }
  return kExitNormal;
}

// What the run writes for its own ends is never a file of the board, an image
// behind a drive, the program or its own streams: why a target is refused,
// after its option, or none. The drive directories read for it are kept in
// `listed` for the scan.
std::optional<std::string> refused_target(const CommandLine& options, const host::AreaPlaces& areas,
                                          host::ListedDirectories& listed) {
  std::optional<host::PrinterTarget> printer =
      options.printer ? host::parse_printer_target(*options.printer) : std::nullopt;
  if (printer && printer->kind == host::PrinterTarget::Kind::Path) {
    if (std::optional<std::string> refusal = host::output_target_refusal(
            printer->text, host::OutputUse::Printer, options.drives, areas, &listed)) {
      return "--printer " + printer->text + ": " + *refusal;
    }
  }
  if (options.json) {
    if (std::optional<std::string> refusal = host::output_target_refusal(
            *options.json, host::OutputUse::Document, options.drives, areas, &listed)) {
      return "--json " + *options.json + ": " + *refusal;
    }
  }
  if (options.fix_plan) {
    const std::string& plan = *options.fix_plan;
    if (std::optional<std::string> refusal = host::output_target_refusal(
            plan, host::OutputUse::Document, options.drives, areas, &listed)) {
      return "--fix-plan " + plan + ": " + *refusal;
    }
    if (options.json && host::same_document_target(plan, *options.json)) {
      return "--fix-plan " + plan + ": is the same file as --json";
    }
  }
  return std::nullopt;
}

RunOptions run_options_of(const CommandLine& options, const AreasFile* areas) {
  return {.fold_case = options.fold_case,
          .unseen = options.unseen,
          .strict = options.strict,
          .unix_lines = options.unix_lines,
          .content = options.content,
          .archives = options.archives,
          .areas = areas,
          .global_names = options.global_names};
}

// The areas file of --areas, read and understood before anything is touched;
// a message after the option when it cannot be.
std::optional<std::string> read_areas(const CommandLine& options, AreasFile& areas) {
  const std::string& path = *options.areas;
  std::string error;
  std::optional<std::string> text = host::read_named_file(path, error);
  if (!text) return "--areas " + path + ": " + error;
  if (std::optional<std::string> message = parse_areas_file(*text, path, options.drives, areas)) {
    return "--areas " + path + ": " + *message;
  }
  return std::nullopt;
}

// The document of --json, begun before the run; none when it cannot be, with
// the reason in `error`.
std::unique_ptr<JsonReport> begin_document(const CommandLine& options, const AreasFile* areas,
                                           const std::string& program,
                                           const host::DriveLock& drive_lock, std::string& error) {
  return JsonReport::create(*options.json,
                            {.program = program,
                             .version = DLAUDIT_VERSION,
                             .drives = options.drives,
                             .locked = drive_lock.state() == host::DriveLock::State::Held,
                             .options = run_options_of(options, areas)},
                            error);
}

// The run on the host the options name: the drives, drive C locked, the
// printer, the document; the console last.
int run_on_host(CommandLine& options, const AreasFile* areas, CatalogueKind kind,
                const std::string& program, host::ListedDirectories& listed) {
  // Two runs on one drive C would write one BBS.TMP and one BBS.ERR.
  host::DriveLock drive_lock(options.drives.directory('C'));
  if (drive_lock.state() == host::DriveLock::State::InUse) {
    complain(program, "drive C: (" + drive_lock.where() +
                          ") is in use by another run of dlaudit or dlauditm");
    return kExitLocked;
  }
  host::DriveTable disk(options.drives, 'C', &listed);
  std::unique_ptr<host::Printer> printer =
      host::make_printer(options.printer, host::printer_timeout_from_environment());
  std::unique_ptr<JsonReport> json;
  std::vector<RunListener*> listeners;
  if (options.json) {
    std::string error;
    json = begin_document(options, areas, program, drive_lock, error);
    if (!json) return usage_error(program, "--json " + *options.json + ": " + error);
    listeners.push_back(json.get());
  }
  // The line the plan adds for an archive carries its FILE_ID.DIZ's first line.
  ArchiveDescriptions descriptions(disk);
  std::unique_ptr<FixPlanReport> plan;
  if (options.fix_plan) {
    std::string error;
    plan = FixPlanReport::create(
        *options.fix_plan,
        {.lone_line_feed = options.unix_lines ? LoneLineFeed::EndsLine : LoneLineFeed::InLine,
         .fold_case = options.fold_case},
        disk, options.drives, descriptions, error);
    if (!plan) return usage_error(program, "--fix-plan " + *options.fix_plan + ": " + error);
    listeners.push_back(plan.get());
  }
  // Said once the run is sure to go ahead, so a refused option stays one line.
  if (drive_lock.state() == host::DriveLock::State::NotLocked) {
    complain(program, "drive C: (" + drive_lock.where() +
                          ") cannot be locked: " + drive_lock.reason() +
                          "; another run on it at the same time is not kept out");
  }
  int status = kExitFailure;
  {
    // A run killed by a signal leaves its document too, with the end "signal".
    std::optional<JsonAtSignal> at_signal;
    if (json) at_signal.emplace(*json);
    std::optional<FixPlanAtSignal> plan_at_signal;
    if (plan) plan_at_signal.emplace(*plan);
    std::unique_ptr<host::ConsoleDevice> device = host::open_console_device();
    Console console(*device);
    status = run_program(kind, disk, *printer, console, run_options_of(options, areas), listeners);
    // The document names this status; no later signal may leave another.
    if (json && json->failure().empty()) host::exit_at_fatal_signal(status);
  }
  if (json && !json->failure().empty()) {
    // A cron job that reads the document must not take an old one for this run's.
    complain(program, "--json " + json->path() + ": " + json->failure());
    if (status == kExitNormal || status == kExitStrict) status = kExitFailure;
  }
  if (plan) {
    for (const std::string& note : plan->notes())
      complain(program, "--fix-plan " + plan->path() + ": " + note);
    if (!plan->failure().empty()) {
      complain(program, "--fix-plan " + plan->path() + ": " + plan->failure());
      if (status == kExitNormal || status == kExitStrict) status = kExitFailure;
    }
  }
  return status;
}

int run_command_line(int argc, char** argv, CatalogueKind kind, const std::string& program) {
  CommandLine options;
  if (std::optional<std::string> message = parse_command_line(argc, argv, options)) {
    return usage_error(program, *message);
  }
  if (options.help || options.version) return show_text(options, program);
  // A reader of the transcript or a spooler that goes away is an error of that
  // one write, not the end of the run: the report is still made and closed.
  host::ignore_broken_pipe_signal();
  host::catch_fatal_signals();
  if (!options.drives.has('C'))
    options.drives.set('C', ".");  // the working directory, unless mapped
  AreasFile areas;
  host::AreaPlaces places;
  if (options.areas) {
    if (std::optional<std::string> message = read_areas(options, areas)) {
      return usage_error(program, *message);
    }
    // The areas' files are the board's too; looked for only when the run
    // has a target of its own to hold them to.
    if (options.json || options.printer || options.fix_plan) {
      try {
        host::DriveTable disk(options.drives, 'C');
        places = AreaScan(areas, disk, KeyCase::AsItIs).places();
      } catch (const Failure& failure) {
        // Before the run: no step to report it at.
        return usage_error(program, "--areas " + *options.areas + ": cannot look at the areas: " +
                                        message_text(failure.code));
      }
    }
  }
  host::ListedDirectories listed;
  if (std::optional<std::string> refusal = refused_target(options, places, listed)) {
    return usage_error(program, *refusal);
  }
  // --archives reads every archive, so a library it cannot load is known
  // before the run. --fix-plan reads an archive only for the description of
  // a file it adds, and loads the library then; without it the line goes in
  // without a description.
  std::string library_error;
  if (options.archives && !load_archive_library(library_error)) {
    return usage_error(program, "--archives: cannot load " + library_error);
  }
  return run_on_host(options, options.areas ? &areas : nullptr, kind, program, listed);
}

}  // namespace

int program_main(int argc, char** argv, CatalogueKind kind) {
  const char* program = kind == CatalogueKind::WorkFile ? "dlaudit" : "dlauditm";
  if (!host::hold_memory_reserve()) return report_out_of_memory(program);
  try {
    return run_command_line(argc, argv, kind, program);
  } catch (const std::bad_alloc&) {
    return report_out_of_memory(program);
  }
}

}  // namespace dl
