/*
 * Gathers what the run reports and turns it into one diff at the end. A finding with an area
 * number other than 0 goes to the area plan, any other to the listing plan. When the run ends,
 * just one of the two is written, chosen by whether an area was seen, and the temporary file is
 * then committed or abandoned. The scan must have been reported by then, or the run counts as
 * unfinished.
 */
#include "main/fix_plan_report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "audit/fix_plan_board.h"
#include "host/disk/replacing_file.h"
#include "host/signals/fatal_signals.h"
#include "host/signals/held_signals.h"
#include "scan/scanned_drives.h"

namespace dl {
namespace {

// A line for standard error: a key of a listing may hold any byte, and none
// of them may end the line or steer a terminal.
std::string one_line(std::string text) {
  // Without the unsigned cast, a byte such as 0x82 would be negative where char is signed, so
  // below 32, and become "?". With it, 128 to 255 pass unchanged, while a tab (9) becomes "?".
  for (char& c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return text;
}

// The plan's pieces written out as they come, after what is written so far.
class AppendedPlan final : public DiffSink {
 public:
  explicit AppendedPlan(host::ReplacingFile& file) : file_(file) {}
  void piece(std::string diff) override {
    const std::string_view view = diff;
    // A failed write is the commit's to tell.
    (void)file_.append(&view, 1);
  }

 private:
  host::ReplacingFile& file_;
};

}  // namespace

std::unique_ptr<FixPlanReport> FixPlanReport::create(const std::string& path,
                                                     FixPlanSettings settings, host::Disk& disk,
                                                     const host::DriveMap& drives,
                                                     DescriptionSource& descriptions,
                                                     std::string& error) {
  // With a null buffer getcwd allocates one itself, hence the free() once it is copied. Asked
  // before the file is begun, so a failure here leaves no temporary file.
  char* here = ::getcwd(nullptr, 0);
  if (here == nullptr) {
    error = std::strerror(errno);
    return nullptr;
  }
  std::string start_directory = here;
  std::free(here);
  std::unique_ptr<host::ReplacingFile> file = host::ReplacingFile::begin(path, error);
  if (!file) return nullptr;
  return std::unique_ptr<FixPlanReport>(new FixPlanReport(
      std::move(file), settings, disk, drives, descriptions, std::move(start_directory)));
}

// The drive map is copied; the disk and the descriptions are references and must live until
// ended() returns.
FixPlanReport::FixPlanReport(std::unique_ptr<host::ReplacingFile> file, FixPlanSettings settings,
                             host::Disk& disk, const host::DriveMap& drives,
                             DescriptionSource& descriptions, std::string start_directory)
    : file_(std::move(file)),
      plan_(settings),
      area_plan_(settings.fold_case),
      disk_(disk),
      drives_(drives),
      descriptions_(descriptions),
      start_directory_(std::move(start_directory)) {}

FixPlanReport::~FixPlanReport() = default;

const std::string& FixPlanReport::path() const { return file_->path(); }

void FixPlanReport::answered(Answer answer, const TextValue& reply) {
  if (answer == Answer::DriveList) drive_list_ = reply;
  if (answer == Answer::UploadDrive) plan_.upload_drive(reply);
}

void FixPlanReport::scanned(int count, const ScannedDrives& drives) {
  (void)count;
  // Only a mark that the scan took place: ended() tests it for null and nothing here reads through
  // it.
  scanned_ = &drives;
}

void FixPlanReport::listing_begun(const TextValue& listing_name) {
  plan_.listing_begun(listing_name);
}

void FixPlanReport::listing_ended(ListingResult result, ListingLineEnds line_ends) {
  plan_.listing_ended(result, line_ends);
}

void FixPlanReport::area_ended(const AreaCheck& area) {
  // Set here as well as in finding(), so that areas without a single finding still select the area
  // plan.
  areas_ = true;
  area_plan_.area_ended(area);
}

void FixPlanReport::finding(const Finding& finding, const TextValue& line) {
  if (finding.area != 0) {
    areas_ = true;
    area_plan_.finding(finding, line);
  } else {
    plan_.finding(finding, line);
  }
}

void FixPlanReport::ended(const ProgramEnd& end, int exit_status) {
  (void)exit_status;
  if (end.how != RunEnd::Normal || scanned_ == nullptr) {
    file_->abandon();
    notes_.push_back("not written: the audit did not finish");
    return;
  }
  try {
    std::vector<std::string> pieces;
    std::vector<std::string> left_outs;
    if (areas_) {
      DiskAreaPlanBoard board(disk_, start_directory_);
      AreaFixPlan::Written written = area_plan_.write(board);
      pieces.push_back(std::move(written.diff));
      left_outs = std::move(written.left_out);
    } else {
      DiskFixPlanBoard board(disk_, drives_, start_directory_, drive_list_);
      // Pieces handed to this sink are already in the file; those returned in `written` follow
      // them at the commit.
      AppendedPlan appended(*file_);
      FixPlan::Written written = plan_.write(board, descriptions_, &appended);
      pieces = std::move(written.pieces);
      left_outs = std::move(written.left_out);
    }
    // Made before the commit, so that running out of memory here still abandons the file.
    for (const std::string& left_out : left_outs) {
      notes_.push_back(one_line("not mended: " + left_out));
    }
    // The views point into the strings of `pieces`, which must stay unchanged until commit()
    // returns.
    const std::vector<std::string_view> views(pieces.begin(), pieces.end());
    int error = 0;
    {
      // A signal now would leave the temporary file half written and kept.
      host::HeldSignals held;
      error = file_->commit(views.data(), views.size());
    }
    if (error != 0) failure_ = std::strerror(error);
  } catch (const std::bad_alloc&) {
    file_->abandon();
    // Notes gathered so far would describe a plan that was not written.
    notes_.clear();
    failure_ = "out of memory while the plan was made";
  }
}

void FixPlanReport::abandon_at_signal() noexcept { file_->abandon(); }

FixPlanAtSignal::FixPlanAtSignal(FixPlanReport& report)
    : slot_(host::add_fatal_cleanup(
          [](int, void* context) { static_cast<FixPlanReport*>(context)->abandon_at_signal(); },
          &report)) {}

// Frees the slot while the report still exists, so the report must outlive this object.
FixPlanAtSignal::~FixPlanAtSignal() { host::remove_fatal_cleanup(slot_); }

}  // namespace dl
