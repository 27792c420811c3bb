#include "base/dos_name.h"

#include <gtest/gtest.h>

#include <optional>

namespace dl {
namespace {

TEST(DosName, Validity) {
  for (const char* name : {"DIR01", "MODEM.DOC", "A.B", "12345678.123", "~$X!.#1", "A-B_C.@{}"}) {
    EXPECT_TRUE(is_dos_name(name)) << name;
  }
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
  for (const char* name : {".", "..", ".profile", "longname.text", "a.b.c", "caf\xc3\xa9"}) {
    EXPECT_EQ(dos_name_of_host_entry(name), std::nullopt) << name;
  }
}

}  // namespace
}  // namespace dl
