/*
 * Pins down the edge behaviour of the text functions: comparing, joining, cutting and searching
 * texts, and converting between texts and numbers. Most tests give a function values on both sides
 * of a limit and expect either a result or a particular error code. The limit of the text store is
 * shared state set by a free function, so the tests that lower it raise it to the maximum again
 * before they end.
 */
#include "base/text_value.h"

#include <gtest/gtest.h>

#include <string>

#include "support/expect_code.h"

namespace dl {
namespace {

using std::string_literals::operator""s;

// Bytes compare as unsigned, so 0x80 comes after 0x7F; with signed characters it would come first.
// A text that is a prefix of another is the lesser one, and trailing blanks count: "AB" is less
// than "AB ". The longer keys put the difference at different depths, so a comparison that takes
// several bytes at a time is tested too.
TEST(Compare, UnsignedBytesThenLength) {
  struct Case {
    TextValue left, right;
    Order order;
  } cases[] = {
      {"A", "B", Order::Less},
      {"A", "AB", Order::Less},
      {"", "A", Order::Less},
      {"AB", "AB", Order::Equal},
      {"AB", "AB ", Order::Less},
      {"Z", "a", Order::Less},
      {"\x80", "\x7f", Order::Greater},
      {"\xff", "\x80", Order::Greater},
      {"B", "AB", Order::Greater},
      {"", "", Order::Equal},
      // Keys of 12: the difference in the first eight, in the last four, none.
      {"MODEM    DOC", "MODEL    DOC", Order::Greater},
      {"MODEM    DOC", "MODEM    DOD", Order::Less},
      {"MODEM    DOC", "MODEM    DOC", Order::Equal},
      {"ABCDEFGH\x80XYZ", "ABCDEFGH\x7fXYZ", Order::Greater},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOP", Order::Greater},
      {"ABCDEFGHIJKLMNOP1", "ABCDEFGHIJKLMNOP2", Order::Less},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.left, c.right), c.order) << c.left << " vs " << c.right;
  }
  EXPECT_TRUE(greater(character_of_code(128), character_of_code(127)));
}

TEST(Join, LengthLimit) {
  EXPECT_EQ(join("AB", ""), "AB");
  EXPECT_EQ(join("", "CD"), "CD");
  TextValue half(16384, 'x');
  // 16384 + 16383 = 32767 bytes is the longest text allowed; two halves make 32768, one too many.
  EXPECT_EQ(length(join(half, TextValue(16383, 'y'))), 32767);
  EXPECT_CODE(kIllegalFunctionCall, join(half, half));
}

// Made once, the chain fails where joining its parts one by one would: code 5
// at the first join past 32767 bytes, code 14 at the first the store refuses.
TEST(Join, PartsFailAsTheirChainOfJoins) {
  // An empty part adds nothing and a single part comes back unchanged.
  EXPECT_EQ(join({"A", "", "BC", "D"}), "ABCD");
  EXPECT_EQ(join({"ALONE"}), "ALONE");
  TextValue half(16384, 'x');
  EXPECT_EQ(length(join({half, TextValue(16382, 'y'), "z"})), 32767);
  EXPECT_CODE(kIllegalFunctionCall, join({half, TextValue(16382, 'y'), "zz"}));
  // From here a result of more than 4 bytes is refused. "ABCD" has exactly 4 and still fits.
  set_text_store_limit(4);
  EXPECT_EQ(join({"AB", "CD"}), "ABCD");
  // The first join makes 5 bytes, more than the store holds, before the
  // chain ever passes 32767.
  EXPECT_CODE(kOutOfStringSpace, join({"ABC", "DE", half, half}));
  set_text_store_limit(static_cast<std::size_t>(-1));
  // The same parts with the store unlimited: 3 + 2 + 16384 = 16389 is still allowed, and the last
  // half brings it to 32773, so the length error now comes first.
  EXPECT_CODE(kIllegalFunctionCall, join({"ABC", "DE", half, half}));
}

TEST(CharacterOfCode, RangeAndNul) {
  // Code 0 gives a text of one NUL byte, not an empty one. The expected value needs the s suffix,
  // since a plain "\0" would be read as an empty C string.
  EXPECT_EQ(character_of_code(0), "\0"s);
  EXPECT_EQ(length(character_of_code(0)), 1);
  EXPECT_EQ(character_of_code(255), "\xff");
  EXPECT_CODE(kIllegalFunctionCall, character_of_code(256));
  EXPECT_CODE(kIllegalFunctionCall, character_of_code(-1));
}

// A count of zero is valid and gives an empty text; a negative one is an error.
TEST(BlankRun, Edges) {
  EXPECT_EQ(blank_run(0), "");
  EXPECT_EQ(blank_run(3), "   ");
  EXPECT_CODE(kIllegalFunctionCall, blank_run(-2));
}

// A count beyond the length gives the whole text without padding, zero gives an empty one, and a
// negative count raises an error.
TEST(LeftmostRightmost, Edges) {
  EXPECT_EQ(leftmost("ABC", 0), "");
  EXPECT_EQ(leftmost("ABC", 2), "AB");
  EXPECT_EQ(leftmost("ABC", 5), "ABC");
  EXPECT_CODE(kIllegalFunctionCall, leftmost("ABC", -1));
  EXPECT_EQ(rightmost("B:DIR07", 2), "07");
  EXPECT_EQ(rightmost("B:DIR07", 0), "");
  EXPECT_EQ(rightmost("B:DIR07", 9), "B:DIR07");
  EXPECT_CODE(kIllegalFunctionCall, rightmost("ABC", -1));
}

// Positions count from 1. A start of 0 is an error, a start past the end gives an empty text
// before the count is looked at, and after that a negative count is an error. A count that runs
// past the end is cut: from 2, five characters of "ABC" give "BC".
TEST(Middle, ChecksInOrder) {
  EXPECT_EQ(middle("ABCDEFGHIJKL", 10, 3), "JKL");
  EXPECT_EQ(middle("ABC", 10, 3), "");
  EXPECT_EQ(middle("ABC", 10, -1), "");  // start past the end wins over the count
  EXPECT_EQ(middle("ABC", 2, 5), "BC");
  EXPECT_EQ(middle("ABC", 2, 0), "");
  EXPECT_EQ(middle("ABC", 1, 0), "");
  EXPECT_CODE(kIllegalFunctionCall, middle("ABC", 0, 1));
  EXPECT_CODE(kIllegalFunctionCall, middle("ABC", 1, -1));
  EXPECT_CODE(kIllegalFunctionCall, middle("ABC", 2, -1));
}

// The result counts from 1, with 0 for not found. An empty pattern is found at 1, except in an
// empty text, where the answer is 0.
TEST(PositionOf, Edges) {
  EXPECT_EQ(position_of("MODEM.DOC   ", "."), 6);
  EXPECT_EQ(position_of("README      ", "."), 0);
  EXPECT_EQ(position_of("", "."), 0);
  EXPECT_EQ(position_of("ABC", ""), 1);
  EXPECT_EQ(position_of("", ""), 0);
  EXPECT_EQ(position_of("AB", "ABC"), 0);
  EXPECT_EQ(position_of("ABAB", "BA"), 2);
}

// The first character is the sign's place: a minus, or a blank for zero and above.
TEST(NumberToText, SignOrBlank) {
  EXPECT_EQ(number_to_text(0), " 0");
  EXPECT_EQ(number_to_text(7), " 7");
  EXPECT_EQ(number_to_text(100), " 100");
  EXPECT_EQ(number_to_text(-1), "-1");
  EXPECT_EQ(number_to_text(-32768), "-32768");
  EXPECT_EQ(number_to_text(32767), " 32767");
}

// Reading stops at the first character that cannot continue the number, and text with no number
// gives 0. Blanks, tabs and line feeds are skipped, so "1 2" is 12. An & without H is octal: "&17"
// is 8 + 7 = 15, and "&18" stops before the 8. Hexadecimal values are 16-bit with a sign, so
// &HFFFF is -1.
TEST(TextToNumber, Forms) {
  struct Case {
    TextValue text;
    double value;
  } cases[] = {
      {"01", 1},      {" 5", 5},      {"", 0},
      {"AB", 0},      {"-", 0},       {"E5", 0},
      {"&H", 0},      {"7", 7},       {"99", 99},
      {"-1", -1},     {"&7", 7},      {"1E", 1},
      {"1D", 1},      {"1%", 1},      {"1 2", 12},
      {"\t3\n4", 34}, {"&HFFFF", -1}, {"&hff", 255},
      {"&O17", 15},   {"&17", 15},    {"&18", 1},
      {"1.5", 1.5},   {"1.2.3", 1.2}, {"2E3", 2000},
      {"2d-1", 0.2},  {"+4", 4},      {"1#5", 1},
      {"12AB", 12},   {".5", 0.5},    {"&H7FFF", 32767},
      {"-0", 0},      {"007", 7},     {"123456789012345678", 123456789012345678.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value) << '"' << c.text << '"';
  }
  EXPECT_CODE(kOverflow, text_to_number("&H10000"));
  // Octal 200000 is 2 * 8^5 = 65536, the same value as &H10000 and the first that does not fit in
  // 16 bits.
  EXPECT_CODE(kOverflow, text_to_number("&O200000"));
  EXPECT_CODE(kOverflow, text_to_number("1E39"));
  // Far outside the integer range, but a valid real: the integer limit is applied by
  // real_to_integer().
  EXPECT_NO_THROW(text_to_number("1E9"));
}

// Rounding comes before the range check: 32767.4 becomes 32767 and passes, while 32767.5 becomes
// 32768 and overflows. The same holds below, where -32768.5 would be -32769.
TEST(RealToInteger, HalvesAwayFromZero) {
  EXPECT_EQ(real_to_integer(2.5), 3);
  EXPECT_EQ(real_to_integer(-2.5), -3);
  EXPECT_EQ(real_to_integer(0.5), 1);
  EXPECT_EQ(real_to_integer(-0.5), -1);
  EXPECT_EQ(real_to_integer(2.49), 2);
  EXPECT_EQ(real_to_integer(-32768.4), -32768);
  EXPECT_EQ(real_to_integer(32767.4), 32767);
  EXPECT_CODE(kOverflow, real_to_integer(32767.5));
  EXPECT_CODE(kOverflow, real_to_integer(-32768.5));
  EXPECT_CODE(kOverflow, real_to_integer(text_to_number("1E9")));
}

TEST(TextStore, ExhaustedGivesCode14AndNoEffect) {
  set_text_store_limit(4);
  TextValue kept = "KEPT";
  // The error is raised before the assignment takes place, so kept still holds its old text.
  EXPECT_CODE(kOutOfStringSpace, kept = join("ABC", "DE"));
  EXPECT_EQ(kept, "KEPT");
  EXPECT_CODE(kOutOfStringSpace, blank_run(5));
  // Reading a number needs room as well: these six characters exceed the limit of 4.
  EXPECT_CODE(kOutOfStringSpace, text_to_number("123456"));
  EXPECT_EQ(join("AB", "CD"), "ABCD");
  set_text_store_limit(static_cast<std::size_t>(-1));
}

}  // namespace
}  // namespace dl
