// Text values: byte strings of 0 to 32767 characters, each byte a character of
// code 0 to 255 taken as unsigned, and the fourteen operations on them.
//
// Every operation that cannot do its work raises an ErrorCode (5 "Illegal
// function call", 6 "Overflow", 14 "Out of string space") and has no effect.
// Whole numbers are 16-bit; arguments outside that range never occur in the
// program's steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace dl {

// Copying is the copy operation: a copy owns its bytes.
using TextValue = std::string;

constexpr int kMaxTextLength = 32767;

enum class Order { Less, Equal, Greater };

// Unsigned byte order; a proper prefix is the lesser.
//   "A"  , "B"    => Less        "A" , "AB"   => Less
//   ""   , "A"    => Less        "AB", "AB "  => Less
//   "Z"  , "a"    => Less        "\x80", "\x7f" => Greater
Order compare(const TextValue& left, const TextValue& right);
bool greater(const TextValue& left, const TextValue& right);

//   lengths adding up to more than 32767 => code 5
TextValue join(const TextValue& left, const TextValue& right);
// The parts joined from left to right, as join() would, each of its failures
// where it would raise it, but made once.
//   {"A", "BC", "D"} => "ABCD"
TextValue join(std::initializer_list<std::string_view> parts);

int length(const TextValue& text);

//   0 => one byte of code 0     -1, 256 => code 5
TextValue character_of_code(int code);

//   0 => ""     -2 => code 5
TextValue blank_run(int count);

//   ("ABC", 0) => ""   ("ABC", 5) => "ABC"   ("ABC", -1) => code 5
TextValue leftmost(const TextValue& text, int count);
//   ("B:DIR07", 2) => "07"   (.., 0) => ""   (.., 9) => whole text
TextValue rightmost(const TextValue& text, int count);

// Checks in this order:
//   start < 1                 => code 5
//   start == 1                => leftmost(text, count)
//   start > length            => ""  (whatever the count)
//   count < 0                 => code 5
//   otherwise                 => up to count bytes from start
TextValue middle(const TextValue& text, int start, int count);

//   ("", anything) => 0   ("ABC", "") => 1   sub longer than text => 0
int position_of(const TextValue& text, const TextValue& sub);

//   0 => " 0"   7 => " 7"   -1 => "-1"   -32768 => "-32768"
TextValue number_to_text(int value);

// Reads a number from the start of the text; blanks, tabs and line feeds are
// skipped anywhere; "&H1F", "&O17", "&17" are 16-bit patterns; a mark %, # or !
// ends the number; E or D starts an exponent. No digits reads as 0.
//   "01" => 1   "1 2" => 12   "&HFFFF" => -1   "1E" => 1   "AB" => 0
//   "&H10000" => code 6       "1E39" => code 6
double text_to_number(const TextValue& text);

// Rounds halves away from zero: 2.5 => 3, -0.5 => -1.
//   32767.5 => code 6   -32768.4 => -32768   -32768.5 => code 6
std::int16_t real_to_integer(double value);

// The largest text the store may make, for tests of code 14; a larger
// result, or one the allocator refuses, raises code 14.
void set_text_store_limit(std::size_t bytes);

}  // namespace dl
