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
  // Per file, its reads in order: e its first bytes, + its last bytes in the
  // same open, t its last bytes alone, w a whole hash, c a compare.
  std::map<int, std::string> reads;
  std::vector<int> done;

  std::vector<int> repeats() {
    std::vector<std::uint64_t> sizes;
    for (const auto& file : files) sizes.push_back(file ? file->size() : 0);
    const std::size_t head = ContentReader::kHead;
    auto tail = [&](int file) {
      const std::string& bytes = *files[file];
      return hash(bytes.substr(bytes.size() > 2 * head ? bytes.size() - head : head));
    };
    ContentProbe probe{
        .ends_of = [&](int file, const std::function<bool(const ContentHash&)>& tail_wanted)
            -> std::optional<FileEnds> {
          reads[file] += 'e';
          if (!files[file]) return std::nullopt;
          FileEnds ends{hash(files[file]->substr(0, head)), std::nullopt};
          if (files[file]->size() > head && tail_wanted(ends.head)) {
            reads[file] += '+';
            ends.tail = tail(file);
          }
          return ends;
        },
        .tail_of = [&](int file) -> std::optional<ContentHash> {
          reads[file] += 't';
          return tail(file);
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

// Files longer than their ends: `middle` between a first and a last kHead
// bytes.
std::string long_file(const std::string& middle) {
  return std::string(ContentReader::kHead, 's') + middle + std::string(ContentReader::kHead, 'e');
}

TEST(RepeatedContents, EachRepeatNamesTheEarliestFileOfItsBytes) {
  const std::string start(ContentReader::kHead, 's');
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
      {"long files alike at their ends, the middle differs",
       {long_file("a"), long_file("b"), long_file("a"), long_file("b"), long_file("c")},
       {-1, -1, 0, 1, -1}},
      {"long files, a copy and others that differ at the start or the end",
       {long_file("a"), "x" + long_file("a").substr(1), long_file("a"),
        long_file("a") + "x" + start},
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
  struct Case {
    const char* what;
    std::vector<std::optional<std::string>> files;
    std::map<int, std::string> reads;
  } cases[] = {
      // "b" is alone in its size; the pair of size 4 is compared at once; the
      // ends of the four of size 2 are their bytes, and the one pair alike
      // in them is compared.
      {"short files",
       {"aaaa", "b", "cc", "aaaa", "dd", "ee", "dd"},
       {{0, "c"}, {2, "e"}, {3, "c"}, {4, "ec"}, {5, "e"}, {6, "ec"}}},
      // The last bytes are read with the first once a file starts as an
      // earlier one did; the first file of that start has them read alone.
      // Files alike in both are hashed whole, and only the two of one hash
      // compared; a file whose start differs is read no further.
      {"long files",
       {long_file("a"), long_file("b"), "x" + long_file("a").substr(1), long_file("a")},
       {{0, "etwc"}, {1, "e+w"}, {2, "e"}, {3, "e+wc"}}},
      // Files that differ in their last bytes are not hashed whole.
      {"long files that differ at the end",
       {long_file("m"), long_file("m").replace(2 * ContentReader::kHead, 1, "x"), long_file("m")},
       {{0, "etc"}, {1, "e+"}, {2, "e+c"}}},
      // Two long files alike in their start are compared without more.
      {"a pair alike at the start",
       {long_file("a"), "x" + long_file("b").substr(1), long_file("b")},
       {{0, "ec"}, {1, "e"}, {2, "e+c"}}},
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
  const std::string ends(2 * ContentReader::kHead, 'h');
  for (const std::string& start : {std::string(), ends}) {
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
