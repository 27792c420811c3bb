#include <cassert>
#include <chrono>
#include <new>
#include <thread>

#include "audit/archive_check.h"
#include "audit/area_audit.h"
#include "audit/area_scan.h"
#include "audit/finding.h"
#include "audit/findings.h"
#include "audit/listing_audit.h"
#include "audit/run_events.h"
#include "audit/unseen_report.h"
#include "base/failure.h"
#include "catalogue/catalogue_sort.h"
#include "catalogue/disk_catalogue.h"
#include "host/disk/area_directory.h"
#include "main/banner.h"
#include "main/run.h"
#include "scan/drive_scan.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/failure_trap.h"
#include "services/report_channel.h"

namespace dl {
namespace {

TextValue banner_line() {
  TextValue line = join(banner::kProgramName, " BY ");
  line = join(join(line, banner::kAuthor), "  DATA ");
  return join(join(join(line, banner::kDataNumber), "  VOICE "), banner::kVoiceNumber);
}

// Steps 400-440: polls until one of p, f, s (either case) is pressed; every
// other key, extended keys and the break's code 3 included, is ignored.
TextValue output_choice(Console& console) {
  for (;;) {
    TextValue key = at(400, [&] { return console.key_poll(); });
    if (key.empty()) {
      // The poll never waits; spare the processor between polls.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    if (key == "p") key = "P";  // steps 410-430
    if (key == "f") key = "F";
    if (key == "s") key = "S";
    if (key == "P" || key == "F" || key == "S") return key;  // step 440
  }
}

TextValue channel_name_for(const TextValue& choice) {  // steps 460-480
  if (choice == "P") return "LPT1:";
  if (choice == "F") return "BBS.ERR";
  return "SCRN:";
}

void final_pass(Run& run) {  // steps 660-680
  int count = run.count;
  // The run's listeners (the JSON document) hear each file with the
  // description from inside it, read as its finding is made (step 1550).
  const bool describe = run.options.archives && run.events.heard();
  CatalogueEntry entry;
  for (int position = 1; position <= count; ++position) {
    if (run.tags[position] != 0) continue;
    at(670, [&] {
      run.store.read_entry(position, entry);
      Finding finding{.kind = FindingKind::NotFoundInDir, .key = entry.key, .drive = entry.drive};
      if (describe) finding.description = description_of_entry(run.disk, entry);
      run.findings.record(finding);
    });
  }
}

// Steps 380-510, the same in both sequences: the one-key output choice, the
// report channel opened on it, the tags reset.
void choose_output(Run& run) {
  Console& console = run.console;
  at(380, [&] { console.line(); });
  at(390, [&] { console.text("OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) "); });
  run.choice = output_choice(console);
  at(450, [&] {
    console.line(run.choice);
    run.events.answered(Answer::OutputChoice, run.choice);
  });
  run.channel_name = channel_name_for(run.choice);
  at(490, [&] { run.report.open(run.channel_name); });

  run.tags.reset();  // step 500

  at(510, [&] { console.line(); });
}

void sequence(Run& run) {
  Console& console = run.console;
  if (run.work_file != nullptr) run.work_file->open();  // steps 25, 26

  at(30, [&] { console.line(); });
  at(40, [&] { console.line(banner_line()); });
  at(50, [&] { console.line(); });
  at(60, [&] {
    run.drive_list = console.prompted_input("ENTER ALL DRIVES TO SEARCH ");
    run.events.answered(Answer::DriveList, run.drive_list);
  });
  at(70, [&] { console.line("ONE MOMENT PLEASE"); });
  // What the options beyond the dialogue tell needs more of each drive than
  // its files.
  bool keep = run.options.unseen || run.events.drive_entries_read();
  scan_drives(run.drive_list, run.search, run.block, run.store, run.count, console,
              keep ? &run.scanned : nullptr, run.views);
  at(260, [&] { run.events.scanned(run.count, run.scanned); });

  at(270, [&] { console.line("SORTING"); });
  sort_catalogue(run.store, run.count);

  choose_output(run);  // steps 380-510

  at(520, [&] {
    run.download_drive = console.prompted_input("ENTER DRIVE WITH DOWNLOAD DIRECTORIES ");
    run.events.answered(Answer::DownloadDrive, run.download_drive);
  });
  at(530, [&] { console.line(); });
  at(540, [&] {
    run.upload_drive = console.prompted_input("ENTER DRIVE WITH UPLOAD DIRECTORY ");
    run.events.answered(Answer::UploadDrive, run.upload_drive);
  });
  at(550, [&] { console.line(); });
  at(560, [&] {
    run.system_drive = console.prompted_input("ENTER DRIVE WITH BBSYSTEM ");
    run.events.answered(Answer::SystemDrive, run.system_drive);
  });
  at(570, [&] { console.line(); });

  ListingAudit audit{run.channels, console,      run.trap,   run.store, run.count,
                     run.tags,     run.findings, run.search, run.block, run.listing_name};
  audit.fold_case = run.options.fold_case;
  if (run.options.unix_lines) audit.lone_line_feed = LoneLineFeed::EndsLine;
  at(580, [&] { run.pattern = join(join(run.download_drive, ":DIR??"), character_of_code(0)); });
  at(590, [&] { check_download_listings(audit, run.pattern, run.download_drive); });
  if (!run.upload_drive.empty()) {  // step 600
    at(610, [&] { run.listing_name = join(run.upload_drive, ":DIR99"); });
    at(620, [&] { check_one_listing(audit); });
  }
  if (!run.system_drive.empty()) {  // step 630
    at(640, [&] { run.listing_name = join(run.system_drive, ":BBSYSTEM"); });
    at(650, [&] { check_one_listing(audit); });
  }
  run.listings_with_lone_line_feeds = audit.listings_with_lone_line_feeds;

  final_pass(run);
  // What the options add after the final pass belongs to its last step.
  if (run.options.unseen) {
    at(680, [&] { report_unseen(run.drive_list, run.scanned, run.findings); });
  }
  if (run.options.content.any()) {  // steps 1400-1440
    check_contents(run.options.content, run.disk, run.store, run.count, run.findings, console);
  }
  if (run.options.archives) {  // steps 1500-1540
    check_archives(
        run.disk, run.store, run.count,
        run.options.content.any() ? UnreadableFiles::AlreadyReported : UnreadableFiles::Report,
        run.findings, console);
  }
  at(690, [&] {
    run.report.finish_printer();
    run.channels.close_all();
  });
  console.program_end({.status = kExitNormal, .how = RunEnd::Normal});  // step 700
}

// --areas: the run of the file areas (audit/area_scan.h, audit/area_audit.h).
// The dialogue keeps the banner and the output choice; no drive and no
// listing is asked for. The work file is made once the areas' names are
// known, since its records take the width of their keys; and there is no
// sort, since they are stored in order.
void areas_sequence(Run& run) {
  Console& console = run.console;
  const RunOptions& options = run.options;
  at(30, [&] { console.line(); });
  at(40, [&] { console.line(banner_line()); });
  at(50, [&] { console.line(); });
  at(70, [&] { console.line("ONE MOMENT PLEASE"); });
  AreaScan scan(*options.areas, run.disk, options.fold_case ? KeyCase::Upper : KeyCase::AsItIs,
                host::area_directories_held_at_once());
  scan.find_areas(run.store.capacity(), console);                       // step 1600
  if (run.work_file != nullptr) run.work_file->open(scan.key_width());  // steps 25, 26
  scan.store_files(run.store, run.count);                               // step 230
  at(230, [&] { run.store.write_held(); });
  at(260, [&] { run.events.scanned(run.count, run.scanned); });

  // The scan stores the files in the catalogue's own order (area_scan.h):
  // there is nothing to sort.

  choose_output(run);  // steps 380-510

  AreaAudit audit(scan, run.store, run.count, run.tags, run.findings, run.disk,
                  options.global_names ? NameScope::Board : NameScope::Area);
  audit.check_listings(console);  // steps 1620-1660
  run.listings_missing += audit.listings_missing();
  audit.report_unlisted();                                                    // step 670
  if (options.unseen) audit.report_unseen();                                  // step 680
  if (options.content.any()) audit.check_contents(options.content, console);  // steps 1400-1440
  at(690, [&] {
    run.report.finish_printer();
    run.channels.close_all();
  });
  console.program_end({.status = kExitNormal, .how = RunEnd::Normal});  // step 700
}

}  // namespace

void run_main_sequence(Run& run) {
  run.console.prepare();  // step 10
  run.trap.arm([&run] { handle_failure(run); });
  try {
    if (run.options.areas != nullptr) {
      areas_sequence(run);
    } else {
      sequence(run);
    }
  } catch (const Failure& failure) {
    run.trap.deliver(failure);
  } catch (const std::bad_alloc&) {
    // Every allocation of the run stands in a step, whose at() makes a refusal
    // code 7 there; one that did not would still end the run this way, not the
    // process.
    run.trap.deliver(Failure{.code = kOutOfMemory});
  }
  // The handler continues only after a listing that does not exist, which is
  // caught where listings are checked.
  assert(false);
  run.console.program_end({.status = kExitFailure, .how = RunEnd::Error});
}

}  // namespace dl
