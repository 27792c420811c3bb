/*
 * Checks reply_value(), which takes one line and gives its single value, or none when a comma
 * outside quotes or text after a closing quote spoils the line.
 */
#include "services/reply_rules.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(ReplyRules, TableOfLines) {
  struct Case {
    const char* line;
    bool acceptable;
    const char* value;
  };
  // Blanks around a value are dropped, those inside quotes stay, and a quote may be left unclosed.
  // A quote is special only at the start of the value: in A"B,C" it is a plain character, so the
  // comma still makes the line unacceptable.
  const Case cases[] = {
      {"C", true, "C"},         {"  C D  ", true, "C D"}, {"", true, ""},
      {"   ", true, ""},        {"c", true, "c"},         {"C,D", false, ""},
      {",", false, ""},         {"C,", false, ""},        {"C ,", false, ""},
      {"\"C,D\"", true, "C,D"}, {"\" C", true, " C"},     {"\"", true, ""},
      {"\"\"", true, ""},       {"\"C\" D", false, ""},   {"\"C\",", false, ""},
      {"  \"C\"  ", true, "C"}, {"A\"B", true, "A\"B"},   {"A\"B,C\"", false, ""},
  };
  for (const Case& c : cases) {
    std::optional<TextValue> value = reply_value(c.line);
    ASSERT_EQ(value.has_value(), c.acceptable) << "[" << c.line << "]";
    if (c.acceptable) {
      EXPECT_EQ(*value, c.value) << "[" << c.line << "]";
    }
  }
}

TEST(ReplyRules, BytesAboveAsciiAndControlsStay) {
  // Only the trailing blank goes; the tab is not trimmed as a blank would be.
  EXPECT_EQ(reply_value("\x82\t\x01 "), TextValue("\x82\t\x01"));
}

}  // namespace
}  // namespace dl
