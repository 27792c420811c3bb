/*
 * Checks how a failure raised inside a numbered step reaches the program's handler. at() runs a
 * step and marks a failure with its number, deliver() records code and step, runs the armed
 * handler and returns the step to go on at. With no handler, or when the handler itself fails, the
 * message goes to the console and ProgramEnd is thrown.
 */
#include "services/failure_trap.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text_value.h"
#include "services/console.h"
#include "support/string_console.h"

namespace dl {
namespace {

// The order of the members matters: each one is built on the one declared before it.
struct Fixture {
  std::string transcript;
  test::StringConsole device{"", &transcript};
  Console console{device};
  FailureTrap trap{console};
};

// A procedure whose failure belongs to its own step, not to its caller's.
void procedure() {
  at(1170, [] { raise(kFileNotFound); });
}

TEST(FailureTrap, FailureBelongsToTheInnermostStep) {
  Fixture f;
  int handled = 0;
  f.trap.arm([&] {
    ++handled;
    f.trap.continue_at(1350);
  });
  for (int listing = 0; listing < 2; ++listing) {  // the trap stays armed
    try {
      // Step 620 calls a procedure that fails in its own step 1170. The failure passes through
      // both, and the inner number is the one that stays.
      at(620, procedure);
    } catch (const Failure& failure) {
      EXPECT_EQ(f.trap.deliver(failure), 1350);
    }
  }
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(f.trap.error_code(), kFileNotFound);
  EXPECT_EQ(f.trap.step_number(), 1170);
}

TEST(FailureTrap, OperationHasNoEffect) {
  TextValue name = "KEPT";
  try {
    // blank_run() raises on the negative count before the assignment is reached, so name keeps its
    // old text.
    at(1290, [&] { name = join(name, blank_run(-2)); });
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kIllegalFunctionCall);
    EXPECT_EQ(failure.step, 1290);
  }
  EXPECT_EQ(name, "KEPT");
}

TEST(FailureTrap, WithoutHandlerFailureStops) {
  Fixture f;
  try {
    at(25, [] { raise(kTooManyFiles); });
  } catch (const Failure& failure) {
    try {
      f.trap.deliver(failure);
      ADD_FAILURE() << "the failure stop returned";
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, kExitFailure);
    }
  }
  EXPECT_EQ(f.transcript, "\nToo many files in line 25\n\n");
}

TEST(FailureTrap, FailureInTheHandlerStopsWithTheHandlersStep) {
  Fixture f;
  f.trap.arm([&] { at(930, [] { raise(kDiskMediaError); }); });
  try {
    // The handler fails in step 930 while 62 from step 1180 is being handled. The message names
    // 930, but the trap still holds the first failure.
    f.trap.deliver(Failure{62, true, 1180});
    ADD_FAILURE() << "returned";
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(f.transcript, "\nDisk Media Error in line 930\n\n");
  EXPECT_EQ(f.trap.error_code(), kInputPastEnd);  // the failure being handled
  EXPECT_EQ(f.trap.step_number(), 1180);
}

// continue_at() has a meaning only while a handler runs; called outside one it raises a failure of
// its own.
TEST(FailureTrap, ContinueWithoutRunningHandlerRaises20) {
  Fixture f;
  try {
    f.trap.continue_at(1350);
    ADD_FAILURE();
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kResumeWithoutError);
  }
}

TEST(FailureTrap, EveryCodeHasAText) {
  EXPECT_STREQ(message_text(53), "File not found");
  EXPECT_STREQ(message_text(62), "Input past end");
  // Codes without a text of their own share this one, so the loop below can tell that a code has
  // its own by the difference.
  EXPECT_STREQ(message_text(100), "Unprintable error");
  for (int code : {kReturnWithoutGosub, kOutOfData, kNoResume, kResumeWithoutError, kFieldOverflow})
    EXPECT_STRNE(message_text(code), "Unprintable error");
}

}  // namespace
}  // namespace dl
