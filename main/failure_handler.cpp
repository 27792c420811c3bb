#include "audit/findings.h"
#include "audit/listing_audit.h"
#include "base/failure.h"
#include "catalogue/disk_catalogue.h"
#include "main/run.h"
#include "services/channels.h"
#include "services/console.h"
#include "services/failure_trap.h"

namespace dl {

void handle_failure(Run& run) {
  ErrorCode code = run.trap.error_code();
  StepNumber step = run.trap.step_number();
  // Step 910: a listing that does not exist.
  if (code == kFileNotFound && step == kListingOpenStep) {
    at(910, [&] {
      run.console.line(join("CAN'T OPEN ", run.listing_name));
      run.findings.listing_ended(ListingResult::CantOpen, ListingLineEnds::CarriageReturn);
    });
    ++run.listings_missing;
    run.trap.continue_at(kListingReturnStep);
    return;
  }
  at(920, [&] {
    run.console.text("ERROR ");
    run.console.number(code);
    run.console.text(" IN LINE ");
    run.console.number(step);
    run.console.end_line();
  });
  at(930, [&] {
    // Only a work file that this run opened or made is removed: one that
    // step 25 could not open is left as it was, and a drive that is not there
    // is not asked again.
    if (run.work_file != nullptr && run.work_file->opened()) {
      run.channels.close_all();
      run.work_file->remove();
    }
    run.console.program_end({.status = kExitFailure,
                             .how = RunEnd::Error,
                             .code = code,
                             .step = step,
                             .drive = run.trap.drive()});
  });
}

}  // namespace dl
