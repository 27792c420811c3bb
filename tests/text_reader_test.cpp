// A plain line taken at once reads as the line reader reads it: the same
// text, the same end, the same place after it, in every mix of line ends,
// NULs, lone LFs, the 0x1A end and lines past 255 characters.
#include "services/text_reader.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace dl {
namespace {

using namespace std::string_literals;

struct ReadLine {
  std::string text;
  LineEnding ending;
  std::size_t after;
  bool operator==(const ReadLine&) const = default;
};

std::vector<ReadLine> read_by_the_reader(const std::string& bytes, LoneLineFeed lone) {
  MemoryBytes source(bytes);
  std::vector<ReadLine> lines;
  while (source.peek() >= 0) {
    EndedLine line = read_ended_line(source, lone);
    lines.push_back({line.text, line.ending, source.position()});
  }
  return lines;
}

std::vector<ReadLine> read_plain_first(const std::string& bytes, LoneLineFeed lone) {
  MemoryBytes source(bytes);
  std::vector<ReadLine> lines;
  std::string_view plain;
  TextValue text;
  while (source.peek() >= 0) {
    if (std::optional<LineEnding> ending = source.take_plain_line(plain)) {
      lines.push_back({std::string(plain), *ending, source.position()});
    } else {
      LineEnding read = read_ended_line_into(source, lone, text);
      lines.push_back({text, read, source.position()});
    }
  }
  return lines;
}

TEST(MemoryBytes, PlainLinesReadAsTheReaderReadsThem) {
  const std::vector<std::string> cases = {
      ""s,           "A"s,        "AB\r\nCD\r\n"s, "AB\rCD"s,    "AB\nCD\r\n"s,  "A\0B\r\n"s,
      "\r\n\r\n"s,   "\r"s,       "A\r"s,          "\n\rA\r\n"s, "AB\x1A\r\nC"s, "\x1A"s,
      "A\n\r\nB\r"s, "\0\0\r\n"s, "X\r\r\n"s,
  };
  std::vector<std::string> all = cases;
  all.push_back(std::string(255, 'L') + "\r\nNEXT");
  all.push_back(std::string(254, 'L') + "\r\n");
  all.push_back(std::string(256, 'L'));
  all.push_back(std::string(600, 'L') + "\n" + std::string(300, 'M'));
  // Random bytes over the ones the rules turn on, with long runs among them.
  std::mt19937 random(1989);
  const char alphabet[] = {'A', 'b', ' ', '\r', '\n', '\0', '\x1A', '\x80'};
  for (int i = 0; i < 3000; ++i) {
    std::string bytes;
    const int pieces = static_cast<int>(random() % 12);
    for (int piece = 0; piece < pieces; ++piece) {
      if (random() % 8 == 0) {
        bytes.append(random() % 400, 'R');
      } else {
        bytes += alphabet[random() % (i % 2 == 0 ? 6 : 8)];
      }
    }
    all.push_back(bytes);
  }
  for (const std::string& bytes : all) {
    for (LoneLineFeed lone : {LoneLineFeed::InLine, LoneLineFeed::EndsLine}) {
      ASSERT_EQ(read_plain_first(bytes, lone), read_by_the_reader(bytes, lone))
          << testing::PrintToString(bytes);
    }
  }
}

}  // namespace
}  // namespace dl
