// Where the audit's findings go: each one's report line to the report channel,
// then the finding itself to every listener the run was built with (the JSON
// document of --json). Listeners also hear of each listing as it is checked.
//
// Without listeners the report channel gets exactly the lines it always got,
// so a run without options is the run of the program itself.
#pragma once

#include <vector>

#include "audit/finding.h"
#include "base/text_value.h"

namespace dl {

class ReportChannel;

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
  // After its report line, `line`, was written.
  virtual void finding(const Finding& finding, const TextValue& line) = 0;
};

class Findings {
 public:
  explicit Findings(ReportChannel& report);

  void add_listener(FindingListener& listener);

  // Writes the finding's report line (raising what the report channel
  // raises), then hands the finding to the listeners. A finding whose line
  // could not be written reaches no listener.
  void record(const Finding& finding);

  void listing_begun(const TextValue& listing_name);
  void naming_line();
  void listing_ended(ListingResult result);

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
