// --fix-plan FILE: the plan of audit/fix_plan.h, made when the run ends and
// put in place of FILE whole (host/disk/replacing_file.h) when the audit
// finished. A run that ended any other way (an error, a break, OVERFLOW, the
// answers running out, a signal) leaves FILE as it was: a plan from half an
// audit would add lines for files that a listing not yet read names.
//
// What the plan does not mend, and a plan not written, are told afterwards,
// one line each (notes(), every byte below 32 and 127 shown as "?"), for
// standard error:
//   not mended: GHOST    ZIP  IN E:DIR99 NOT FOUND ON DISK: E:DIR99 is in the
//               disk image of drive E: (board.img)
//   not written: the audit did not finish
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audit/area_fix_plan.h"
#include "audit/fix_plan.h"
#include "audit/run_events.h"
#include "host/disk/drive_map.h"

namespace dl {

class DescriptionSource;
class ScannedDrives;
namespace host {
class Disk;
class ReplacingFile;
}  // namespace host

class FixPlanReport : public RunListener {
 public:
  // Makes the plan's temporary file at once; none, with the reason in
  // `error`, when it cannot. The plan's paths are relative to the working
  // directory now. `disk` and `descriptions` are the run's, read at its end.
  static std::unique_ptr<FixPlanReport> create(const std::string& path, FixPlanSettings settings,
                                               host::Disk& disk, const host::DriveMap& drives,
                                               DescriptionSource& descriptions, std::string& error);
  ~FixPlanReport() override;

  void answered(Answer answer, const TextValue& reply) override;
  void scanned(int count, const ScannedDrives& drives) override;
  // The plan asks the disk at the end for the few files it needs: keeping a
  // listing of every drive for it would cost more memory than the plan.
  bool reads_drive_entries() const override { return false; }
  void listing_begun(const TextValue& listing_name) override;
  void listing_ended(ListingResult result, ListingLineEnds line_ends) override;
  void area_ended(const AreaCheck& area) override;
  void finding(const Finding& finding, const TextValue& line) override;
  // Makes the plan and puts it in place, after a finished audit.
  void ended(const ProgramEnd& end, int exit_status) override;

  // For the cleanup of a signal that ends the program: the temporary file is
  // removed. Async-signal-safe.
  void abandon_at_signal() noexcept;

  // After ended(): what to tell, one line each.
  const std::vector<std::string>& notes() const { return notes_; }
  // After ended(): "" unless the plan could not be written, then why.
  const std::string& failure() const { return failure_; }
  const std::string& path() const;

 private:
  FixPlanReport(std::unique_ptr<host::ReplacingFile> file, FixPlanSettings settings,
                host::Disk& disk, const host::DriveMap& drives, DescriptionSource& descriptions,
                std::string start_directory);

  std::unique_ptr<host::ReplacingFile> file_;
  FixPlan plan_;
  AreaFixPlan area_plan_;  // --areas
  bool areas_ = false;     // an area was checked: the run is one of --areas
  host::Disk& disk_;
  host::DriveMap drives_;
  DescriptionSource& descriptions_;
  std::string start_directory_;
  TextValue drive_list_;
  const ScannedDrives* scanned_ = nullptr;
  std::vector<std::string> notes_;
  std::string failure_;
};

// While it lives, a signal that ends the process removes the plan's temporary
// file, in the slot of fatal_signals.h that it holds.
class FixPlanAtSignal {
 public:
  explicit FixPlanAtSignal(FixPlanReport& report);
  ~FixPlanAtSignal();
  FixPlanAtSignal(const FixPlanAtSignal&) = delete;
  FixPlanAtSignal& operator=(const FixPlanAtSignal&) = delete;

 private:
  int slot_;
};

}  // namespace dl
