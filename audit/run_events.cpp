/*
 * Hands each event of a run to the listeners in turn, in the order they were added, returning once
 * the last has heard it. The listeners are held by plain pointer and not owned, so each must
 * outlive the last event sent. An exception from one would keep the event from those after it.
 */
#include "audit/run_events.h"

namespace dl {

// One such listener is enough; without listeners the answer is false.
bool RunEvents::drive_entries_read() const {
  for (const RunListener* listener : listeners_) {
    if (listener->reads_drive_entries()) return true;
  }
  return false;
}

void RunEvents::answered(Answer answer, const TextValue& reply) {
  for (RunListener* listener : listeners_) listener->answered(answer, reply);
}

void RunEvents::scanned(int count, const ScannedDrives& drives) {
  for (RunListener* listener : listeners_) listener->scanned(count, drives);
}

void RunEvents::listing_begun(const TextValue& listing_name) {
  for (RunListener* listener : listeners_) listener->listing_begun(listing_name);
}

void RunEvents::naming_line() {
  for (RunListener* listener : listeners_) listener->naming_line();
}

void RunEvents::listing_ended(ListingResult result, ListingLineEnds line_ends) {
  for (RunListener* listener : listeners_) listener->listing_ended(result, line_ends);
}

void RunEvents::area_begun(const AreaCheck& area) {
  for (RunListener* listener : listeners_) listener->area_begun(area);
}

void RunEvents::area_ended(const AreaCheck& area) {
  for (RunListener* listener : listeners_) listener->area_ended(area);
}

// Returns only when every listener has made ready, so the caller can then write the line.
void RunEvents::finding_coming(const Finding& finding, const TextValue& line) {
  for (RunListener* listener : listeners_) listener->finding_coming(finding, line);
}

void RunEvents::finding(const Finding& finding, const TextValue& line) {
  for (RunListener* listener : listeners_) listener->finding(finding, line);
}

// The status is passed by value, so no listener can change what the next one hears.
void RunEvents::ended(const ProgramEnd& end, int exit_status) {
  for (RunListener* listener : listeners_) listener->ended(end, exit_status);
}

}  // namespace dl
