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

// Files as byte strings; none is a file that has gone since the scan.
struct Board {
  explicit Board(std::vector<std::optional<std::string>> contents) : files(std::move(contents)) {}

  std::vector<std::optional<std::string>> files;
  std::function<ContentHash(const std::string&)> hash = [](const std::string& bytes) {
    return ContentHash{std::hash<std::string>{}(bytes), bytes.size()};
  };
  // Per file, its reads in order: h a head, w a whole hash, c a compare.
  std::map<int, std::string> reads;
  std::vector<int> done;

  std::vector<int> repeats() {
    std::vector<std::uint64_t> sizes;
    for (const auto& file : files) sizes.push_back(file ? file->size() : 0);
    ContentProbe probe{.head_of = [&](int file) -> std::optional<ContentHash> {
                         reads[file] += 'h';
                         if (!files[file]) return std::nullopt;
                         return hash(files[file]->substr(0, ContentReader::kHead));
                       },
                       .hash_of = [&](int file) -> std::optional<ContentHash> {
                         reads[file] += 'w';
                         return hash(*files[file]);
                       },
                       .same_bytes =
                           [&](int first, int second) {
                             reads[first] += 'c';
                             reads[second] += 'c';
                             return *files[first] == *files[second];
                           },
                       .files_done = [&](int count) { done.push_back(count); }};
    return find_repeated_contents(sizes, probe);
  }
};

TEST(RepeatedContents, EachRepeatNamesTheEarliestFileOfItsBytes) {
  const std::string head(ContentReader::kHead, 'h');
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
      {"long files alike at the head, the last byte differs",
       {head + "a", head + "b", head + "a", head + "b", head + "c"},
       {-1, -1, 0, 1, -1}},
      {"long files, a copy and others that differ at the start",
       {head + "a", "x" + head, head + "a", "y" + head},
       {-1, -1, 0, -1}},
  };
  for (const Case& c : cases) {
    Board board(c.files);
    EXPECT_EQ(board.repeats(), c.earliest) << c.what;
    ASSERT_FALSE(board.done.empty()) << c.what;
    EXPECT_EQ(board.done.back(), static_cast<int>(c.files.size())) << c.what;
    for (std::size_t i = 1; i < board.done.size(); ++i) {
      EXPECT_LE(board.done[i - 1], board.done[i]) << c.what;
    }
  }
}

TEST(RepeatedContents, EachFileIsReadAsLittleAsItsKindNeeds) {
  const std::string head(ContentReader::kHead, 'h');
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> files;
    std::map<int, std::string> reads;
  } cases[] = {
      // "b" is alone in its size; the pair of size 4 is compared at once; the
      // heads of the four of size 2 are their bytes, and the one pair alike
      // in them is compared.
      {"short files",
       {"aaaa", "b", "cc", "aaaa", "dd", "ee", "dd"},
       {{0, "c"}, {2, "h"}, {3, "c"}, {4, "hc"}, {5, "h"}, {6, "hc"}}},
      // Past the head, files alike in it are hashed whole, and only the two
      // of one hash compared; a file whose head differs is read no further.
      {"long files",
       {head + "a", head + "b", "x" + head, head + "a"},
       {{0, "hwc"}, {1, "hw"}, {2, "h"}, {3, "hwc"}}},
      // Two long files alike at the head are compared without a hash.
      {"a pair alike at the head",
       {head + "a", "x" + head, head + "a"},
       {{0, "hc"}, {1, "h"}, {2, "hc"}}},
  };
  for (const Case& c : cases) {
    Board board(c.files);
    board.repeats();
    EXPECT_EQ(board.reads, c.reads) << c.what;
  }
  Board board({"aaaa", "b", "cc", "aaaa"});
  board.repeats();
  // Before any read the files that need none are done.
  EXPECT_EQ(board.done.front(), 2);
}

TEST(RepeatedContents, HashCollisionsMakeNoRepeat) {
  const std::string head(ContentReader::kHead, 'h');
  for (const std::string& start : {std::string(), head}) {
    Board board({start + "aaa", start + "aab", start + "aaa", start + "baa", start + "aab"});
    board.hash = [](const std::string&) { return ContentHash{7, 7}; };
    EXPECT_EQ(board.repeats(), (std::vector<int>{-1, -1, 0, -1, 1})) << start.size();
  }
}

TEST(RepeatedContents, FilesToReadShareTheirSize) {
  EXPECT_EQ(files_to_read({3, 0, 5, 3, 0, 7, 5, 9}),
            (std::vector<bool>{true, false, true, true, false, false, true, false}));
}

}  // namespace
}  // namespace dl
