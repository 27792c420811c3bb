// A pseudo-terminal of a given size, for the tests of the consoles that take a
// terminal: the program's side is `slave_`, the terminal's side (what is
// typed, what is shown) the test's. TERM is tmux-256color.
#pragma once

#include <gtest/gtest.h>
#include <termios.h>

#include <string>

namespace dl::test {

class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void resize(int rows, int columns);
  void type(const std::string& bytes);
  // Typed bytes reach the program's side a moment later; waits until they
  // have all arrived there, so that a key poll sees them.
  void type_and_wait(const std::string& bytes);
  // What the program sent to the terminal so far.
  std::string shown();
  // Collects what the program sends until `text` is among it, for up to 2 s.
  std::string shown_until(const std::string& text);
  bool raw_now();
  bool modes_as_before();

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

}  // namespace dl::test
