/*
 * Runs a real terminal console on the slave side of a pseudo-terminal and checks it from outside,
 * by the bytes it sends, the keys it reads and the terminal modes it leaves. Each test opens the
 * console, sometimes puts a Console on top, feeds input with type() and takes output with shown(),
 * which hands over what has arrived since the last call, so a bare shown() discards earlier
 * output. Signals are raised in the test itself when the console should survive them, and in a
 * forked child when they end or stop the process. Where terminfo lacks the terminal type, the
 * tests skip.
 */
#include "host/console/terminal.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <utility>

#include "base/failure.h"
#include "services/console.h"
#include "support/pseudo_terminal.h"

namespace dl::host {
namespace {

// A terminal console on the pseudo-terminal.
class Pty : public test::PseudoTerminal {
 protected:
  // Reads and writes both go through slave_. The third descriptor, the one a console would own and
  // close, is -1, so slave_ stays open for the mode checks made after the console is gone. A null
  // result means that the terminal could not be opened, and callers test for it first.
  std::unique_ptr<TerminalConsole> open_terminal(GlyphEncoding encoding = GlyphEncoding::utf8()) {
    return TerminalConsole::open({slave_, slave_, -1}, std::move(encoding));
  }
};

// Checks the modes and the control sequences on both sides of restore(): what the start turns on,
// the end must turn off again.
TEST_F(Pty, RawWhileOpenAndRestoredAfter) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  termios raw{};
  tcgetattr(slave_, &raw);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
  // The suspend key stops the job; Ctrl-C and Ctrl-\ are keys.
  EXPECT_EQ(raw.c_lflag & (ISIG | NOFLSH), static_cast<tcflag_t>(ISIG | NOFLSH));
  EXPECT_EQ(raw.c_cc[VSUSP], before_.c_cc[VSUSP]);
  EXPECT_EQ(raw.c_cc[VINTR], _POSIX_VDISABLE);
  EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
  // Another writer's line feeds still start a line at the left margin.
  EXPECT_EQ(raw.c_oflag & (OPOST | ONLCR | OCRNL | ONOCR), static_cast<tcflag_t>(OPOST | ONLCR));
  std::string start = shown();
  EXPECT_NE(start.find("\x1b[?1h\x1b="), std::string::npos);  // keypad transmit
  EXPECT_NE(start.find("\x1b[1;24r"), std::string::npos);     // rows 1-24 scroll
  EXPECT_NE(start.find("\x1b[?25l"), std::string::npos);      // cursor hidden
  terminal->restore();
  EXPECT_TRUE(modes_as_before());
  std::string end = shown();
  EXPECT_NE(end.find("\x1b[?1l\x1b>"), std::string::npos);
  // The scroll region is widened from rows 1-24 to all 25, or the shell would go on scrolling
  // without the bottom row.
  EXPECT_NE(end.find("\x1b[1;25r"), std::string::npos);
  EXPECT_NE(end.find("\x1b[?25h"), std::string::npos);
}

TEST_F(Pty, WidthIs40OnANarrowTerminal) {
  // The size is set before the console opens because the width is chosen then: 60 columns cannot
  // show 80, so it falls to 40. A later resize leaves the width alone.
  resize(25, 60);
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  EXPECT_EQ(terminal->width(), 40);
}

TEST_F(Pty, KeysFromTheTerminal) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  // Seven keys in one burst, so the reader has to find where each sequence ends: a, Left, Del,
  // Ctrl-End, Backspace sent as 0x7F, é as two UTF-8 bytes, and Enter. The é comes back as the
  // single code 0x82.
  type("a\x1bOD\x1b[3~\x1b[1;5F\x7f\xc3\xa9\r");
  const Key expected[] = {{Key::Kind::Character, 'a'},
                          {Key::Kind::Extended, scan_code::kLeft},
                          {Key::Kind::Extended, scan_code::kDel},
                          {Key::Kind::Extended, scan_code::kCtrlEnd},
                          {Key::Kind::Character, key_code::kBackspace},
                          {Key::Kind::Character, 0x82},
                          {Key::Kind::Character, key_code::kEnter}};
  for (const Key& key : expected) {
    Key read = terminal->read_key(KeyRead::Line);
    EXPECT_EQ(read.kind, key.kind) << key.code;
    EXPECT_EQ(read.code, key.code);
  }
  EXPECT_FALSE(terminal->key_waiting());
  // A lone ESC could be the start of a longer sequence; it counts as the Esc key once nothing
  // follows it.
  type("\x1b");
  Key escape = terminal->read_key(KeyRead::Line);  // alone after a short wait
  EXPECT_EQ(escape.code, key_code::kEsc);
}

TEST_F(Pty, KeyPollDoesNotWaitAfterAnUnknownSequence) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  Console console(*terminal);
  // A complete sequence that stands for no key is swallowed, and the poll returns empty instead of
  // blocking until a real key comes. The F1 after it must arrive whole, as a NUL and its scan
  // code.
  type_and_wait("\x1b[99~");
  EXPECT_EQ(console.key_poll(), "");
  type_and_wait("\x1bOP");
  EXPECT_EQ(console.key_poll(), std::string({'\0', static_cast<char>(scan_code::kF1)}));
}

TEST_F(Pty, ControlCIsTheBreakKey) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  Console console(*terminal);
  console.prepare();
  type_and_wait("F\x03");
  EXPECT_EQ(console.key_poll(), "\x03");  // before the key typed ahead of it
  EXPECT_EQ(console.key_poll(), "F");
  type("AB\x03");
  // Stays -1 if prompted_input() returns without throwing, so a break that goes unnoticed fails
  // the comparison below.
  int status = -1;
  try {
    console.prompted_input("P ");
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, kExitNormal);
  console.restore();
  EXPECT_TRUE(modes_as_before());
}

// The signal has to kill the child, since the parent checks for death by SIGTERM; restoring the
// terminal must not turn it into an ordinary exit.
TEST_F(Pty, FatalSignalRestoresTheTerminal) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::unique_ptr<TerminalConsole> terminal = open_terminal();
    if (terminal == nullptr) _exit(77);
    ::raise(SIGTERM);
    // Reached only if the signal did not end the child. _exit() is used here so that the child
    // does not run the exit handlers or flush the buffers it inherited from the test program.
    _exit(4);
  }
  int status = 0;
  // Output is drained while the child still runs, because a full pseudo-terminal buffer would
  // block its last writes and waitpid() would never see it end.
  std::string output;
  while (waitpid(child, &status, WNOHANG) == 0) output += shown();
  output += shown();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmux-256color";
  ASSERT_TRUE(WIFSIGNALED(status)) << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_TRUE(modes_as_before());
  EXPECT_NE(output.find("\x1b[?1l\x1b>"), std::string::npos);
  EXPECT_NE(output.find("\x1b[1;25r"), std::string::npos);
  EXPECT_NE(output.find("\x1b[?25h"), std::string::npos);
}

// Output goes to the terminal as it is written, not at the next key read.
TEST_F(Pty, OutputIsSentAtEveryLineEnd) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  Console console(*terminal);
  console.prepare();
  shown();
  console.report_line("FIRST FINDING");
  EXPECT_NE(shown().find("FIRST FINDING"), std::string::npos);
}

TEST_F(Pty, ResizeSetsTheScrollRegionAgainAndRedraws) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  Console console(*terminal);
  console.prepare();
  console.line("BEFORE");
  shown();
  // Changing the size does not redraw by itself here: the signal raised next marks the change, and
  // the following line() acts on it, setting the region for 20 rows and drawing BEFORE again.
  resize(20, 80);
  ::raise(SIGWINCH);
  console.line("AFTER");
  std::string redrawn = shown();
  EXPECT_NE(redrawn.find("\x1b[1;20r"), std::string::npos);  // rows 1-20 scroll now
  EXPECT_NE(redrawn.find("BEFORE"), std::string::npos);
  EXPECT_EQ(terminal->width(), 80);  // the screen keeps its size
  console.restore();
  EXPECT_NE(shown().find("\x1b[1;20r"), std::string::npos);  // the whole terminal again
}

// Narrower than W: each row is folded over two, written in one run that the
// terminal wraps itself, so that it keeps the row as one line.
TEST_F(Pty, NarrowedTerminalFoldsTheRows) {
  std::unique_ptr<TerminalConsole> terminal = open_terminal();
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  Console console(*terminal);
  console.prepare();
  resize(25, 40);
  ::raise(SIGWINCH);
  // 45 characters run past the fold at column 40. Finding them unbroken shows that no cursor
  // movement or line end was sent at the fold.
  console.line(std::string(45, 'a'));
  EXPECT_NE(shown().find(std::string(45, 'a')), std::string::npos);
}

TEST_F(Pty, StopHandsTheTerminalBackAndContinueTakesItAgain) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setpgid(0, 0);  // a job of its own, which a stop really stops
    std::unique_ptr<TerminalConsole> terminal = open_terminal();
    if (terminal == nullptr) _exit(77);
    ::raise(SIGTSTP);
    // Continued: the screen is set up again before the key is waited for.
    Key key = terminal->read_key(KeyRead::Line);
    terminal->restore();
    _exit(key.code == 'q' ? 0 : 1);
  }
  int status = 0;
  // WUNTRACED makes waitpid() return when the child stops, not just when it ends; without it the
  // parent would wait for a child that is itself waiting to be continued.
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmux-256color";
  ASSERT_TRUE(WIFSTOPPED(status));
  EXPECT_TRUE(modes_as_before());
  std::string handed_back = shown();
  EXPECT_NE(handed_back.find("\x1b[?1l\x1b>"), std::string::npos);
  EXPECT_NE(handed_back.find("\x1b[1;25r"), std::string::npos);
  EXPECT_NE(handed_back.find("\x1b[?25h"), std::string::npos);

  kill(child, SIGCONT);
  // The child runs on its own after SIGCONT, so the parent waits for the scroll region to be set
  // before it checks for raw modes and types the key.
  std::string taken = shown_until("\x1b[1;24r");
  EXPECT_NE(taken.find("\x1b[1;24r"), std::string::npos);
  EXPECT_TRUE(raw_now());
  type("q");
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(modes_as_before());
}

TEST_F(Pty, GlyphsInTheCodesetOfTheLocale) {
  std::unique_ptr<TerminalConsole> terminal =
      open_terminal(GlyphEncoding::for_codeset("ISO-8859-1"));
  if (terminal == nullptr) GTEST_SKIP() << "terminfo has no tmux-256color";
  Console console(*terminal);
  console.prepare();
  // All 256 byte values are sent, so every glyph is put through the encoding, also those that
  // ISO-8859-1 lacks.
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  console.report_line(every_byte);
  std::string sent = shown();
  EXPECT_NE(sent.find("\xE9"), std::string::npos);  // é
  for (char c : sent) {
    unsigned char byte = static_cast<unsigned char>(c);
    // In ISO-8859-1 the bytes 0x80 to 0x9F are control codes, and a terminal may act on them:
    // 0x9B, for one, can begin a control sequence. Untranslated screen codes would fall in this
    // range; é, for example, is 0x82 on the screen and must go out as 0xE9.
    EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << static_cast<int>(byte);
  }
}

}  // namespace
}  // namespace dl::host
