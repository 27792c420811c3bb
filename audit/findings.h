// Where the audit's findings go: each one's report line to the report channel,
// and the finding itself to every listener the run was built with (the JSON
// document of --json). Listeners also hear of each listing as it is checked.
//
// A listener keeps a finding once its line is written, so that a signal that
// ends the run leaves the listener's findings and the report's lines the same:
//   1. finding_coming(): the listener makes ready what it will keep;
//   2. the report line is written;
//   3. finding(): the listener keeps it.
// With the report file, 2 and 3 run with the signals from outside held
// (held_signals.h): a signal that comes meanwhile is handled after 3, so the
// line is in the file (its end as the signal's cleanup writes it,
// text_writer.h) exactly when the finding is kept. A line to the file costs a
// block write to the disk at most, which a signal would not cut short anyway,
// so the hold keeps no signal waiting longer than that write. A line to the
// printer or the screen can wait on its device, the printer up to its time
// limit, and is not held: a signal while it goes out leaves the listener
// without that finding, though part or all of its line may be out.
//
// Without listeners the report channel gets exactly the lines it always got,
// so a run without options is the run of the program itself.
#pragma once

#include <vector>

#include "audit/finding.h"
#include "base/text_value.h"

namespace dl {

class ReportChannel;
struct AreaCheck;

enum class ListingResult {
  Checked,   // read to its end
  CantOpen,  // "CAN'T OPEN": it does not exist
};

// Hears what the audit does. The audit's steps are none of its business, and a
// listener raises nothing: it cannot change the course of the run.
class FindingListener {
 public:
  virtual ~FindingListener() = default;
  // "CHECKING " was shown for this listing; its check number is the count of
  // listings begun so far.
  virtual void listing_begun(const TextValue& listing_name) = 0;
  // The listing being checked has one more naming line.
  virtual void naming_line() = 0;
  virtual void listing_ended(ListingResult result) = 0;
  // --areas: "CHECKING AREA" was shown for this area; then its end, with its
  // listing's form and result (area_check.h).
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
  virtual void finding(const Finding& finding, const TextValue& line) = 0;
};

class Findings {
 public:
  explicit Findings(ReportChannel& report);

  void add_listener(FindingListener& listener);

  // Writes the finding's report line (raising what the report channel
  // raises) and hands the finding to the listeners, as above. A finding whose
  // line could not be written is kept by no listener.
  void record(const Finding& finding);

  void listing_begun(const TextValue& listing_name);
  void naming_line();
  void listing_ended(ListingResult result);
  void area_begun(const AreaCheck& area);
  void area_ended(const AreaCheck& area);

  // The listings begun so far; check 1 is the first.
  int checks() const { return static_cast<int>(listings_.size()); }
  // The name of the listing of a check from 1 to checks().
  const TextValue& listing_of_check(int check) const;

 private:
  ReportChannel& report_;
  std::vector<FindingListener*> listeners_;
  std::vector<TextValue> listings_;
};

}  // namespace dl
