// A test body run in a forked child that ends by a signal or its own exit,
// for what a signal does to a process: the parent sees how the child ended
// and what it told on the way.
#pragma once

#include <functional>
#include <string>

namespace dl::test {

// Where the child tells what happens; -1 outside a child of in_child().
extern int told_fd;

// Writes `text` to told_fd; safe in a signal handler.
void tell(const char* text);

// Runs `body` in a child process; gives the wait status, and in `told`
// everything the child wrote to told_fd. A child whose body returns exits
// with 100.
int in_child(const std::function<void()>& body, std::string& told);

}  // namespace dl::test
