#include "host/signals/fatal_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "host/disk/drive_map.h"
#include "host/disk/drive_table.h"
#include "services/channels.h"
#include "support/in_child.h"
#include "support/temp_directory.h"

namespace dl::host {
namespace {

using test::in_child;
using test::read_host_file;
using test::tell;
using test::TempDirectory;
using test::write_host_file;

void note(int signal_number, void* context) {
  const std::string text = static_cast<const char*>(context) + std::to_string(signal_number) + ";";
  tell(text.c_str());
}

TEST(FatalSignals, CleanupsRunInOrderThenTheSignalEndsTheProcess) {
  for (int signal_number :
       {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGABRT, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    std::string report;
    const int status = in_child(
        [&] {
          catch_fatal_signals();
          static char first[] = "first:";
          static char gone[] = "removed:";
          static char last[] = "last:";
          add_fatal_cleanup(note, first);
          const int removed = add_fatal_cleanup(note, gone);
          add_fatal_cleanup(note, last);
          remove_fatal_cleanup(removed);
          if (signal_number == SIGABRT) std::abort();
          ::raise(signal_number);
        },
        report);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    const std::string number = std::to_string(signal_number);
    EXPECT_EQ(report, "first:" + number + ";last:" + number + ";");
  }
}

void note_inside(int, void*) { tell("cleanup;"); }

// A signal from outside that comes while deferrals live is answered when the
// last one ends, by itself, once; nested deferrals wait for the outermost.
TEST(FatalSignals, ADeferredSignalIsAnsweredWhenTheLastDeferralEnds) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGUSR1, SIGRTMIN}) {
    SCOPED_TRACE(signal_number);
    std::string report;
    const int status = in_child(
        [&] {
          add_fatal_cleanup(note_inside, nullptr);
          {
            DeferredFatalSignals outer;
            {
              DeferredFatalSignals inner;
              ::raise(signal_number);
              ::raise(SIGTERM);
              tell("inner;");
            }
            tell("outer;");
          }
          tell("after;");
        },
        report);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(report, "inner;outer;cleanup;");
  }
}

void ask_for_status_five(int, void*) { exit_at_fatal_signal(5); }

// Once the status is named, set beforehand or by a cleanup, the signal ends
// the process with it after every cleanup.
TEST(FatalSignals, ANamedStatusEndsTheProcessAfterTheCleanups) {
  for (bool by_cleanup : {false, true}) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGALRM}) {
      SCOPED_TRACE(std::to_string(signal_number) + (by_cleanup ? " named by a cleanup" : ""));
      std::string report;
      const int status = in_child(
          [&] {
            static char first[] = "first:";
            static char last[] = "last:";
            add_fatal_cleanup(note, first);
            if (by_cleanup) {
              add_fatal_cleanup(ask_for_status_five, nullptr);
            } else {
              exit_at_fatal_signal(5);
            }
            add_fatal_cleanup(note, last);
            ::raise(signal_number);
          },
          report);
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_EQ(WEXITSTATUS(status), 5);
      const std::string number = std::to_string(signal_number);
      EXPECT_EQ(report, "first:" + number + ";last:" + number + ";");
    }
  }
}

TEST(FatalSignals, IgnoredSignalsStayIgnoredAndFileSizeIsIgnored) {
  std::string report;
  const int status = in_child(
      [] {
        ::signal(SIGHUP, SIG_IGN);  // as nohup leaves it
        catch_fatal_signals();
        ::raise(SIGHUP);
        ::raise(SIGXFSZ);
        ::_exit(7);
      },
      report);
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
}

// A text file being written, ended by a signal, holds every byte of the
// completed writes, its end mark and filler to a whole block: what closing it
// would have left. Blocks the writer still holds to write together are
// written by the signal too, also past the first 64 KiB the writer has written.
TEST(FatalSignals, ATextFileEndedBySignalIsComplete) {
  const std::vector<std::vector<int>> cases = {{},
                                               {3},
                                               {126},
                                               {127},
                                               {128},
                                               {127, 1},
                                               {100, 100},
                                               {128, 128, 5},
                                               {300},
                                               {65535, 3},
                                               {65536, 32767},
                                               std::vector<int>(500, 100),
                                               std::vector<int>(1400, 99)};
  for (const std::vector<int>& writes : cases) {
    TempDirectory dir;
    std::string expected;
    for (int count : writes) expected += std::string(static_cast<std::size_t>(count), 'x');
    std::string report;
    const int status = in_child(
        [&] {
          DriveMap drives;
          drives.set('C', dir.path());
          DriveTable disk(drives, 'C');
          Channels channels(disk, false, nullptr);
          channels.open(1, ChannelMode::Output, "BBS.ERR");
          for (int count : writes) {
            channels.write(1, TextValue(std::string(static_cast<std::size_t>(count), 'x')));
          }
          ::raise(SIGTERM);
        },
        report);
    SCOPED_TRACE(expected.size());
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    expected += '\x1a';
    expected.resize((expected.size() + 127) / 128 * 128, '\0');
    EXPECT_EQ(read_host_file(dir / "BBS.ERR"), expected);
  }
}

// The host's disk, but a signal comes the moment a file has been made.
class SignalAtMake : public DriveTable {
 public:
  using DriveTable::DriveTable;
  std::unique_ptr<BlockFile> open(char letter, const std::string& dos_name,
                                  Access access) override {
    std::unique_ptr<BlockFile> file = DriveTable::open(letter, dos_name, access);
    if (access == Access::Replace) ::raise(SIGTERM);
    return file;
  }
};

// A signal while the report file is being made leaves it as closing it empty
// would: the end mark and filler, not an empty file.
TEST(FatalSignals, ATextFileMadeAsASignalComesIsComplete) {
  TempDirectory dir;
  std::string report;
  const int status = in_child(
      [&] {
        DriveMap drives;
        drives.set('C', dir.path());
        SignalAtMake disk(drives, 'C');
        Channels channels(disk, false, nullptr);
        channels.open(1, ChannelMode::Output, "BBS.ERR");
      },
      report);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(read_host_file(dir / "BBS.ERR"), "\x1a" + std::string(127, '\0'));
}

// A file that is closed is no longer written by the handler, even when its
// descriptor's number now names another file.
TEST(FatalSignals, AClosedFileIsLeftAlone) {
  TempDirectory dir;
  write_host_file(dir / "DIR01", "a listing\r\n");
  std::string report;
  const int status = in_child(
      [&] {
        DriveMap drives;
        drives.set('C', dir.path());
        DriveTable disk(drives, 'C');
        Channels channels(disk, false, nullptr);
        channels.open(1, ChannelMode::Output, "BBS.ERR");
        channels.write(1, TextValue("LINE\r\n"));
        channels.close(1);
        channels.open(2, ChannelMode::Records, "BBS.TMP", 13);
        channels.open(3, ChannelMode::Input, "DIR01");
        ::raise(SIGTERM);
      },
      report);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(read_host_file(dir / "DIR01"), "a listing\r\n");
  EXPECT_EQ(read_host_file(dir / "BBS.TMP"), "");
  std::string closed = "LINE\r\n\x1a";
  closed.resize(128, '\0');
  EXPECT_EQ(read_host_file(dir / "BBS.ERR"), closed);
}

}  // namespace
}  // namespace dl::host
