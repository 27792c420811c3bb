#include "audit/findings.h"

#include <cassert>
#include <optional>

#include "host/signals/held_signals.h"
#include "services/report_channel.h"

namespace dl {

Findings::Findings(ReportChannel& report) : report_(report) {}

void Findings::add_listener(FindingListener& listener) { listeners_.push_back(&listener); }

void Findings::record(const Finding& finding) {
  TextValue line = report_line(finding);
  if (listeners_.empty()) {
    report_.line(line);
    return;
  }
  for (FindingListener* listener : listeners_) listener->finding_coming(finding, line);
  std::optional<host::HeldSignals> held;
  if (report_.to_file()) held.emplace(host::signals_from_outside());
  report_.line(line);
  for (FindingListener* listener : listeners_) listener->finding(finding, line);
}

void Findings::listing_begun(const TextValue& listing_name) {
  listings_.push_back(listing_name);
  for (FindingListener* listener : listeners_) listener->listing_begun(listing_name);
}

void Findings::naming_line() {
  for (FindingListener* listener : listeners_) listener->naming_line();
}

void Findings::listing_ended(ListingResult result) {
  for (FindingListener* listener : listeners_) listener->listing_ended(result);
}

void Findings::area_begun(const AreaCheck& area) {
  for (FindingListener* listener : listeners_) listener->area_begun(area);
}

void Findings::area_ended(const AreaCheck& area) {
  for (FindingListener* listener : listeners_) listener->area_ended(area);
}

const TextValue& Findings::listing_of_check(int check) const {
  assert(check >= 1 && check <= checks());
  return listings_[static_cast<std::size_t>(check) - 1];
}

}  // namespace dl
