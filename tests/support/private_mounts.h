// Real disk faults for tests: a forked child in a mount namespace of its own,
// where a small tmpfs gives a real ENOSPC and a read-only bind mount a real
// EROFS. The mounts vanish with the child. Needs root; elsewhere it skips.
//
//   ChildOutcome outcome = run_with_private_mounts([&] {
//     mount_tmpfs(dir.path(), 64 * 1024);
//     ... return "" when every check passed, else what went wrong ...
//   });
//   if (outcome.kind == ChildOutcome::Kind::Skipped) GTEST_SKIP() << outcome.message;
//   EXPECT_EQ(outcome.kind, ChildOutcome::Kind::Passed) << outcome.message;
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace dl::test {

struct ChildOutcome {
  enum class Kind { Passed, Failed, Skipped };
  Kind kind = Kind::Failed;
  std::string message;
};

// `body` returns "" when its checks passed, else a description of the fault.
// A Failure or other exception escaping it counts as a fault.
ChildOutcome run_with_private_mounts(const std::function<std::string()>& body);

// In the child only. Both raise nothing: they return false on failure.
bool mount_tmpfs(const std::string& directory, std::size_t bytes);
bool bind_read_only(const std::string& source, const std::string& target);

// For a body's result: "" when `actual` is the `expected` code, else what went
// wrong, `what` first.
std::string expect_code(int actual, int expected, const std::string& what);

}  // namespace dl::test
