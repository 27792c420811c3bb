#include "base/text_value.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "base/failure.h"

namespace dl {
namespace {

std::size_t store_limit = std::numeric_limits<std::size_t>::max();

// Every new text is made here, so that the store's refusal is code 14.
TextValue make_text(const char* bytes, std::size_t count) {
  if (count > store_limit) raise(14);
  try {
    return TextValue(bytes, count);
  } catch (const std::bad_alloc&) {
    raise(14);
  }
}

TextValue make_filled(std::size_t count, char byte) {
  if (count > store_limit) raise(14);
  try {
    return TextValue(count, byte);
  } catch (const std::bad_alloc&) {
    raise(14);
  }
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

bool less(const TextValue& left, const TextValue& right) {
  return compare(left, right) == Order::Less;
}

bool greater(const TextValue& left, const TextValue& right) {
  return compare(left, right) == Order::Greater;
}

TextValue join(const TextValue& left, const TextValue& right) {
  std::size_t total = left.size() + right.size();
  if (total > static_cast<std::size_t>(kMaxTextLength)) raise(5);
  TextValue result = make_filled(total, '\0');
  if (!left.empty()) std::memcpy(result.data(), left.data(), left.size());
  if (!right.empty()) std::memcpy(result.data() + left.size(), right.data(), right.size());
  return result;
}

int length(const TextValue& text) { return static_cast<int>(text.size()); }

TextValue character_of_code(int code) {
  if (code < 0 || code > 255) raise(5);
  char byte = static_cast<char>(static_cast<unsigned char>(code));
  return make_text(&byte, 1);
}

TextValue blank_run(int count) {
  if (count < 0) raise(5);
  return make_filled(static_cast<std::size_t>(count), ' ');
}

TextValue leftmost(const TextValue& text, int count) {
  if (count < 0) raise(5);
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  return make_text(text.data(), n);
}

TextValue rightmost(const TextValue& text, int count) {
  if (count < 0) raise(5);
  std::size_t n = std::min(text.size(), static_cast<std::size_t>(count));
  return make_text(text.data() + (text.size() - n), n);
}

TextValue middle(const TextValue& text, int start, int count) {
  if (start < 1) raise(5);
  if (start == 1) return leftmost(text, count);
  if (static_cast<std::size_t>(start) > text.size()) return make_text(nullptr, 0);
  if (count < 0) raise(5);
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

double text_to_number(const TextValue& source) {
  // Works on a copy, as the store does.
  TextValue text = make_text(source.data(), source.size());
  std::size_t at = 0;
  auto peek = [&]() -> int {
    while (at < text.size() && skipped(text[at])) ++at;
    return at < text.size() ? static_cast<unsigned char>(text[at]) : -1;
  };
  auto upper = [](int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; };

  double value = 0;
  bool have_value = false;

  if (peek() == '&') {
    ++at;
    int base = 8;
    int c = upper(peek());
    if (c == 'H') {
      base = 16;
      ++at;
    } else if (c == 'O') {
      ++at;
    }
    std::uint32_t pattern = 0;
    for (;;) {
      int d = upper(peek());
      int digit = -1;
      if (d >= '0' && d <= '9') digit = d - '0';
      if (base == 16 && d >= 'A' && d <= 'F') digit = d - 'A' + 10;
      if (digit < 0 || digit >= base) break;
      pattern = pattern * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
      if (pattern > 0xFFFF) raise(6);
      ++at;
    }
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(pattern));
    have_value = true;
  }

  std::string number;  // sign, digits and one point, for strtod
  if (!have_value) {
    int c = peek();
    if (c == '-' || c == '+') {
      number += static_cast<char>(c);
      ++at;
    }
    bool point = false;
    for (;;) {
      c = peek();
      if (c >= '0' && c <= '9') {
        number += static_cast<char>(c);
      } else if (c == '.' && !point) {
        point = true;
        number += '.';
      } else {
        break;
      }
      ++at;
    }
  }

  long exponent = 0;
  int mark = upper(peek());
  if (mark == '%' || mark == '#' || mark == '!') {
    ++at;
  } else if (mark == 'E' || mark == 'D') {
    ++at;
    int sign = 1;
    int c = peek();
    if (c == '-' || c == '+') {
      if (c == '-') sign = -1;
      ++at;
    }
    for (c = peek(); c >= '0' && c <= '9'; c = peek()) {
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
      ++at;
    }
    exponent *= sign;
  }

  if (!have_value) {
    bool any_digit = number.find_first_of("0123456789") != std::string::npos;
    if (!any_digit) return 0;
    std::size_t digits = number[0] == '-' || number[0] == '+' ? 1 : 0;
    if (exponent == 0 && number.size() - digits <= 15 && number.find('.') == std::string::npos) {
      // A whole number without exponent is exact in a double: no strtod
      // (a listing's tag is read so for every name it lists).
      double whole = 0;
      for (; digits < number.size(); ++digits) whole = whole * 10 + (number[digits] - '0');
      value = number[0] == '-' ? -whole : whole;
    } else {
      if (number.back() == '.') number += '0';
      number += 'e' + std::to_string(exponent);
      value = std::strtod(number.c_str(), nullptr);
    }
  } else if (exponent != 0) {
    value = value * std::pow(10.0, static_cast<double>(exponent));
  }

  const double range = std::ldexp(1.0, 127);
  if (!std::isfinite(value) || std::fabs(value) >= range) raise(6);
  if (std::fabs(value) < std::ldexp(1.0, -128)) value = 0;
  return value;
}

std::int16_t real_to_integer(double value) {
  double rounded = std::round(value);  // halves away from zero
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) raise(6);
  return static_cast<std::int16_t>(rounded);
}

void exchange(TextValue& a, TextValue& b) { std::swap(a, b); }

}  // namespace dl
