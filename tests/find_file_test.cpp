/*
 * Runs FileSearch over drives held in memory and checks which names a pattern finds, how a search
 * ends and what carries over between calls. Each FindFile call puts one match into the
 * SearchBlock, and an end word of -1 says there are no more. The search object remembers where it
 * is, so a search has to be run to that marker before a new pattern counts.
 */
#include "scan/find_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/disk/disk.h"
#include "support/expect_code.h"

namespace dl {
namespace {

using std::string_literals::operator""s;

// Drives as name lists only; enough for searching.
class ListingDisk : public host::Disk {
 public:
  std::map<char, std::vector<std::string>> drives;
  std::vector<char> missing;  // mapped, but the directory is gone

  // A missing letter still counts as a drive, so its absence shows up as an error from list() and
  // not as an unmapped letter.
  bool has_drive(char letter) const override {
    return drives.count(letter) != 0 ||
           std::find(missing.begin(), missing.end(), letter) != missing.end();
  }
  char current_drive() const override { return 'C'; }
  std::vector<std::string> list(char letter) override {
    if (std::find(missing.begin(), missing.end(), letter) != missing.end()) raise(kDiskNotReady);
    // The count comes first because drives[letter] would add an empty entry, and has_drive would
    // then report a drive that was never set up.
    return drives.count(letter) ? drives[letter] : std::vector<std::string>{};
  }
  bool exists(char, const std::string&) override { return false; }
  std::unique_ptr<host::BlockFile> open(char, const std::string&, host::Access) override {
    return nullptr;
  }
  void remove(char, const std::string&) override { raise(kFileNotFound); }
};

// Reads up to the first zero byte, so the block must hold one after the name.
std::string match_name(const SearchBlock& block) {
  return std::string(reinterpret_cast<const char*>(&block.bytes[SearchBlock::kNameOffset]));
}

// Every match of one search, to its end marker.
std::vector<std::string> search_all(FileSearch& search, const TextValue& pattern) {
  SearchBlock block;
  std::vector<std::string> names;
  for (search.FindFile(pattern, block); block.end_word() != -1; search.FindFile(pattern, block)) {
    names.push_back(match_name(block));
  }
  return names;
}

TEST(FindFile, EmptyDriveEndsAtOnceAndResetsState) {
  ListingDisk disk;
  disk.drives['C'] = {};
  disk.drives['D'] = {"A.B"};
  FileSearch search(disk);
  SearchBlock block;
  // The s suffix keeps the written \0 as part of the pattern, which is six bytes long here.
  search.FindFile("C:*.*\0"s, block);
  EXPECT_EQ(block.end_word(), -1);
  // State 0 means no search is under way, which is why the next call takes up the D pattern; after
  // a match it is 1.
  EXPECT_EQ(search.search_state(), 0);
  search.FindFile("D:*.*\0"s, block);
  EXPECT_NE(block.end_word(), -1);
  EXPECT_EQ(match_name(block), "A.B");
  EXPECT_EQ(search.search_state(), 1);
}

TEST(FindFile, TwoDrivesKeepTheirOwnFiles) {
  ListingDisk disk;
  disk.drives['C'] = {"CFILE.TXT", "SHARED"};
  disk.drives['D'] = {"DFILE.TXT", "SHARED"};
  FileSearch search(disk);
  EXPECT_EQ(search_all(search, "C:*.*\0"s), (std::vector<std::string>{"CFILE.TXT", "SHARED"}));
  EXPECT_EQ(search_all(search, "d:*.*\0"s), (std::vector<std::string>{"DFILE.TXT", "SHARED"}));
}

TEST(FindFile, NoDriveOrBadPatternIsAnEmptySearch) {
  ListingDisk disk;
  disk.drives['C'] = {"X"};
  FileSearch search(disk);
  // An unmapped, blank or absent drive letter gives an empty search and no error, unlike a mapped
  // drive whose directory is gone.
  EXPECT_TRUE(search_all(search, "Q:*.*\0"s).empty());
  EXPECT_TRUE(search_all(search, " :*.*\0"s).empty());
  EXPECT_TRUE(search_all(search, ":DIR??\0"s).empty());
  EXPECT_EQ(search.search_state(), 0);
}

TEST(FindFile, AbandonedSearchContinuesWhateverThePattern) {
  ListingDisk disk;
  disk.drives['C'] = {"A", "B", "C"};
  disk.drives['D'] = {"Z"};
  FileSearch search(disk);
  SearchBlock block;
  search.FindFile("C:*.*\0"s, block);
  EXPECT_EQ(match_name(block), "A");
  search.FindFile("D:*.*\0"s, block);  // the new pattern is not looked at
  // B is the second name on C; a search started afresh on D would have given Z.
  EXPECT_EQ(match_name(block), "B");
}

TEST(FindFile, DownloadPatternFindsListingsOnly) {
  ListingDisk disk;
  disk.drives['B'] = {"BBSYSTEM", "DIR", "DIR01", "DIR1.TXT", "DIR123", "DIR7", "DIR99", "DIRAB"};
  FileSearch search(disk);
  // A ? also matches no character, so DIR and DIR7 are found, and it takes letters as well as
  // digits, as in DIRAB. DIR123 is one character too long and DIR1.TXT has an extension.
  EXPECT_EQ(search_all(search, "B:DIR??\0"s),
            (std::vector<std::string>{"DIR", "DIR01", "DIR7", "DIR99", "DIRAB"}));
}

TEST(FindFile, MissingDirectoryRaises71) {
  ListingDisk disk;
  disk.missing = {'E'};
  FileSearch search(disk);
  SearchBlock block;
  EXPECT_CODE(kDiskNotReady, search.FindFile("E:*.*\0"s, block));
}

}  // namespace
}  // namespace dl
