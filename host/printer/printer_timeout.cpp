/*
 * Reads a time limit in two stages: a check of the text's shape, then a conversion with a range
 * check. Text that fails at either stage gives the default silently, so callers get a finite,
 * positive number.
 */
#include "host/printer/printer_timeout.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace dl::host {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one '.', and at least one digit.
bool is_plain_decimal(const char* text) {
  int digits = 0;
  int points = 0;
  for (const char* c = text; *c != '\0'; ++c) {
    if (is_digit(*c)) {
      ++digits;
    } else if (*c == '.') {
      ++points;
    } else {
      return false;
    }
  }
  return digits > 0 && points <= 1;
}

}  // namespace

double parse_printer_timeout(const char* text) {
  if (text == nullptr || !is_plain_decimal(text)) return kDefaultPrinterTimeout;
  // from_chars reads '.' whatever the locale says.
  double seconds = 0;
  const char* end = text + std::strlen(text);
  const std::from_chars_result result =
      std::from_chars(text, end, seconds, std::chars_format::fixed);
  // Digits alone can still fail here: a number of 400 nines has the right shape but is out of
  // range for a double.
  if (result.ec != std::errc() || result.ptr != end) return kDefaultPrinterTimeout;
  if (!(seconds > 0) || seconds > kLongestPrinterTimeout) return kDefaultPrinterTimeout;
  return seconds;
}

double printer_timeout_from_environment() {
  return parse_printer_timeout(std::getenv("DLAUDIT_PRINTER_TIMEOUT"));
}

}  // namespace dl::host
