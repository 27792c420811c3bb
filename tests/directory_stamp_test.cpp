/*
 * Checks when a directory may vouch for its contents: first the bare rule of stamp_of() with a
 * clock given by hand, then stamp_directory() on real directories. A stamp is refused while the
 * last modification is too recent, so the tests that need one first set the time an hour back with
 * set_modified().
 */
#include "host/disk/directory_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <optional>
#include <string>

#include "support/temp_directory.h"

namespace dl::host {
namespace {

// With now at 1000.5 s the rows fix the allowance at exactly 2 s: 998.5 is stamped, one nanosecond
// later is not.
TEST(StampOf, OnlyADirectoryChangedAtLeastTheAllowanceAgo) {
  const timespec now{.tv_sec = 1000, .tv_nsec = 500'000'000};
  struct Case {
    timespec modified;
    mode_t mode;
    bool stamped;
  } cases[] = {
      {{990, 0}, S_IFDIR, true},
      {{998, 500'000'000}, S_IFDIR, true},  // exactly the allowance
      {{998, 500'000'001}, S_IFDIR, false},
      {{999, 900'000'000}, S_IFDIR, false},  // within the clock's tick of now
      {{1000, 500'000'000}, S_IFDIR, false},
      {{2000, 0}, S_IFDIR, false},  // ahead of the clock
      {{990, 0}, S_IFREG, false},
  };
  for (const Case& c : cases) {
    struct stat status {};
    // Permission bits are mixed in, so the file type has to be picked out of the whole mode.
    status.st_mode = c.mode | 0755;
    status.st_mtim = c.modified;
    SCOPED_TRACE(std::to_string(c.modified.tv_sec) + "." + std::to_string(c.modified.tv_nsec));
    EXPECT_EQ(stamp_of(status, now).has_value(), c.stamped);
  }
}

void set_modified(const std::string& path, std::time_t seconds) {
  // Sets access and modification time. The kernel moves the change time to the present by itself,
  // which the test below relies on.
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(StampDirectory, AChangeGivesAnotherStampEvenWithTheTimePutBack) {
  test::TempDirectory directory;
  test::write_host_file(directory / "DIR01", "x");
  EXPECT_FALSE(stamp_directory(directory.path())) << "changed just now";

  const std::time_t long_ago = std::time(nullptr) - 3600;
  set_modified(directory.path(), long_ago);
  std::optional<DirectoryStamp> before = stamp_directory(directory.path());
  ASSERT_TRUE(before);
  EXPECT_EQ(stamp_directory(directory.path()), before) << "unchanged";

  test::write_host_file(directory / "DIR02", "x");
  EXPECT_FALSE(stamp_directory(directory.path())) << "changed just now";
  // The modification time put back as it was: the change time still tells.
  set_modified(directory.path(), long_ago);
  std::optional<DirectoryStamp> after = stamp_directory(directory.path());
  ASSERT_TRUE(after);
  EXPECT_NE(after, before);
}

TEST(StampDirectory, NoneForWhatIsNoDirectory) {
  test::TempDirectory directory;
  test::write_host_file(directory / "FILE", "x");
  set_modified(directory / "FILE", std::time(nullptr) - 3600);
  EXPECT_FALSE(stamp_directory(directory / "FILE"));
  EXPECT_FALSE(stamp_directory(directory / "MISSING"));
}

}  // namespace
}  // namespace dl::host
