/*
 * Forks a child that runs the body with a pipe's write end in told_fd, while the parent gathers
 * what tell() sends until end of file and then reaps the child.
 */
#include "support/in_child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace dl::test {

int told_fd = -1;

void tell(const char* text) {
  if (::write(told_fd, text, std::strlen(text)) < 0) std::abort();
}

int in_child(const std::function<void()>& body, std::string& told) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    told_fd = ends[1];
    body();
    ::_exit(100);
  }
  ::close(ends[1]);
  char piece[256];
  // Reading comes before the wait, so a child that tells more than the pipe holds can still
  // finish.
  for (ssize_t got; (got = ::read(ends[0], piece, sizeof piece)) > 0;) {
    told.append(piece, static_cast<std::size_t>(got));
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

}  // namespace dl::test
