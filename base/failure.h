// Error codes, the one way failures travel, and the attribution of a failure to
// the step in which the failing operation stands.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "base/error_codes.h"

namespace dl {

// The fixed number of a program step; reported in error lines.
using StepNumber = std::uint16_t;

// What an operation throws when it cannot do its work. `step` is filled in by
// the innermost `at()` that the failure passes through, so a failure inside a
// procedure is attributed to the procedure's own step, not to its caller's.
struct Failure {
  ErrorCode code;
  bool attributed = false;
  StepNumber step = 0;
  // 71 "Disk not Ready": the letter of the drive that is not, filled in by the
  // innermost `on_drive()` it passes through; 0 when no drive is known.
  char drive = 0;
};

// Abandons the running operation with `code`. Never returns.
[[noreturn]] void raise(ErrorCode code);

// Runs `body` as step `step`: a failure raised inside it that no inner step has
// claimed yet is attributed to `step`. Gives the body's value, so a step that
// computes one reads `TextValue line = at(1200, [&] { return ...; });`.
//
// The allocator's refusal anywhere inside the step, where no operation has
// named a code of its own for it (guard_memory below), is 7 "Out of memory" at
// `step`: whatever a step holds, running out of memory in it is a failure of
// that step, never an end of the process.
template <typename Body>
decltype(auto) at(StepNumber step, Body&& body) {
  try {
    return body();
  } catch (Failure& failure) {
    if (!failure.attributed) {
      failure.attributed = true;
      failure.step = step;
    }
    throw;
  } catch (const std::bad_alloc&) {
    throw Failure{.code = kOutOfMemory, .attributed = true, .step = step};
  }
}

// Runs `body` as an operation of drive `letter`: a 71 "Disk not Ready" raised
// inside it that names no drive yet names this one.
template <typename Body>
decltype(auto) on_drive(char letter, Body&& body) {
  try {
    return body();
  } catch (Failure& failure) {
    if (failure.code == kDiskNotReady && failure.drive == 0) failure.drive = letter;
    throw;
  }
}

// Runs `body`; the allocator's refusal inside it raises `code` instead, the
// code the operation's own rule names: 14 "Out of string space" for texts, 7
// "Out of memory" for files and channels (which at() would give too, but the
// rule is the operation's).
template <typename Body>
decltype(auto) guard_memory(ErrorCode code, Body&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    raise(code);
  }
}

// The message text of a code, as the failure stop shows it; "Unprintable
// error" for every code without a text of its own.
const char* message_text(ErrorCode code);

// How a run ended.
enum class RunEnd {
  Normal,         // step 700
  Break,          // the operator broke off at a prompt
  Error,          // the failure handler's ERROR line
  FailureStop,    // a failure with no handler to take it
  Overflow,       // more files than the catalogue holds
  AnswersRanOut,  // the scripted console input ended before the dialogue did
};

// Thrown by program end only; the entry point catches it and leaves the
// process with `status`. It is not a failure and never reaches the trap.
struct ProgramEnd {
  int status;
  RunEnd how = RunEnd::Normal;
  // Error and FailureStop: the failure's code and the step it is attributed
  // to, and for 71 the drive that was not ready, when known.
  ErrorCode code = 0;
  StepNumber step = 0;
  char drive = 0;
};

// Exit statuses. The normal end and the operator's break are 0; every run that
// did not finish its audit ends with a status of its own.
enum ExitStatus : int {
  kExitNormal = 0,
  kExitFailure = 1,     // the handler's ERROR line, or the failure stop
  kExitUsage = 2,       // a bad command-line option; the console was never touched
  kExitOverflow = 3,    // more files than the catalogue holds
  kExitInputEnded = 4,  // the scripted console input ended before the dialogue did
  kExitLocked = 5,      // another run holds drive C; nothing was touched
  kExitStrict = 6       // --strict: the audit finished, but a listing could not be opened
};

}  // namespace dl
