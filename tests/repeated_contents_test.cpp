// Which files repeat an earlier file's bytes, and how little is read to know.
#include "audit/repeated_contents.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dl {
namespace {

// Files as byte strings; "gone" is a file that has gone since the scan.
struct Board {
  explicit Board(std::vector<std::optional<std::string>> contents) : files(std::move(contents)) {}

  std::vector<std::optional<std::string>> files;
  std::function<ContentHash(const std::string&)> hash = [](const std::string& bytes) {
    return ContentHash{std::hash<std::string>{}(bytes), bytes.size()};
  };
  std::map<int, int> reads;  // per file, hashes and compares that read it
  std::vector<int> done;

  std::vector<int> repeats() {
    std::vector<std::optional<std::uint64_t>> sizes;
    for (const auto& file : files) {
      sizes.push_back(file ? std::optional<std::uint64_t>(file->size()) : std::nullopt);
    }
    ContentProbe probe{.hash_of =
                           [&](int file) {
                             ++reads[file];
                             return hash(*files[file]);
                           },
                       .same_bytes =
                           [&](int first, int second) {
                             ++reads[first];
                             ++reads[second];
                             return *files[first] == *files[second];
                           },
                       .files_done = [&](int count) { done.push_back(count); }};
    return find_repeated_contents(sizes, probe);
  }
};

TEST(RepeatedContents, EachRepeatNamesTheEarliestFileOfItsBytes) {
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> files;
    std::vector<int> earliest;
  } cases[] = {
      {"a size shared, the last byte differs", {"abcd", "abce"}, {-1, -1}},
      {"two equal files", {"abcd", "abcd"}, {-1, 0}},
      {"three copies name the first", {"abcd", "x", "abcd", "abcd"}, {-1, -1, 0, 0}},
      {"two contents of one size", {"aaa", "bbb", "aaa", "bbb", "bbb"}, {-1, -1, 0, 1, 1}},
      {"empty files are never the same", {"", "", "a"}, {-1, -1, -1}},
      {"a gone file is passed over", {"abc", std::nullopt, "abc"}, {-1, -1, 0}},
      {"no two sizes alike", {"a", "bb", "ccc"}, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    Board board(c.files);
    EXPECT_EQ(board.repeats(), c.earliest) << c.what;
    ASSERT_FALSE(board.done.empty()) << c.what;
    EXPECT_EQ(board.done.back(), static_cast<int>(c.files.size())) << c.what;
  }
}

TEST(RepeatedContents, OnlyFilesThatShareASizeAreRead) {
  Board board({"aaaa", "b", "cc", "aaaa", "dd", "ee", "dd"});
  EXPECT_EQ(board.repeats(), (std::vector<int>{-1, -1, -1, 0, -1, -1, 4}));
  // "b" is alone in its size; the pair of size 4 is compared at once; the three
  // of size 2 are hashed, and the one equal pair among them compared.
  EXPECT_EQ(board.reads, (std::map<int, int>{{0, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 1}, {6, 2}}));
  // Before any read the two files that need none are done.
  EXPECT_EQ(board.done.front(), 1);
}

TEST(RepeatedContents, HashCollisionsMakeNoRepeat) {
  Board board({"aaa", "aab", "aaa", "baa", "aab"});
  board.hash = [](const std::string&) { return ContentHash{7, 7}; };
  EXPECT_EQ(board.repeats(), (std::vector<int>{-1, -1, 0, -1, 1}));
}

}  // namespace
}  // namespace dl
