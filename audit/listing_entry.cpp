/*
 * Builds a listing line for a file in the naming style that the listing itself uses more. One
 * function counts dotted and columnar names among the listing's lines; the other takes the chosen
 * form and appends name, size, date and description at fixed columns, padding as it goes.
 */
#include "audit/listing_entry.h"

#include <cstdio>
#include <string>

#include "audit/listing_key.h"

namespace dl {
namespace {

constexpr std::size_t kDescriptionColumns = 45;

TextValue trimmed(TextValue text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TextValue padded(TextValue text, std::size_t columns) {
  if (text.size() < columns) text.append(columns - text.size(), ' ');
  return text;
}

TextValue name_columns(const TextValue& key, NameForm form) {
  if (form == NameForm::Columnar) return key;
  TextValue name = trimmed(key.substr(0, 8));
  // A key such as "README " is shorter than 9, and `substr` throws when it starts past the end.
  TextValue extension = trimmed(key.size() > 9 ? key.substr(9) : TextValue());
  if (!extension.empty()) name += "." + extension;
  return padded(name, 12);
}

}  // namespace

NameForm usual_name_form(const ListingText& listing) {
  int dotted = 0;
  int columnar = 0;
  for (std::size_t i = 1; i < listing.lines.size(); ++i) {
    const TextValue text = line_text(listing, listing.lines[i]);
    if (!names_a_file(text)) continue;
    if (text.substr(0, 12).find('.') != TextValue::npos) {
      ++dotted;
    } else {
      ++columnar;
    }
  }
  return columnar > dotted ? NameForm::Columnar : NameForm::Dotted;
}

TextValue listing_entry(const TextValue& key, NameForm form, std::uint64_t size,
                        const std::optional<host::FileDate>& date, const TextValue& description) {
  TextValue line = name_columns(key, form);
  TextValue digits = std::to_string(size);
  // 17 gets one blank and six more before its two digits; from eight digits on, only the one blank
  // remains.
  line += " " + std::string(digits.size() < 8 ? 8 - digits.size() : 0, ' ') + digits;
  TextValue shown = description.substr(0, kDescriptionColumns);
  for (char& c : shown) {
    // Without the cast, bytes above 127 could be negative and be blanked too.
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  // Trimmed after the control bytes became blanks, so a description of nothing but line ends
  // counts as none.
  shown = trimmed(shown);
  if (date) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d-%02d-%02d", date->month % 100, date->day % 100,
                  date->year % 100);
    line += "  " + TextValue(text);
  } else if (!shown.empty()) {
    // Ten blanks take the place of two blanks and an eight-character date, which keeps the
    // description at column 34.
    line += std::string(10, ' ');
  }
  if (!shown.empty()) line += "  " + shown;
  return line;
}

}  // namespace dl
