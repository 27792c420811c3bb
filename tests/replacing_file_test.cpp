/*
 * Checks that a host file is replaced as a whole: begin() makes a temporary file beside the final
 * name, and commit() writes the given pieces and puts the result under that name. Each test works
 * in its own temporary directory and compares names, contents or file status around commit(),
 * which returns 0 or an errno value. A place that cannot be written is reported by begin() with a
 * null pointer and a text in `error`. An object commits once, and one destroyed without a commit
 * takes its temporary file away.
 */
#include "host/disk/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_directory.h"

namespace dl::host {
namespace {

using test::read_host_file;
using test::TempDirectory;
using test::write_host_file;

std::vector<std::string> names_in(const TempDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator promises no order, so the names are sorted to compare with fixed lists; "."
  // sorts before "r", which puts the temporary name ahead of run.json.
  std::sort(names.begin(), names.end());
  return names;
}

int commit(ReplacingFile& file, std::vector<std::string_view> pieces) {
  return file.commit(pieces.data(), pieces.size());
}

TEST(ReplacingFile, OldFileStaysWholeUntilTheNewOneIsInPlace) {
  TempDirectory dir;
  write_host_file(dir / "run.json", "old");
  std::string error;
  std::unique_ptr<ReplacingFile> file = ReplacingFile::begin(dir / "run.json", error);
  ASSERT_NE(file, nullptr) << error;
  // For process 1234 this is .run.json.1234.tmp. The next test plants a link under a name of the
  // same form, so both must change together.
  std::string temporary = ".run.json." + std::to_string(::getpid()) + ".tmp";
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{temporary, "run.json"}));
  EXPECT_EQ(read_host_file(dir / "run.json"), "old");
  EXPECT_EQ(commit(*file, {"{\"a\":", "1", "}\n"}), 0);
  EXPECT_EQ(read_host_file(dir / "run.json"), "{\"a\":1}\n");
  EXPECT_EQ(names_in(dir), (std::vector<std::string>{"run.json"}));
  EXPECT_EQ(commit(*file, {"again"}), EALREADY);
  EXPECT_EQ(read_host_file(dir / "run.json"), "{\"a\":1}\n");
}

TEST(ReplacingFile, NeverWritesThroughWhatIsThere) {
  TempDirectory dir;
  write_host_file(dir / "target", "kept");
  // A name planted where the temporary file would go, and a link in the
  // file's place.
  std::string planted = dir / (".run.json." + std::to_string(::getpid()) + ".tmp");
  // Both links lead to `target`: a write through either of them would replace "kept" there.
  ASSERT_EQ(::symlink((dir / "target").c_str(), planted.c_str()), 0);
  ASSERT_EQ(::symlink((dir / "target").c_str(), (dir / "run.json").c_str()), 0);
  std::string error;
  std::unique_ptr<ReplacingFile> file = ReplacingFile::begin(dir / "run.json", error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(commit(*file, {"new"}), 0);
  EXPECT_EQ(read_host_file(dir / "target"), "kept");
  struct stat status {};
  // lstat() looks at the name itself; stat() would follow a link still in place and report
  // `target` as the regular file.
  ASSERT_EQ(::lstat((dir / "run.json").c_str(), &status), 0);
  EXPECT_TRUE(S_ISREG(status.st_mode));
  EXPECT_EQ(read_host_file(dir / "run.json"), "new");
}

TEST(ReplacingFile, KeepsTheOldFilesModeAndAsRootItsOwner) {
  TempDirectory dir;
  const std::string path = dir / "run.json";
  write_host_file(path, "old");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  // Another user's file, as root can make one.
  if (root) {
    ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  std::string error;
  std::unique_ptr<ReplacingFile> file = ReplacingFile::begin(path, error);
  ASSERT_NE(file, nullptr) << error;
  EXPECT_EQ(commit(*file, {"new"}), 0);
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  // A different inode shows that a new file took the name, so the mode and owner had to be carried
  // over to it.
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  // GTEST_SKIP returns from the test, so it has to come after the checks that hold for every user.
  if (!root) GTEST_SKIP() << "the owner is kept only by root; the mode was kept";
  EXPECT_EQ(after.st_uid, 65534u);
  EXPECT_EQ(after.st_gid, 65534u);
}

TEST(ReplacingFile, WhatCannotBeWrittenIsKnownAtTheStart) {
  TempDirectory dir;
  std::string error;
  EXPECT_EQ(ReplacingFile::begin(dir / "missing/run.json", error), nullptr);
  EXPECT_EQ(error, "No such file or directory");
  EXPECT_EQ(ReplacingFile::begin(dir.path(), error), nullptr);
  EXPECT_EQ(error, "is a directory");
  // A file never committed leaves nothing behind.
  ReplacingFile::begin(dir / "run.json", error).reset();
  EXPECT_TRUE(names_in(dir).empty());
}

}  // namespace
}  // namespace dl::host
