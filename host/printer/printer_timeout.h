// The printer's time limit for taking one byte: the environment setting
// DLAUDIT_PRINTER_TIMEOUT, in seconds.
#pragma once

namespace dl::host {

constexpr double kDefaultPrinterTimeout = 5.0;
// Longer limits are refused: an hour is already far past any printer.
constexpr double kLongestPrinterTimeout = 3600.0;

// The setting's text, or nullptr when it is not set. Digits with at most one
// decimal point; anything else gives the default:
//   "5" => 5     "0.3" => 0.3     ".5" => 0.5     "2." => 2     "3600" => 3600
//   nullptr, "", "0", "0.0", "-1", "+1", " 5", "5 ", "5s", "1e3", "0x10",
//   ".", "1.2.3", "inf", "nan", "3600.5" => 5 (the default)
double parse_printer_timeout(const char* text);

// parse_printer_timeout() of DLAUDIT_PRINTER_TIMEOUT.
double printer_timeout_from_environment();

}  // namespace dl::host
