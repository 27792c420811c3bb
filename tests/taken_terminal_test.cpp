#include "host/console/taken_terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "support/pseudo_terminal.h"
#include "support/recording_device.h"

namespace dl::host {
namespace {

using testing::RecordingDevice;

bool is_open(int fd) { return fcntl(fd, F_GETFD) != -1; }

class TakenTerminalOnPty : public test::PseudoTerminal {
 protected:
  RecordingDevice screen;
};

// /dev/tty is the console's once the terminal is taken, and the caller's while
// it is not: the factory then tries the next console, and closes it itself.
TEST_F(TakenTerminalOnPty, OwnedDescriptorClosedOnlyOnceTaken) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  {
    TakenTerminal not_a_terminal(screen, {pipe_ends[0], pipe_ends[1], pipe_ends[0]},
                                 GlyphEncoding::utf8(), nullptr);
    EXPECT_FALSE(not_a_terminal.take({}));
  }
  EXPECT_TRUE(is_open(pipe_ends[0]));
  close(pipe_ends[0]);
  close(pipe_ends[1]);

  int owned = dup(slave_);
  ASSERT_GE(owned, 0);
  {
    TakenTerminal terminal(screen, {owned, owned, owned}, GlyphEncoding::utf8(), nullptr);
    ASSERT_TRUE(terminal.take({}));
    EXPECT_TRUE(raw_now());
  }
  EXPECT_FALSE(is_open(owned));
  EXPECT_TRUE(modes_as_before());
}

// Before a wait for a key the console draws and sends, and the transcript
// beside it is sent: what was shown is on both before the program waits.
TEST_F(TakenTerminalOnPty, ScreenAndTranscriptSentBeforeEveryWait) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
  auto transcript = std::make_unique<Transcript>(pipe_ends[1]);
  transcript->cell_written(1, 1, 'T');  // held back until a line end or a flush
  TakenTerminal terminal(screen, {slave_, slave_, -1}, GlyphEncoding::utf8(),
                         std::move(transcript));
  ASSERT_TRUE(terminal.take({}));
  terminal.put("SCREEN");
  EXPECT_EQ(shown(), "");  // gathered

  EXPECT_FALSE(terminal.key_waiting());
  EXPECT_EQ(screen.flushes, 1);
  char sent[8];
  EXPECT_EQ(read(pipe_ends[0], sent, sizeof sent), 1);
  EXPECT_EQ(sent[0], 'T');

  type("k");
  EXPECT_EQ(terminal.read_key(KeyRead::Line).code, 'k');
  EXPECT_GE(screen.flushes, 2);
  terminal.hand_back();
  EXPECT_EQ(shown(), "SCREEN");
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST_F(TakenTerminalOnPty, OutputSentAtSendOrWhen4KBHaveGathered) {
  TakenTerminal terminal(screen, {slave_, slave_, -1}, GlyphEncoding::utf8(), nullptr);
  ASSERT_TRUE(terminal.take({}));
  terminal.put("abc");
  EXPECT_EQ(shown(), "");
  terminal.send();
  EXPECT_EQ(shown(), "abc");
  terminal.put(std::string(4095, 'x'));
  EXPECT_EQ(shown(), "");
  terminal.put("y");
  EXPECT_EQ(shown(), std::string(4095, 'x') + "y");
  terminal.hand_back();
}

// The console's last bytes go out after all it gathered, and before the modes
// are put back; a second hand-back does nothing.
TEST_F(TakenTerminalOnPty, HandBackOnce) {
  TakenTerminal terminal(screen, {slave_, slave_, -1}, GlyphEncoding::utf8(), nullptr);
  ASSERT_TRUE(terminal.take({}));
  terminal.put("drawn ");
  int last_outputs = 0;
  auto undo = [&] {
    ++last_outputs;
    EXPECT_TRUE(raw_now());
    terminal.put("undone");
  };
  terminal.hand_back(undo);
  EXPECT_FALSE(terminal.taken());
  EXPECT_TRUE(modes_as_before());
  terminal.hand_back(undo);
  EXPECT_EQ(last_outputs, 1);
  EXPECT_EQ(shown(), "drawn undone");
}

}  // namespace
}  // namespace dl::host
