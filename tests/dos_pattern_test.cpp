/*
 * Checks how a file spec is parsed into a drive letter and an 11-character form, and how names are
 * matched against that form.
 */
#include "scan/dos_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace dl {
namespace {

using std::string_literals::operator""s;

TEST(DosPattern, WildcardMatching) {
  struct Case {
    std::string pattern, name;
    bool matched;
  } cases[] = {
      {"C:*.*", "COMMAND.COM", true}, {"C:*.*", "README", true},
      {"C:*.*", "A.B", true},         {"C:DIR??", "DIR", true},
      {"C:DIR??", "DIR7", true},      {"C:DIR??", "DIR12", true},
      {"C:DIR??", "DIRAB", true},     {"C:DIR??", "DIR123", false},
      {"C:DIR??", "DIR1.TXT", false}, {"C:DIR??", "DI", false},
      {"C:DIR99", "DIR99", true},     {"C:dir??", "DIR01", true},
      {"C:*", "README", true},        {"C:*", "READ.ME", false},
      {"C:A*.Z*", "ABC.ZIP", true},   {"C:*.TX?", "A.TX", true},
      {"C:*.TX", "A.TXT", false},     {"C:????????.1?3", "12345678.123", true},
  };
  for (const Case& c : cases) {
    auto pattern = parse_dos_pattern(c.pattern + '\0', 'C');
    ASSERT_TRUE(pattern) << c.pattern;
    EXPECT_EQ(matches(*pattern, c.name), c.matched) << c.pattern << " ~ " << c.name;
  }
}

TEST(DosPattern, InvalidSpecifications) {
  for (std::string spec :
       {":*.*", "CD:*.*", " :*.*", "1:*.*", ",:*.*", "C:A B", "C:.X", "C:A.B.C", "C:*.*:DIR??",
        "C:*:DIR??", "C:DIR*/:DIR??", "C:DIR*\\X", "C:*.*\\", "C:A*.B*:"}) {
    EXPECT_FALSE(parse_dos_pattern(spec + '\0', 'C')) << spec;
  }
  auto pattern = parse_dos_pattern("DIR??\0"s, 'C');
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->drive, 'C');
  EXPECT_EQ(pattern->form83, "DIR??      ");
  // Only the bytes before the code 0 are the file spec.
  EXPECT_EQ(parse_dos_pattern("D:*.*\0junk"s, 'C')->drive, 'D');
}

}  // namespace
}  // namespace dl
