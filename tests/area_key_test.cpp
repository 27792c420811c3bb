#include "audit/area_key.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

// And back: a file of an area is opened by the name its key was made from.
TEST(AreaKey, EightThreeNamesInColumnsOthersAsTheyAre) {
  struct Case {
    std::string name, key;
  } cases[] = {
      {"MODEM.DOC", "MODEM    DOC"},
      {"readme.txt", "readme   txt"},
      {"README", "README      "},
      {"A.B", "A        B  "},
      {"ABCDEFGH.XYZ", "ABCDEFGH XYZ"},
      {"Long-Name.tar.gz", "Long-Name.tar.gz"},
      {"ABCDEFGHI.TXT", "ABCDEFGHI.TXT"},
      {".profile", ".profile"},
      {"X.", "X."},
      {"my file.zip", "\"my file.zip\""},
      {"MODEM    DOC", "\"MODEM    DOC\""},  // never the key of MODEM.DOC
      {"\"q\"", "\"\"q\"\""},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(area_key(c.name), c.key) << c.name;
    EXPECT_EQ(name_of_area_key(c.key), c.name) << c.key;
  }
}

TEST(AreaKey, ShownWithoutControlBytes) {
  EXPECT_EQ(shown_key("ctl\x01\x1b"
                      "x\x7f"),
            "ctl??x?");
  EXPECT_EQ(shown_key("MODEM    DOC"), "MODEM    DOC");
  EXPECT_EQ(shown_key("caf\xc3\xa9"), "caf\xc3\xa9");
}

}  // namespace
}  // namespace dl
