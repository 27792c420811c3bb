#include "scan/file_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scan/search_block.h"

namespace dl {
namespace {

// And back: the content checks open a catalogued file by its key.
TEST(FileKey, FromMatchNamesAndBack) {
  struct Case {
    std::string name, key;
  } cases[] = {
      {"COMMAND.COM", "COMMAND  COM"},  {"README", "README      "}, {"A.B", "A        B  "},
      {"ABCDEFGH.XYZ", "ABCDEFGH XYZ"}, {"X.YZ", "X        YZ "},
  };
  for (const Case& c : cases) {
    SearchBlock block;
    std::copy(c.name.begin(), c.name.end(), block.bytes.begin() + SearchBlock::kNameOffset);
    EXPECT_EQ(file_key_of_match(block), c.key) << c.name;
    EXPECT_EQ(dos_name_of_key(c.key), c.name) << c.key;
  }
}

}  // namespace
}  // namespace dl
