// The one trap that receives every failure of the run and hands it, with the
// step it is attributed to, to the failure handler.
//
//   disarmed --arm--> armed --failure--> handler running --continue_at--> armed
//
// A failure while disarmed or while the handler runs is not handed over: it
// ends the run through the failure stop, which writes the code's message text
// and " in line " with the step, then ends the program.
#pragma once

#include <functional>
#include <optional>

#include "base/failure.h"

namespace dl {

class Console;

class FailureTrap {
 public:
  // The handler either calls continue_at() and returns, or ends the program.
  using Handler = std::function<void()>;

  explicit FailureTrap(Console& console);

  void arm(Handler handler);

  // Called where a failure is caught: in checking one listing, and once at the
  // top of the main sequence. Returns the step at which the program goes on
  // when the handler continued it; otherwise does not return.
  StepNumber deliver(const Failure& failure);

  ErrorCode error_code() const { return last_code_; }
  StepNumber step_number() const { return last_step_; }
  // For 71: the drive that was not ready; 0 when not known.
  char drive() const { return last_drive_; }

  // Called by the handler; raises 20 when the handler is not running.
  void continue_at(StepNumber step);

 private:
  [[noreturn]] void failure_stop(const Failure& failure);

  Console& console_;
  Handler handler_;
  bool running_ = false;
  ErrorCode last_code_ = 0;
  StepNumber last_step_ = 0;
  char last_drive_ = 0;
  std::optional<StepNumber> continue_step_;
};

}  // namespace dl
