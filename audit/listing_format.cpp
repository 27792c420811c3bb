/*
 * Turns a listing line into a role, a name and, where the layout gives one, a byte size.
 * `read_listing_line` picks out the end mark and the lines that cannot start an entry, then
 * applies the rules of the given form; what those refuse is a comment. `FormatGuess` tries the
 * same layout matchers on lines as they come, to settle which form to read with. The helpers pass
 * views into the caller's line, and only the resulting name is copied.
 */
#include "audit/listing_format.h"

#include "base/ascii.h"

namespace dl {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the line may start an entry, by its first bytes.
bool starts_entry(std::string_view line, ListingFormat format) {
  if (line.empty()) return false;
  switch (line[0]) {
    case ' ':
    case '\t':
    case '-':
    case '=':
    case ';':
    case '*':
    case '|': return false;
    case '.': return line.size() > 1 && line[1] != ' ';
    default: break;
  }
  // The cast makes bytes above 127 compare as such even where `char` is signed.
  return format == ListingFormat::Descript || static_cast<unsigned char>(line[0]) <= 127;
}

// The entry's name, and where in the line it ends (past its closing quote).
struct NameField {
  std::string_view name;
  std::size_t end = 0;
};

// Needs a line that is not empty, which `starts_entry` has made sure of. For "My Doc.txt" in
// quotes the name has 10 characters and `end` is 12; without a closing quote the name runs to the
// line's end.
NameField name_field(std::string_view line) {
  if (line[0] == '"') {
    std::size_t close = line.find('"', 1);
    if (close == std::string_view::npos) return {line.substr(1), line.size()};
    return {line.substr(1, close - 1), close + 1};
  }
  // A loop of its own: find_first_of searches its three bytes once for every
  // byte of the line.
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\x04') ++end;
  return {line.substr(0, end), end};
}

// Digits with commas between them as a byte count; none for anything else.
std::optional<std::uint64_t> byte_count(std::string_view text) {
  // Digits at both ends mean that commas can only stand inside: "11,258" gives 11258, ",258" gives
  // none.
  if (text.empty() || !is_digit(text.front()) || !is_digit(text.back())) return std::nullopt;
  std::uint64_t count = 0;
  for (char c : text) {
    if (c == ',') continue;
    if (!is_digit(c)) return std::nullopt;
    // Tested before multiplying, so that ten times the count plus a digit of 9 still fits. A count
    // too large gives none instead of wrapping round.
    if (count > (UINT64_MAX - 9) / 10) return std::nullopt;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return count;
}

// A size column's text: a byte count, or a count rounded to K, M or G.
bool is_size_text(std::string_view text) {
  if (!text.empty()) {
    char last = static_cast<char>(ascii_upper(static_cast<unsigned char>(text.back())));
    if (last == 'K' || last == 'M' || last == 'G') text.remove_suffix(1);
  }
  // Looks at what is left once the unit letter is gone, so "K" alone is no size.
  if (text.empty() || !is_digit(text.front())) return false;
  for (char c : text) {
    if (!is_digit(c) && c != ',' && c != '.') return false;
  }
  return true;
}

// "NN-NN-NN" or "NN-NN-NNN" at `at`, then the line's end or a blank.
bool pcb_date_at(std::string_view line, std::size_t at) {
  auto digits = [&](std::size_t from, std::size_t count) {
    if (from + count > line.size()) return false;
    for (std::size_t i = from; i < from + count; ++i) {
      if (!is_digit(line[i])) return false;
    }
    return true;
  };
  // The bounds tests come before the bytes they guard; a line that stops within the date is
  // refused, not read past.
  if (!digits(at, 2) || at + 2 >= line.size() || line[at + 2] != '-' || !digits(at + 3, 2) ||
      at + 5 >= line.size() || line[at + 5] != '-' || !digits(at + 6, 2)) {
    return false;
  }
  std::size_t end = at + 8;
  // Takes the third digit of a year such as the 102 in "07-23-102".
  if (end < line.size() && is_digit(line[end])) ++end;
  return end == line.size() || line[end] == ' ';
}

// PCBoard's columns: the name within columns 1-12 and a blank in column 13,
// the size ending at column 21 or 22, two blanks, the date.
std::optional<LineReading> pcb_entry(std::string_view line) {
  NameField field = name_field(line);
  // A line of 12 bytes or fewer has no column 13, which the loop below reads.
  if (field.name.empty() || field.end > 12 || line.size() <= 12) return std::nullopt;
  for (std::size_t i = field.end; i <= 12; ++i) {
    if (line[i] != ' ') return std::nullopt;
  }
  // Indexes count from 0, so 20 and 21 are columns 21 and 22. With "27K" in columns 19-21, `last`
  // is 20, the two blanks are at 21 and 22, and the date starts at 23.
  for (std::size_t last : {std::size_t{20}, std::size_t{21}}) {
    if (last + 3 >= line.size() || line[last] == ' ') continue;
    if (line[last + 1] != ' ' || line[last + 2] != ' ' || !pcb_date_at(line, last + 3)) continue;
    std::size_t first = line.find_last_of(' ', last) + 1;
    if (first < 13) continue;
    // Anything but blanks between the name and the size means that the line is not in these
    // columns.
    bool blanks_before =
        line.substr(12, first - 12).find_first_not_of(' ') == std::string_view::npos;
    std::string_view size = line.substr(first, last + 1 - first);
    if (!blanks_before || !is_size_text(size)) continue;
    // A rounded size such as "27K" passes as a size column but is no byte count, so the entry
    // carries no size.
    return LineReading{LineRole::Entry, std::string(field.name), byte_count(size)};
  }
  return std::nullopt;
}

// Splits off the next blank-separated word of `rest`.
std::string_view next_word(std::string_view& rest) {
  // Past the last word this gives an empty one, so callers can take several words in a row and
  // leave a short line to fail their tests.
  std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    rest = {};
    return {};
  }
  rest.remove_prefix(start);
  std::size_t end = rest.find(' ');
  std::string_view word = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
  return word;
}

bool shaped(std::string_view word, std::string_view shape) {  // '9' a digit, else itself
  if (word.size() != shape.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (shape[i] == '9' ? !is_digit(word[i]) : word[i] != shape[i]) return false;
  }
  return true;
}

// NAME  MM/DD/YYYY HH:MM AM|PM  N Bytes, as a directory listing of a later
// system writes it.
std::optional<LineReading> bytes_entry(std::string_view line) {
  NameField field = name_field(line);
  if (field.name.empty() || field.end >= line.size() || line[field.end] != ' ') {
    return std::nullopt;
  }
  std::string_view rest = line.substr(field.end);
  std::string_view date = next_word(rest);
  std::string_view time = next_word(rest);
  std::string_view half = next_word(rest);
  std::string_view count = next_word(rest);
  std::string_view unit = next_word(rest);
  // Only the shape is tested, not whether month or hour is in range. The second time shape admits
  // an hour of one digit.
  if (!shaped(date, "99/99/9999") || !(shaped(time, "99:99") || shaped(time, "9:99"))) {
    return std::nullopt;
  }
  if (half.size() != 2 || (ascii_upper(half[0]) != 'A' && ascii_upper(half[0]) != 'P') ||
      ascii_upper(half[1]) != 'M') {
    return std::nullopt;
  }
  std::optional<std::uint64_t> size = byte_count(count);
  // Here a byte count is required, unlike in `pcb_entry`. Words after the unit are not looked at.
  if (!size || (unit != "Bytes" && unit != "Byte" && unit != "bytes" && unit != "byte")) {
    return std::nullopt;
  }
  return LineReading{LineRole::Entry, std::string(field.name), size};
}

}  // namespace

std::optional<ListingFormat> listing_format_named(std::string_view name) {
  std::string folded = ascii_upper(name);
  if (folded == "AUTO") return ListingFormat::Auto;
  if (folded == "PLAIN") return ListingFormat::Plain;
  if (folded == "PCB") return ListingFormat::Pcb;
  if (folded == "BYTES") return ListingFormat::Bytes;
  if (folded == "DESCRIPT") return ListingFormat::Descript;
  return std::nullopt;
}

// These names are lower case; `listing_format_named` folds its input, so it reads them back.
const char* listing_format_name(ListingFormat format) {
  switch (format) {
    case ListingFormat::Auto: return "auto";
    case ListingFormat::Plain: return "plain";
    case ListingFormat::Pcb: return "pcb";
    case ListingFormat::Bytes: return "bytes";
    case ListingFormat::Descript: return "descript";
  }
  return "";
}

LineReading read_listing_line(std::string_view line, ListingFormat format) {
  // Comes first because "~" would otherwise pass `starts_entry` and become an entry of that name.
  if (line == "~") return {LineRole::End};
  if (!starts_entry(line, format)) return {};
  switch (format) {
    case ListingFormat::Pcb:
      if (std::optional<LineReading> entry = pcb_entry(line)) return *entry;
      return {};
    case ListingFormat::Bytes:
      if (std::optional<LineReading> entry = bytes_entry(line)) return *entry;
      return {};
    case ListingFormat::Auto:
    case ListingFormat::Plain:
    case ListingFormat::Descript: {
      std::string_view name = name_field(line).name;
      // A line starting with two quotes, or with a 0x04, has an empty name and stays a comment.
      if (name.empty()) return {};
      return {LineRole::Entry, std::string(name), std::nullopt};
    }
  }
  return {};
}

FormatGuess::FormatGuess(std::string_view listing_name) {
  if (ascii_upper(listing_name) == "DESCRIPT.ION") decided_ = ListingFormat::Descript;
}

bool FormatGuess::see(std::string_view line) {
  if (decided_) return false;
  // Nothing after the end mark is read, so no later line could show another layout.
  if (line == "~") {
    decided_ = ListingFormat::Plain;
    return false;
  }
  // Comments leave the count alone, so a long heading does not use up the lines looked at.
  if (!starts_entry(line, ListingFormat::Plain)) return true;
  if (bytes_entry(line)) {
    decided_ = ListingFormat::Bytes;
  } else if (pcb_entry(line)) {
    // The count comes last in the chain: a twentieth entry line laid out as bytes or pcb still
    // decides for that form, and otherwise it settles on plain.
    decided_ = ListingFormat::Pcb;
  } else if (++entry_lines_ == kLinesLooked) {
    decided_ = ListingFormat::Plain;
  }
  return !decided_;
}

// A listing that ends before anything was decided is plain too.
ListingFormat FormatGuess::format() const { return decided_.value_or(ListingFormat::Plain); }

}  // namespace dl
