// Where the audit's findings go: each one's report line to the report channel,
// and the finding itself to the run's events (run_events.h), which also hear
// of each listing as it is checked.
//
// A listener keeps a finding once its line is written (run_events.h): with the
// report file, the line and finding() run with the signals from outside held
// (held_signals.h): a signal that comes meanwhile is handled after
// finding(), so the line is in the file (its end as the signal's cleanup
// writes it, text_writer.h) exactly when the finding is kept. A line to the
// file costs a block write to the disk at most, which a signal would not cut
// short anyway, so the hold keeps no signal waiting longer than that write. A
// line to the printer or the screen can wait on its device, the printer up to
// its time limit, and is not held: a signal while it goes out leaves the
// listener without that finding, though part or all of its line may be out.
//
// Without listeners the report channel gets exactly the lines it always got,
// so a run without options is the run of the program itself.
#pragma once

#include <vector>

#include "audit/finding.h"
#include "audit/run_events.h"
#include "base/text_value.h"

namespace dl {

class ReportChannel;
struct AreaCheck;

class Findings {
 public:
  Findings(ReportChannel& report, RunEvents& events);

  // Writes the finding's report line (raising what the report channel
  // raises) and hands the finding to the events, as above. A finding whose
  // line could not be written is kept by no listener.
  void record(const Finding& finding);

  void listing_begun(const TextValue& listing_name);
  void naming_line();
  void listing_ended(ListingResult result, ListingLineEnds line_ends);
  void area_begun(const AreaCheck& area);
  void area_ended(const AreaCheck& area);

  // The listings begun so far; check 1 is the first.
  int checks() const { return static_cast<int>(listings_.size()); }
  // The name of the listing of a check from 1 to checks().
  const TextValue& listing_of_check(int check) const;

 private:
  ReportChannel& report_;
  RunEvents& events_;
  std::vector<TextValue> listings_;
};

}  // namespace dl
