#include "services/failure_trap.h"

#include <cassert>
#include <string>
#include <utility>

#include "services/console.h"

namespace dl {

FailureTrap::FailureTrap(Console& console) : console_(console) {}

void FailureTrap::arm(Handler handler) { handler_ = std::move(handler); }

StepNumber FailureTrap::deliver(const Failure& failure) {
  if (!handler_ || running_) failure_stop(failure.code, failure.step);
  last_code_ = failure.code;
  last_step_ = failure.step;
  running_ = true;
  continue_step_.reset();
  try {
    handler_();
  } catch (const Failure& inner) {
    // Never handed to the handler again; the handler's own steps attribute it.
    failure_stop(inner.code, inner.step);
  }
  // The handler of this program ends the run or continues it; it never runs
  // off its own end.
  assert(continue_step_.has_value());
  return *continue_step_;
}

void FailureTrap::continue_at(StepNumber step) {
  if (!running_) raise(kResumeWithoutError);
  running_ = false;
  continue_step_ = step;
}

void FailureTrap::failure_stop(ErrorCode code, StepNumber step) {
  console_.end_line();
  console_.text(std::string(message_text(code)) + " in line " + std::to_string(step));
  console_.end_line();
  console_.program_end(kExitFailure);
}

}  // namespace dl
