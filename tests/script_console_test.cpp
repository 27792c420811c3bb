#include "host/console/script_console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "base/failure.h"
#include "host/signals/break_notice.h"
#include "services/console.h"

namespace dl::host {
namespace {

// A script console over two pipes, as standard input and output would be.
struct Piped : ::testing::Test {
  void SetUp() override {
    take_break_notice();
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    fcntl(output[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    for (int fd : {input[0], input[1], output[0], output[1]}) {
      if (fd >= 0) close(fd);
    }
    take_break_notice();
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(input[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void end_input() {
    close(input[1]);
    input[1] = -1;
  }
  std::string shown() {
    std::string bytes;
    char buffer[1024];
    ssize_t count;
    while ((count = read(output[0], buffer, sizeof buffer)) > 0) bytes.append(buffer, count);
    return bytes;
  }
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
};

TEST_F(Piped, KeyWaitingNeverWaits) {
  ScriptConsole device(input[0], output[1]);
  EXPECT_FALSE(device.key_waiting());
  type("F\n");
  EXPECT_TRUE(device.key_waiting());
  Key key = device.read_key(KeyRead::Poll);
  EXPECT_EQ(key.code, 'F');
  // The line end went with the polled key.
  EXPECT_FALSE(device.key_waiting());
  end_input();
  EXPECT_TRUE(device.key_waiting());  // the end of input counts as waiting
  EXPECT_EQ(device.read_key(KeyRead::Poll).kind, Key::Kind::InputEnded);
}

TEST_F(Piped, CrLfSplitAcrossReadsIsOneEnter) {
  ScriptConsole device(input[0], output[1]);
  type("A\r");
  EXPECT_EQ(device.read_key(KeyRead::Line).code, 'A');
  EXPECT_EQ(device.read_key(KeyRead::Line).code, 13);
  EXPECT_FALSE(device.key_waiting());
  type("\nB");
  EXPECT_TRUE(device.key_waiting());
  EXPECT_EQ(device.read_key(KeyRead::Line).code, 'B');
}

// The dialogue is sent as it is written; report lines gather for a moment at
// most, so that a long report into a pipe costs few writes.
TEST_F(Piped, OutputIsSentAtOnceOrSoon) {
  ScriptConsole device(input[0], output[1]);
  Console console(device);
  console.text("OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) ");
  EXPECT_EQ(shown(), "OUTPUT TO PRINTER, FILE (BBS.ERR), OR SCREEN? (P/F/S) ");
  console.end_line();
  console.line("CHECKING C:DIR01");
  EXPECT_EQ(shown(), "\nCHECKING C:DIR01\n");
  console.report_line("FIRST");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  console.report_line("SECOND");
  EXPECT_EQ(shown(), "FIRST\nSECOND\n");
  console.report_line(std::string(5000, 'x'));
  EXPECT_GE(shown().size(), 4096u);  // never more than a few KB held back
}

TEST_F(Piped, PromptIsFlushedBeforeTheReplyIsRead) {
  ScriptConsole device(input[0], output[1]);
  Console console(device);
  std::thread operator_([&] {
    // Answers only once the prompt is there, as a person would.
    std::string seen;
    while (seen.find("DRIVES? ") == std::string::npos) {
      seen += shown();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    type("CD\n");
  });
  EXPECT_EQ(console.prompted_input("DRIVES? "), "CD");
  operator_.join();
}

TEST_F(Piped, SigintEndsAWaitingPrompt) {
  ScriptConsole device(input[0], output[1]);
  Console console(device);
  pthread_t reader = pthread_self();
  std::atomic<bool> ended{false};
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pthread_kill(reader, SIGINT);
    // Should the break be missed, the end of input stops the wait (status 4).
    for (int i = 0; i < 500 && !ended; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!ended) end_input();
  });
  int status = -1;
  try {
    console.prompted_input("P ");
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  ended = true;
  breaker.join();
  EXPECT_EQ(status, kExitNormal);
  EXPECT_EQ(shown(), "P \n*Break*\n");
}

TEST_F(Piped, TranscriptShowsGlyphsNotControls) {
  ScriptConsole device(input[0], output[1]);
  Console console(device);
  console.line(std::string("A\x01\x1b[2J\x7f\xb3\xff", 9));
  device.flush();
  EXPECT_EQ(shown(), "A☺←[2J⌂│ \n");
}

}  // namespace
}  // namespace dl::host
