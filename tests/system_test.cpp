#include "host/system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "support/temp_directory.h"

namespace dl::host::system {
namespace {

using test::read_host_file;
using test::TempDirectory;
using test::write_host_file;

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

TEST(Fd, ClosesOnceOnEveryPath) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  const int number = pipe_ends[0];
  {
    Fd owner(pipe_ends[0]);
    Fd moved(std::move(owner));
    EXPECT_FALSE(owner.is_open());
    EXPECT_EQ(moved.get(), number);
  }
  EXPECT_FALSE(is_open(number)) << "closed when its last owner went";

  Fd writer(pipe_ends[1]);
  Fd other;
  other = std::move(writer);
  EXPECT_EQ(other.close(), 0);
  EXPECT_FALSE(other.is_open());
  EXPECT_EQ(other.close(), 0) << "a second close closes nothing";
  EXPECT_FALSE(is_open(pipe_ends[1]));

  Fd kept(::dup(1));
  const int released = kept.release();
  EXPECT_FALSE(kept.is_open());
  EXPECT_TRUE(is_open(released)) << "a released descriptor stays open";
  ::close(released);
  Fd failed(-1);
  EXPECT_FALSE(failed.is_open());
}

TEST(Fd, MovingOntoAnOwnerClosesWhatItHeld) {
  Fd first(::dup(1));
  Fd second(::dup(1));
  const int first_number = first.get();
  const int second_number = second.get();
  first = std::move(second);
  EXPECT_FALSE(is_open(first_number));
  EXPECT_EQ(first.get(), second_number);
  EXPECT_TRUE(is_open(second_number));
}

// Each transfer against a real file: whole, at the end of the file, at an
// offset, and after a failure.
TEST(WholeTransfers, MoveEveryByteOrSayWhy) {
  TempDirectory dir;
  const std::string path = dir / "FILE";
  write_host_file(path, "0123456789");
  Fd file(::open(path.c_str(), O_RDWR));
  ASSERT_TRUE(file.is_open());

  char bytes[16] = {};
  std::size_t done = 99;
  EXPECT_EQ(pread_whole(file.get(), bytes, 4, 3, done), 0);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(std::string(bytes, 4), "3456");
  EXPECT_EQ(pread_whole(file.get(), bytes, 16, 8, done), 0) << "the end of file is no failure";
  EXPECT_EQ(done, 2u);
  EXPECT_EQ(pread_whole(file.get(), bytes, 16, 100, done), 0);
  EXPECT_EQ(done, 0u);

  EXPECT_EQ(pwrite_whole(file.get(), "AB", 2, 12), 0);
  EXPECT_EQ(read_host_file(path), std::string("0123456789\0\0AB", 14));
  EXPECT_EQ(write_whole(file.get(), "xy", 2), 0);
  EXPECT_EQ(read_host_file(path).substr(0, 2), "xy") << "write goes at the file's offset";
  EXPECT_EQ(read_whole(file.get(), bytes, 16, done), 0);
  EXPECT_EQ(done, 12u);
  EXPECT_EQ(std::string(bytes, 2), "23");

  Fd read_only(::open(path.c_str(), O_RDONLY));
  std::size_t written = 99;
  EXPECT_EQ(write_whole(read_only.get(), "z", 1, &written), EBADF);
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(pwrite_whole(read_only.get(), "z", 1, 0), EBADF);
  EXPECT_EQ(read_whole(-1, bytes, 1, done), EBADF);
}

void on_alarm(int) {}

// A pipe takes a large write in parts and a blocked read is interrupted by
// signals: the loops go on until every byte has gone through.
TEST(WholeTransfers, GoOnAfterShortTransfersAndSignals) {
  struct sigaction action {};
  action.sa_handler = on_alarm;  // no SA_RESTART: the calls see EINTR
  sigemptyset(&action.sa_mask);
  struct sigaction before {};
  ASSERT_EQ(::sigaction(SIGALRM, &action, &before), 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  Fd reader(ends[0]);
  Fd writer(ends[1]);
  const std::string sent(1 << 20, 'p');  // far more than a pipe holds
  std::string received(sent.size(), '\0');
  std::size_t got = 0;
  int read_error = -1;
  std::thread reading(
      [&] { read_error = read_whole(reader.get(), received.data(), received.size(), got); });
  // Signals every millisecond, to this thread or the reader, while it lasts.
  const itimerval every_millisecond{{0, 1000}, {0, 1000}};
  ASSERT_EQ(::setitimer(ITIMER_REAL, &every_millisecond, nullptr), 0);
  std::size_t put = 0;
  EXPECT_EQ(write_whole(writer.get(), sent.data(), sent.size(), &put), 0);
  writer.close();
  reading.join();
  const itimerval off{};
  ::setitimer(ITIMER_REAL, &off, nullptr);
  ::sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(put, sent.size());
  EXPECT_EQ(read_error, 0);
  EXPECT_EQ(got, sent.size());
  EXPECT_TRUE(received == sent);
}

// A full non-blocking descriptor says so, and how much it took first, so that
// a caller may wait and go on from there.
TEST(WholeTransfers, AFullNonBlockingDescriptorGivesEagainAndWhatWent) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
  Fd reader(ends[0]);
  Fd writer(ends[1]);
  const std::string sent(1 << 20, 'q');
  std::size_t put = 0;
  EXPECT_EQ(write_whole(writer.get(), sent.data(), sent.size(), &put), EAGAIN);
  EXPECT_GT(put, 0u);
  EXPECT_LT(put, sent.size());
  std::string drained(put, '\0');
  std::size_t got = 0;
  EXPECT_EQ(read_whole(reader.get(), drained.data(), drained.size(), got), 0);
  EXPECT_EQ(got, put);
  EXPECT_EQ(read_whole(reader.get(), drained.data(), 1, got), EAGAIN);
  EXPECT_EQ(got, 0u);
}

}  // namespace
}  // namespace dl::host::system
