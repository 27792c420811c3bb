#include "host/disk/area_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "support/temp_directory.h"

// The host directories of --areas: every regular file by its own name, the
// drives' rule for links.
namespace dl::host {
namespace {

using test::TempDirectory;
using test::write_host_file;

std::string text_of(BlockFile& file) {
  std::string bytes(static_cast<std::size_t>(file.size()), '\0');
  bytes.resize(file.read_at(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  return bytes;
}

TEST(AreaDirectory, EveryRegularFileByItsOwnName) {
  TempDirectory dir;
  write_host_file(dir / "MODEM.DOC", "12345");
  write_host_file(dir / "long name.tar.gz", "12");
  write_host_file(dir / "readme.txt", "");
  write_host_file(dir / ".profile", "1");
  ASSERT_EQ(::mkdir((dir / "SUBDIR").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("MODEM.DOC", (dir / "link.doc").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "DANGLE").c_str()), 0);
  ASSERT_EQ(::symlink("SUBDIR", (dir / "DIRLINK").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0644), 0);

  std::optional<std::vector<HostEntry>> entries = area_directory_entries(dir.path());
  ASSERT_TRUE(entries);
  struct Seen {
    std::string name;
    std::optional<HiddenReason> hidden;
    std::uint64_t size;
  } expected[] = {{".profile", std::nullopt, 1},
                  {"DANGLE", HiddenReason::BrokenLink, 0},
                  {"DIRLINK", HiddenReason::LinkNotFollowed, 0},
                  {"MODEM.DOC", std::nullopt, 5},
                  {"PIPE", HiddenReason::NotARegularFile, 0},
                  {"SUBDIR", HiddenReason::Directory, 0},
                  {"link.doc", std::nullopt, 5},
                  {"long name.tar.gz", std::nullopt, 2},
                  {"readme.txt", std::nullopt, 0}};
  ASSERT_EQ(entries->size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ((*entries)[i].host_name, expected[i].name);
    EXPECT_EQ((*entries)[i].hidden, expected[i].hidden);
    EXPECT_EQ((*entries)[i].size, expected[i].size);
    EXPECT_EQ((*entries)[i].dos_name, "");
  }

  std::unique_ptr<BlockFile> file = open_area_file(dir.path(), "long name.tar.gz");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "12");
  file = open_area_file(dir.path(), "link.doc");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "12345");
  // The FIFO must not block the open.
  for (const char* name : {"PIPE", "SUBDIR", "DANGLE", "DIRLINK", "GONE"}) {
    EXPECT_EQ(open_area_file(dir.path(), name), nullptr) << name;
  }
}

TEST(AreaDirectory, NothingWhereNoDirectoryIs) {
  TempDirectory dir;
  write_host_file(dir / "FILE", "x");
  for (const std::string& path : {dir / "GONE", dir / "FILE"}) {
    EXPECT_EQ(area_directory_entries(path), std::nullopt) << path;
    EXPECT_EQ(area_entry_named(path, "X"), std::nullopt) << path;
    EXPECT_EQ(open_area_file(path, "X"), nullptr) << path;
  }
}

TEST(AreaDirectory, NamesAsTheyAreElseTheirOneMatchInCase) {
  TempDirectory dir;
  ASSERT_EQ(::mkdir((dir / "files").c_str(), 0755), 0);
  write_host_file(dir / "Exact", "");
  write_host_file(dir / "EXACT", "");
  write_host_file(dir / "twin", "");
  write_host_file(dir / "TWIN", "");
  struct Case {
    const char* name;
    std::optional<std::string> found;
  } cases[] = {
      {"FILES", "files"},     {"files", "files"},      {"Exact", "Exact"},
      {"EXACT", "EXACT"},     {"exact", std::nullopt},  // two match in case, neither exactly
      {"Twin", std::nullopt}, {"GONE", std::nullopt},  {"..", ".."}};
  for (const Case& c : cases) EXPECT_EQ(area_entry_named(dir.path(), c.name), c.found) << c.name;
}

// A link belonging to someone other than root, the directory's owner or the
// user running the program is no file of an area either.
TEST(AreaDirectory, OnlyTrustedLinksAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempDirectory dir;
  TempDirectory outside;
  write_host_file(outside / "PRIVATE", "secret");
  ASSERT_EQ(::symlink((outside / "PRIVATE").c_str(), (dir / "caller").c_str()), 0);
  ASSERT_EQ(::lchown((dir / "caller").c_str(), 4242, 4242), 0);
  std::optional<std::vector<HostEntry>> entries = area_directory_entries(dir.path());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].hidden, HiddenReason::LinkNotFollowed);
  EXPECT_EQ(open_area_file(dir.path(), "caller"), nullptr);
}

}  // namespace
}  // namespace dl::host
