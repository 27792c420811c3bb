#include "services/failure_trap.h"

#include <cassert>
#include <new>
#include <string>
#include <utility>

#include "host/memory_reserve.h"
#include "services/console.h"

namespace dl {

FailureTrap::FailureTrap(Console& console) : console_(console) {}

void FailureTrap::arm(Handler handler) { handler_ = std::move(handler); }

StepNumber FailureTrap::deliver(const Failure& failure) {
  // Memory ran out, and the run ends: the handler, the failure stop and
  // program end make what they need from the reserve.
  if (failure.code == kOutOfMemory || failure.code == kOutOfStringSpace) {
    host::release_memory_reserve();
  }
  if (!handler_ || running_) failure_stop(failure);
  last_code_ = failure.code;
  last_step_ = failure.step;
  last_drive_ = failure.drive;
  running_ = true;
  continue_step_.reset();
  try {
    handler_();
  } catch (const Failure& inner) {
    // Never handed to the handler again; the handler's own steps attribute it.
    failure_stop(inner);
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

void FailureTrap::failure_stop(const Failure& failure) {
  // Nothing is left to hand a failure to: one while the line is shown (the
  // memory that ran out, a screen that fails) cuts the line short, and the run
  // ends all the same.
  try {
    console_.end_line();
    console_.text(std::string(message_text(failure.code)) + " in line " +
                  std::to_string(failure.step));
    console_.end_line();
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
  console_.program_end({.status = kExitFailure,
                        .how = RunEnd::FailureStop,
                        .code = failure.code,
                        .step = failure.step,
                        .drive = failure.drive});
}

}  // namespace dl
