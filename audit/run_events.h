// The events of one run, heard beside its screen and its report (the JSON
// document of --json): the answers and the catalogue count as they come, each
// listing as it is checked, each finding, and how the run ended. One hub,
// owned by the run, hands each event to the listeners the run was built with,
// in the order they were given.
//
// A listener keeps a finding once its line is written, so that a signal that
// ends the run leaves the listener's findings and the report's lines the same
// (findings.h):
//   1. finding_coming(): the listener makes ready what it will keep;
//   2. the report line is written;
//   3. finding(): the listener keeps it.
//
// Without listeners a run is the program's own, byte for byte.
#pragma once

#include <vector>

#include "audit/finding.h"
#include "audit/listing_reader.h"
#include "base/failure.h"
#include "base/text_value.h"

namespace dl {

class ScannedDrives;
struct AreaCheck;

// The replies of the dialogue, in the order they are asked for.
enum class Answer { DriveList, OutputChoice, DownloadDrive, UploadDrive, SystemDrive };

enum class ListingResult {
  Checked,   // read to its end
  CantOpen,  // "CAN'T OPEN": it does not exist
};

// Hears what the run does. The run's steps are none of its business, and a
// listener raises nothing: it cannot change the course of the run. Each event
// it has no use for it leaves as it is, hearing nothing.
class RunListener {
 public:
  virtual ~RunListener() = default;
  // The reply as the program holds it: for the output choice, "P", "F" or "S".
  virtual void answered(Answer answer, const TextValue& reply) {
    (void)answer;
    (void)reply;
  }
  // The scan is done: the catalogue holds `count` entries, and `drives` is
  // what the scan saw of each drive beside them, there for the rest of the
  // run.
  virtual void scanned(int count, const ScannedDrives& drives) {
    (void)count;
    (void)drives;
  }
  // Whether the listener reads what scanned() offers of each drive beside
  // the catalogue; the scan gathers that, a whole listing of every drive
  // kept, only when some listener does.
  virtual bool reads_drive_entries() const { return true; }
  // "CHECKING " was shown for this listing; its check number is the count of
  // listings begun so far.
  virtual void listing_begun(const TextValue& listing_name) { (void)listing_name; }
  // The listing being checked has one more naming line.
  virtual void naming_line() {}
  // How the listing's lines ended tells a file that came by way of Linux
  // (listing_reader.h); a listing not opened has CR ends.
  virtual void listing_ended(ListingResult result, ListingLineEnds line_ends) {
    (void)result;
    (void)line_ends;
  }
  // --areas: "CHECKING AREA" was shown for this area; then its end, with the
  // form its listing was read in and the result (area_check.h).
  virtual void area_begun(const AreaCheck& area) { (void)area; }
  virtual void area_ended(const AreaCheck& area) { (void)area; }
  // Before the finding's report line, `line`, goes out: what finding() will
  // keep is made ready here, and nothing is kept yet. A finding whose line
  // cannot be written gets no finding(); the next finding_coming() replaces it.
  virtual void finding_coming(const Finding& finding, const TextValue& line) {
    (void)finding;
    (void)line;
  }
  // After its report line was written; with the report file, with signals
  // held, so it is to be short.
  virtual void finding(const Finding& finding, const TextValue& line) {
    (void)finding;
    (void)line;
  }
  // At program end, every channel closed and the console restored: how the run
  // ended, and the status the process leaves with.
  virtual void ended(const ProgramEnd& end, int exit_status) {
    (void)end;
    (void)exit_status;
  }
};

class RunEvents {
 public:
  // Each event goes to `listener` too, after those added before it.
  void add(RunListener& listener) { listeners_.push_back(&listener); }

  // Whether anyone listens.
  bool heard() const { return !listeners_.empty(); }
  // Whether a listener reads the drives' entries (RunListener::reads_drive_entries).
  bool drive_entries_read() const;

  void answered(Answer answer, const TextValue& reply);
  void scanned(int count, const ScannedDrives& drives);
  void listing_begun(const TextValue& listing_name);
  void naming_line();
  void listing_ended(ListingResult result, ListingLineEnds line_ends);
  void area_begun(const AreaCheck& area);
  void area_ended(const AreaCheck& area);
  void finding_coming(const Finding& finding, const TextValue& line);
  void finding(const Finding& finding, const TextValue& line);
  void ended(const ProgramEnd& end, int exit_status);

 private:
  std::vector<RunListener*> listeners_;
};

}  // namespace dl
