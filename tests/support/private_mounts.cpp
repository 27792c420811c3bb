/*
 * Runs a test body in a forked child with a mount namespace of its own and brings the verdict back
 * through a pipe, as one letter and a message. The child reports S when the namespace cannot be
 * set up, P when the body returns an empty string and F otherwise. The parent reads to end of
 * file, reaps the child and turns the letter into a ChildOutcome.
 */
#include "support/private_mounts.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

#include "base/failure.h"

namespace dl::test {
namespace {

// The child's report: one letter for the kind, then the message.
void report(int fd, char kind, const std::string& message) {
  std::string bytes = kind + message;
  std::size_t done = 0;
  // A pipe may take fewer bytes than offered, so the rest goes out from `done` onwards; an error
  // ends the report where it stands.
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put <= 0) return;
    done += static_cast<std::size_t>(put);
  }
}

void run_child(int fd, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return report(fd, 'S', "needs root");
  if (::unshare(CLONE_NEWNS) != 0) return report(fd, 'S', "unshare(CLONE_NEWNS) refused");
  // A new namespace can inherit shared propagation, and without this recursive change the body's
  // mounts could spread back to the host's.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return report(fd, 'S', "cannot make mounts private");
  }
  try {
    std::string fault = body();
    report(fd, fault.empty() ? 'P' : 'F', fault);
  } catch (const Failure& failure) {
    report(fd, 'F', "unexpected failure code " + std::to_string(failure.code));
  } catch (const std::exception& error) {
    report(fd, 'F', std::string("exception: ") + error.what());
  }
}

}  // namespace

ChildOutcome run_with_private_mounts(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {ChildOutcome::Kind::Skipped, "no pipe"};
  pid_t child = ::fork();
  if (child < 0) {
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    return {ChildOutcome::Kind::Skipped, "no fork"};
  }
  if (child == 0) {
    ::close(pipe_fds[0]);
    run_child(pipe_fds[1], body);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string bytes;
  char piece[512];
  // Reads until the child's end is closed, before waitpid: a child blocked on a full pipe would
  // never exit.
  for (;;) {
    ssize_t got = ::read(pipe_fds[0], piece, sizeof piece);
    if (got <= 0) break;
    bytes.append(piece, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // A body that crashes or exits by itself leaves no letter, which counts as a failure and not as
  // a skip.
  if (bytes.empty()) return {ChildOutcome::Kind::Failed, "the child ended without a report"};
  ChildOutcome outcome;
  outcome.message = bytes.substr(1);
  switch (bytes[0]) {
    case 'P': outcome.kind = ChildOutcome::Kind::Passed; break;
    case 'S': outcome.kind = ChildOutcome::Kind::Skipped; break;
    default: outcome.kind = ChildOutcome::Kind::Failed; break;
  }
  return outcome;
}

bool mount_tmpfs(const std::string& directory, std::size_t bytes) {
  std::string options = "size=" + std::to_string(bytes);
  return ::mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool bind_read_only(const std::string& source, const std::string& target) {
  // The first bind call does not apply MS_RDONLY, so read-only takes a second call that remounts
  // the target.
  if (::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
  return ::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

std::string expect_code(int actual, int expected, const std::string& what) {
  if (actual == expected) return "";
  return what + ": code " + std::to_string(actual) + ", expected " + std::to_string(expected);
}

}  // namespace dl::test
