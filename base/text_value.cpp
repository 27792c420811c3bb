#include "base/text_value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "base/ascii.h"
#include "base/failure.h"

namespace dl {
namespace {

std::size_t store_limit = std::numeric_limits<std::size_t>::max();

// Every new text is made here, so that the store's refusal is code 14.
TextValue make_text(const char* bytes, std::size_t count) {
  if (count > store_limit) raise(kOutOfStringSpace);
  return guard_memory(kOutOfStringSpace, [&] { return TextValue(bytes, count); });
}

TextValue make_filled(std::size_t count, char byte) {
  if (count > store_limit) raise(kOutOfStringSpace);
  return guard_memory(kOutOfStringSpace, [&] { return TextValue(count, byte); });
}

bool skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void set_text_store_limit(std::size_t bytes) { store_limit = bytes; }

Order compare(const TextValue& left, const TextValue& right) {
  const std::size_t shorter = std::min(left.size(), right.size());
  const auto* a = reinterpret_cast<const unsigned char*>(left.data());
  const auto* b = reinterpret_cast<const unsigned char*>(right.data());
  // Eight bytes at a time, then one: the sort and the lookup compare keys
  // copied an instant before, and the wide loads of a library memcmp would
  // wait for those copies to reach the cache.
  std::size_t at = 0;
  for (; at + 8 <= shorter; at += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    if (x != y) break;
  }
  for (; at < shorter; ++at) {
    if (a[at] != b[at]) return a[at] < b[at] ? Order::Less : Order::Greater;
  }
  if (left.size() < right.size()) return Order::Less;
  if (left.size() > right.size()) return Order::Greater;
  return Order::Equal;
}

bool greater(const TextValue& left, const TextValue& right) {
  return compare(left, right) == Order::Greater;
}

TextValue join(const TextValue& left, const TextValue& right) {
  std::size_t total = left.size() + right.size();
  if (total > static_cast<std::size_t>(kMaxTextLength)) raise(kIllegalFunctionCall);
  TextValue result = make_filled(total, '\0');
  if (!left.empty()) std::memcpy(result.data(), left.data(), left.size());
  if (!right.empty()) std::memcpy(result.data() + left.size(), right.data(), right.size());
  return result;
}

TextValue join(std::initializer_list<std::string_view> parts) {
  // Each join of the chain makes a text as long as the parts so far.
  std::size_t total = 0;
  bool first = true;
  for (std::string_view part : parts) {
    total += part.size();
    if (first) {
      first = false;
      continue;
    }
    if (total > static_cast<std::size_t>(kMaxTextLength)) raise(kIllegalFunctionCall);
    if (total > store_limit) raise(kOutOfStringSpace);
  }
  TextValue result = make_filled(total, '\0');
  std::size_t at = 0;
  for (std::string_view part : parts) {
    if (!part.empty()) std::memcpy(result.data() + at, part.data(), part.size());
    at += part.size();
  }
  return result;
}

int length(const TextValue& text) { return static_cast<int>(text.size()); }

TextValue character_of_code(int code) {
  if (code < 0 || code > 255) raise(kIllegalFunctionCall);
  char byte = static_cast<char>(static_cast<unsigned char>(code));
  return make_text(&byte, 1);
}

TextValue blank_run(int count) {
  if (count < 0) raise(kIllegalFunctionCall);
  return make_filled(static_cast<std::size_t>(count), ' ');
}

TextValue leftmost(const TextValue& text, int count) {
  if (count < 0) raise(kIllegalFunctionCall);
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  return make_text(text.data(), n);
}

TextValue rightmost(const TextValue& text, int count) {
  if (count < 0) raise(kIllegalFunctionCall);
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  return make_text(text.data() + (text.size() - n), n);
}

TextValue middle(const TextValue& text, int start, int count) {
  if (start < 1) raise(kIllegalFunctionCall);
  if (start == 1) return leftmost(text, count);
  if (static_cast<std::size_t>(start) > text.size()) return make_text(nullptr, 0);
  if (count < 0) raise(kIllegalFunctionCall);
  std::size_t from = static_cast<std::size_t>(start) - 1;
  std::size_t n = std::min(text.size() - from, static_cast<std::size_t>(count));
  return make_text(text.data() + from, n);
}

int position_of(const TextValue& text, const TextValue& sub) {
  if (text.empty()) return 0;
  if (sub.empty()) return 1;
  std::size_t found = text.find(sub);
  return found == TextValue::npos ? 0 : static_cast<int>(found) + 1;
}

TextValue number_to_text(int value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long>(value) : value);
  std::string written = (value < 0 ? "-" : " ") + digits;
  return make_text(written.data(), written.size());
}

namespace {

// A number's text as text_to_number reads it: blanks, tabs and line feeds are
// passed over wherever they stand.
class NumberReader {
 public:
  explicit NumberReader(const TextValue& text) : text_(text) {}
  // The next byte that counts, or -1 at the end.
  int peek() {
    while (at_ < text_.size() && skipped(text_[at_])) ++at_;
    return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1;
  }
  void take() { ++at_; }

 private:
  const TextValue& text_;
  std::size_t at_ = 0;
};

// What follows "&": "H1F" hexadecimal, "O17" or "17" octal, digits up to the
// first that the base does not have. A 16-bit pattern, read as signed.
double read_pattern(NumberReader& reader) {
  int base = 8;
  int c = ascii_upper(reader.peek());
  if (c == 'H') {
    base = 16;
    reader.take();
  } else if (c == 'O') {
    reader.take();
  }
  std::uint32_t pattern = 0;
  for (;;) {
    int d = ascii_upper(reader.peek());
    int digit = -1;
    if (d >= '0' && d <= '9') digit = d - '0';
    if (base == 16 && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
    if (digit < 0 || digit >= base) break;
    pattern = pattern * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    if (pattern > 0xFFFF) raise(kOverflow);
    reader.take();
  }
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
}

// A sign, digits and at most one point, as they stand, for strtod.
std::string read_decimal(NumberReader& reader) {
  std::string number;
  int c = reader.peek();
  if (c == '-' || c == '+') {
    number += static_cast<char>(c);
    reader.take();
  }
  bool point = false;
  for (c = reader.peek();; c = reader.peek()) {
    if (c >= '0' && c <= '9') {
      number += static_cast<char>(c);
    } else if (c == '.' && !point) {
      point = true;
      number += '.';
    } else {
      break;
    }
    reader.take();
  }
  return number;
}

// What ends the number: a type mark %, # or ! (power 0), or E or D with an
// optional sign and digits (the power of ten they give).
long read_exponent(NumberReader& reader) {
  long exponent = 0;
  int mark = ascii_upper(reader.peek());
  if (mark == '%' || mark == '#' || mark == '!') {
    reader.take();
  } else if (mark == 'E' || mark == 'D') {
    reader.take();
    int sign = 1;
    int c = reader.peek();
    if (c == '-' || c == '+') {
      if (c == '-') sign = -1;
      reader.take();
    }
    for (c = reader.peek(); c >= '0' && c <= '9'; c = reader.peek()) {
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
      reader.take();
    }
    exponent *= sign;
  }
  return exponent;
}

}  // namespace

double text_to_number(const TextValue& source) {
  // Works on a copy, as the store does.
  TextValue text = make_text(source.data(), source.size());
  NumberReader reader(text);
  double value = 0;
  if (reader.peek() == '&') {
    reader.take();
    value = read_pattern(reader);
    long exponent = read_exponent(reader);
    if (exponent != 0) value = value * std::pow(10.0, static_cast<double>(exponent));
  } else {
    std::string number = read_decimal(reader);
    long exponent = read_exponent(reader);
    if (number.find_first_of("0123456789") == std::string::npos) return 0;
    if (number.back() == '.') number += '0';
    number += 'e' + std::to_string(exponent);
    value = std::strtod(number.c_str(), nullptr);
  }
  const double range = std::ldexp(1.0, 127);
  if (!std::isfinite(value) || std::fabs(value) >= range) raise(kOverflow);
  if (std::fabs(value) < std::ldexp(1.0, -128)) value = 0;
  return value;
}

std::int16_t real_to_integer(double value) {
  double rounded = std::round(value);  // halves away from zero
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) raise(kOverflow);
  return static_cast<std::int16_t>(rounded);
}

}  // namespace dl
