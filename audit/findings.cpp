#include "audit/findings.h"

#include <cassert>
#include <optional>

#include "host/signals/fatal_signals.h"
#include "services/report_channel.h"

namespace dl {

Findings::Findings(ReportChannel& report, RunEvents& events) : report_(report), events_(events) {}

void Findings::record(const Finding& finding) {
  TextValue line = report_line(finding);
  if (!events_.heard()) {
    report_.line(line);
    return;
  }
  events_.finding_coming(finding, line);
  // A signal's cleanup completes BBS.ERR and the document from what each
  // holds: it may not come between the line and its element.
  std::optional<host::DeferredFatalSignals> held;
  if (report_.to_file()) held.emplace();
  report_.line(line);
  events_.finding(finding, line);
}

void Findings::listing_begun(const TextValue& listing_name) {
  listings_.push_back(listing_name);
  events_.listing_begun(listing_name);
}

void Findings::naming_line() { events_.naming_line(); }

void Findings::listing_ended(ListingResult result, ListingLineEnds line_ends) {
  events_.listing_ended(result, line_ends);
}

void Findings::area_begun(const AreaCheck& area) { events_.area_begun(area); }

void Findings::area_ended(const AreaCheck& area) { events_.area_ended(area); }

const TextValue& Findings::listing_of_check(int check) const {
  assert(check >= 1 && check <= checks());
  return listings_[static_cast<std::size_t>(check) - 1];
}

}  // namespace dl
