/*
 * Checks the rule for 8.3 names and the two ways a host file name is folded to one:
 * dos_name_of_host_entry(), which gives a text, and fold_host_entry(), which in one pass gives a
 * packed name, its length and a mask of the letters that were lower case. The slower way serves as
 * the measure for the fast one over some eleven thousand names.
 */
#include "base/dos_name.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/packed_name.h"

namespace dl {
namespace {

TEST(DosName, Validity) {
  for (const char* name : {"DIR01", "MODEM.DOC", "A.B", "12345678.123", "~$X!.#1", "A-B_C.@{}"}) {
    EXPECT_TRUE(is_dos_name(name)) << name;
  }
  // Refused for their shape are empty parts, a second dot, and more than 8 or 3 characters; the
  // others hold a byte that is not allowed, such as a blank, a tab or one above ASCII.
  for (const char* name :
       {"",    ".",   "..",   ".X",  "X.",  "A.B.C", "ABCDEFGHI", "A.BCDE", "A B",
        "A*B", "A/B", "A\\B", "A:B", "A+B", "A,B",   "A;B",       "A=B",    "A<B",
        "A>B", "A?B", "A[B",  "A]B", "A|B", "A\"B",  "\xe9",      "A\x7f",  "A\tB"}) {
    EXPECT_FALSE(is_dos_name(name)) << name;
  }
}

TEST(DosName, HostEntriesFoldToUpperCase) {
  EXPECT_EQ(dos_name_of_host_entry("dir01"), "DIR01");
  EXPECT_EQ(dos_name_of_host_entry("Bbs.Err"), "BBS.ERR");
  // Names that do not fit are left out, not cut to fit: longname.text has four characters after
  // the dot.
  for (const char* name : {".", "..", ".profile", "longname.text", "a.b.c", "caf\xc3\xa9"}) {
    EXPECT_EQ(dos_name_of_host_entry(name), std::nullopt) << name;
  }
}

// Bit 11 of the mask belongs to the first character, bit 10 to the second and so on, the dot
// counted. Zed.doc sets bits 10 and 9 for e and d, skips bit 8 for the dot, and sets 7, 6 and 5.
TEST(DosName, OnePassFoldPacksTheNameAndItsLowerCase) {
  struct Case {
    const char* host_name;
    const char* dos_name;  // "" when none
    std::uint16_t lower_case;
  } cases[] = {
      {"Zed.doc", "ZED.DOC", 0b0110'1110'0000},
      {"DIR01", "DIR01", 0},
      {"abcdefgh.ijk", "ABCDEFGH.IJK", 0b1111'1111'0111},
      {"~$x!.#1", "~$X!.#1", 0b0010'0000'0000},
      {".", "", 0},
      {"..", "", 0},
      {"long name.txt", "", 0},
      {"abcdefghi", "", 0},
      {"abcdefgh.ijkl", "", 0},
      {"abcdefghijklm", "", 0},
      {"a.b.c", "", 0},
      {"x.", "", 0},
      {"caf\xc3\xa9", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host_name);
    FoldedName folded = fold_host_entry(c.host_name);
    EXPECT_EQ(folded.length, std::string(c.dos_name).size());
    // Length 0 is the answer for a name that has no DOS form; the other fields are not looked at
    // then.
    if (folded.length == 0) continue;
    EXPECT_EQ(unpack(folded.dos_name), c.dos_name);
    EXPECT_EQ(folded.lower_case, c.lower_case);
  }
}

// The one-pass fold is the rule of is_dos_name() and ascii_upper(), on every
// name of up to four bytes from bytes that test each of its branches, and on
// names around the longest.
TEST(DosName, OnePassFoldAgreesWithTheRule) {
  const std::string bytes = std::string("aZ.* ~0\xe9") + '\x7f' + '!';
  std::vector<std::string> names = {""};
  // The list grows while it is walked: each name under four bytes adds its ten extensions, 1 + 10
  // + 100 + 1000 + 10000 in all. It goes by index because push_back may move the elements.
  for (std::size_t size = 0; size < names.size() && names[size].size() < 4; ++size) {
    for (char byte : bytes) names.push_back(names[size] + byte);
  }
  for (const char* name :
       {"abcdefgh", "abcdefghi", "abcdefgh.", "abcdefgh.a", "abcdefgh.abc", "abcdefgh.abcd",
        "abcdefg.abc.", "a.bc", "abcdefghijkl", "ABCDEFGH.ABC"}) {
    names.push_back(name);
  }
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::optional<std::string> expected = dos_name_of_host_entry(name);
    FoldedName folded = fold_host_entry(name.c_str());
    ASSERT_EQ(folded.length, expected ? expected->size() : 0);
    if (!expected) continue;
    EXPECT_EQ(unpack(folded.dos_name), *expected);
    EXPECT_EQ(folded.dos_name, pack(*expected));
    std::uint16_t lower_case = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (name[i] != (*expected)[i])
        lower_case = static_cast<std::uint16_t>(lower_case | 1u << (11 - i));
    }
    EXPECT_EQ(folded.lower_case, lower_case);
  }
}

// The last name shows that bytes outside ASCII survive packing. Packed names also compare as their
// texts do here: a name comes before a longer one that begins with it.
TEST(PackedName, UnpackGivesBackEveryLength) {
  for (const char* name :
       {"A", "AB", "ABCDEFG", "ABCDEFGH", "ABCDEFGH.", "ABCDEFGH.I", "ABCDEFGH.IJK", "\xff\x01"}) {
    EXPECT_EQ(unpack(pack(name)), name);
  }
  EXPECT_EQ(unpack(PackedName{}), "");
  EXPECT_LT(pack("A"), pack("A.B"));
  EXPECT_LT(pack("ABCDEFGH"), pack("ABCDEFGH.A"));
}

}  // namespace
}  // namespace dl
