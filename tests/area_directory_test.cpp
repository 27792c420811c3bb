/*
 * Makes real files, links and a FIFO in temporary directories and checks how an AreaDirectory
 * lists, measures and opens them. Each test gets its directory from open_host_area_directory,
 * which returns null where there is none, and then compares entries() with size_of() and open().
 * The three have to agree: an entry listed with a reason for being hidden has no size and cannot
 * be opened, even when it is asked for by name. The tests depend on the host's own rules for links
 * and owners, and one of them runs only as root.
 */
#include "host/disk/area_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Makes room for the size the file claims, then shrinks to the count read_at returns, so a short
// read shows as a shorter text and not as one filled up with 0x00.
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
  // The targets of the links are relative, so they are looked up from the directory that holds the
  // link. This link leads to a regular file and counts as one, with that file's size of 5.
  ASSERT_EQ(::symlink("MODEM.DOC", (dir / "link.doc").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "DANGLE").c_str()), 0);
  // Unlike link.doc this one leads to a directory, and it is reported as a link not followed and
  // not as a directory.
  ASSERT_EQ(::symlink("SUBDIR", (dir / "DIRLINK").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "PIPE").c_str(), 0644), 0);

  std::unique_ptr<AreaDirectory> area = open_host_area_directory(dir.path());
  ASSERT_NE(area, nullptr);
  std::vector<HostEntry> entries = area->entries();
  // A directory is listed in whatever order the file system keeps, so the entries are sorted to be
  // compared by position. The order is by byte value: "." comes before the capitals, and those
  // before the small letters, as in the table below.
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
  // A size of 0 and no size are different things: readme.txt is empty but can be used, while PIPE
  // has no size to give.
  struct Seen {
    std::string name;
    std::optional<HiddenReason> hidden;
    std::optional<std::uint64_t> size;
  } expected[] = {{".profile", std::nullopt, 1},
                  {"DANGLE", HiddenReason::BrokenLink, std::nullopt},
                  {"DIRLINK", HiddenReason::LinkNotFollowed, std::nullopt},
                  {"MODEM.DOC", std::nullopt, 5},
                  {"PIPE", HiddenReason::NotARegularFile, std::nullopt},
                  {"SUBDIR", HiddenReason::Directory, std::nullopt},
                  {"link.doc", std::nullopt, 5},
                  {"long name.tar.gz", std::nullopt, 2},
                  {"readme.txt", std::nullopt, 0}};
  ASSERT_EQ(entries.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(entries[i].host_name, expected[i].name);
    EXPECT_EQ(entries[i].hidden, expected[i].hidden);
    // The names of an area are the host's own, so no DOS name is made up, even for one that would
    // fit.
    EXPECT_EQ(entries[i].dos_name, "");
    EXPECT_EQ(area->size_of(expected[i].name), expected[i].size);
  }
  EXPECT_EQ(area->size_of("GONE"), std::nullopt);

  std::unique_ptr<BlockFile> file = area->open("long name.tar.gz");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "12");
  file = area->open("link.doc");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(text_of(*file), "12345");
  // The FIFO must not block the open.
  for (const char* name : {"PIPE", "SUBDIR", "DANGLE", "DIRLINK", "GONE"}) {
    EXPECT_EQ(area->open(name), nullptr) << name;
  }
}

// More entries than one read of the directory takes, listed twice through
// one descriptor: each entry once, both times.
TEST(AreaDirectory, LargeDirectoryListedWholeEachTime) {
  TempDirectory dir;
  std::vector<std::string> names;
  for (int i = 0; i < 1500; ++i) {
    names.push_back("a file of a large area, number " + std::to_string(i) + ".zip");
    write_host_file(dir / names.back(), "");
  }
  std::sort(names.begin(), names.end());
  std::unique_ptr<AreaDirectory> area = open_host_area_directory(dir.path());
  ASSERT_NE(area, nullptr);
  // The second round finds the names only if entries() starts again from the top: a descriptor
  // left at its end would give an empty list.
  for (int listing = 1; listing <= 2; ++listing) {
    std::vector<std::string> listed;
    for (const HostEntry& entry : area->entries()) listed.push_back(entry.host_name);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names) << "listing " << listing;
  }
}

TEST(AreaDirectory, NoneWhereNoDirectoryIs) {
  TempDirectory dir;
  write_host_file(dir / "FILE", "x");
  // The last path goes through a regular file as if it were a directory, which the host refuses
  // with another error than for a missing name. The result has to be null for both.
  for (const std::string& path : {dir / "GONE", dir / "FILE", dir / "FILE/X"}) {
    EXPECT_EQ(open_host_area_directory(path), nullptr) << path;
  }
}

// A link belonging to someone other than root, the directory's owner or the
// user running the program is no file of an area either.
TEST(AreaDirectory, OnlyTrustedLinksAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempDirectory dir;
  // The target lies in a second directory, so the only way to it from the area is through the
  // link.
  TempDirectory outside;
  write_host_file(outside / "PRIVATE", "secret");
  ASSERT_EQ(::symlink((outside / "PRIVATE").c_str(), (dir / "caller").c_str()), 0);
  // lchown changes the link itself and not the file it leads to. As root runs the test and made
  // the directory, the owner 4242 is none of those whose links are followed.
  ASSERT_EQ(::lchown((dir / "caller").c_str(), 4242, 4242), 0);
  std::unique_ptr<AreaDirectory> area = open_host_area_directory(dir.path());
  ASSERT_NE(area, nullptr);
  std::vector<HostEntry> entries = area->entries();
  // The link is still listed, with the reason why it is hidden, so it does not vanish without a
  // word.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].hidden, HiddenReason::LinkNotFollowed);
  EXPECT_EQ(area->size_of("caller"), std::nullopt);
  EXPECT_EQ(area->open("caller"), nullptr);
}

}  // namespace
}  // namespace dl::host
