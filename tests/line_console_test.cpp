#include "host/console/line_console.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <memory>

#include "services/console.h"
#include "support/pseudo_terminal.h"

namespace dl::host {
namespace {

using LineConsoleOnPty = test::PseudoTerminal;

// A terminal that cannot address its cursor: plain lines, raw keys, the
// editor's changes shown on the row by backspaces.
TEST_F(LineConsoleOnPty, PlainLinesRawKeysAndEditsOnTheRow) {
  std::unique_ptr<LineConsole> line =
      LineConsole::open({slave_, slave_, -1}, GlyphEncoding::utf8());
  ASSERT_NE(line, nullptr);
  termios raw{};
  tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  Console console(*line);
  console.prepare();
  console.line("BANNER");
  type(
      "AX\x7f"
      "B\x1b[D\x1b[2~C\r");
  EXPECT_EQ(console.prompted_input("P "), "ACB");
  type_and_wait("f");
  EXPECT_EQ(console.key_poll(), "f");
  console.restore();
  EXPECT_TRUE(modes_as_before());
  EXPECT_EQ(shown(), "BANNER\r\nP AX\b \bB\bCB\r\n");
}

}  // namespace
}  // namespace dl::host
