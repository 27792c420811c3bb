/*
 * Opens a pseudo-terminal pair for each test and plays the user's side through the master: typed
 * bytes are written there and the program's output is read back. The slave is where waiting input
 * and terminal modes are examined, the modes against a copy saved at the end of SetUp().
 */
#include "support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "host/signals/break_notice.h"

namespace dl::test {

void PseudoTerminal::SetUp() {
  take_break_notice();
  setenv("TERM", "tmux-256color", 1);
  // O_NOCTTY, here and for the slave, keeps the terminal from becoming the test process's
  // controlling terminal.
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master_, 0);
  ASSERT_EQ(grantpt(master_), 0);
  ASSERT_EQ(unlockpt(master_), 0);
  slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave_, 0);
  resize(25, 80);
  ASSERT_EQ(tcgetattr(slave_, &before_), 0);
}

void PseudoTerminal::TearDown() {
  close(slave_);
  close(master_);
  take_break_notice();
}

void PseudoTerminal::resize(int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

void PseudoTerminal::type(const std::string& bytes) {
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void PseudoTerminal::type_and_wait(const std::string& bytes) {
  type(bytes);
  for (int i = 0; i < 2000; ++i) {
    int waiting = 0;
    if (ioctl(slave_, FIONREAD, &waiting) == 0 && waiting >= static_cast<int>(bytes.size())) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ADD_FAILURE() << "typed bytes never arrived";
}

std::string PseudoTerminal::shown() {
  std::string bytes;
  pollfd readable{master_, POLLIN, 0};
  char buffer[4096];
  // Output counts as finished once 50 ms pass with nothing to read, so a silent program costs that
  // long and gives an empty string.
  while (poll(&readable, 1, 50) > 0) {
    ssize_t count = read(master_, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, count);
  }
  return bytes;
}

std::string PseudoTerminal::shown_until(const std::string& text) {
  std::string bytes;
  // Searching all the text collected so far also finds a match split between two shown() calls; 40
  // silent calls of 50 ms make the 2 s.
  for (int i = 0; i < 40 && bytes.find(text) == std::string::npos; ++i) bytes += shown();
  return bytes;
}

bool PseudoTerminal::raw_now() {
  termios now{};
  tcgetattr(slave_, &now);
  // Both line editing and echo must be off; either one left on gives false.
  return (now.c_lflag & (ICANON | ECHO)) == 0;
}

bool PseudoTerminal::modes_as_before() {
  termios now{};
  tcgetattr(slave_, &now);
  return now.c_iflag == before_.c_iflag && now.c_oflag == before_.c_oflag &&
         now.c_lflag == before_.c_lflag && now.c_cflag == before_.c_cflag;
}

}  // namespace dl::test
