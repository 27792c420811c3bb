#include "audit/area_fix_plan.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>
#include <utility>

#include "audit/area_key.h"
#include "audit/listing_lines.h"
#include "audit/unified_diff.h"
#include "base/ascii.h"

namespace dl {
namespace {

constexpr std::size_t kBytesContinuation = 33;

// A line of the listing's bytes: [start, text_end) its bytes, [text_end, end)
// its line end. Lines end as ListingLines ends them: CR LF, a lone LF, a lone
// CR; the data end at the first 0x1A.
struct Line {
  std::size_t start = 0;
  std::size_t text_end = 0;
  std::size_t end = 0;
};

struct Split {
  std::vector<Line> lines;
  std::size_t data_end = 0;
  std::string line_end;  // the first line's end; "" when no line has one
};

Split split_lines(std::string_view bytes) {
  Split split;
  split.data_end = std::min(bytes.find('\x1a'), bytes.size());
  std::size_t at = 0;
  while (at < split.data_end) {
    Line line{at, at, at};
    std::size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string_view::npos || end >= split.data_end) {
      line.text_end = line.end = split.data_end;
    } else {
      line.text_end = end;
      line.end = end + 1;
      if (bytes[end] == '\r' && end + 1 < split.data_end && bytes[end + 1] == '\n') ++line.end;
    }
    if (split.line_end.empty() && line.end > line.text_end) {
      split.line_end = std::string(bytes.substr(line.text_end, line.end - line.text_end));
    }
    split.lines.push_back(line);
    at = line.end;
  }
  return split;
}

// The line as the audit reads it: no more than its first kLongestLine bytes.
std::string_view text_of(std::string_view bytes, const Line& line) {
  return bytes.substr(line.start, std::min(line.text_end - line.start, ListingLines::kLongestLine));
}

bool is_continuation(std::string_view text, ListingFormat format) {
  if (text.empty() || (text[0] != ' ' && text[0] != '\t')) return false;
  if (text.find_first_not_of(" \t") == std::string_view::npos) return false;
  return read_listing_line(text, format).role == LineRole::Comment;
}

std::string digits_of(std::uint64_t size, bool commas) {
  std::string digits = std::to_string(size);
  if (!commas) return digits;
  for (std::size_t at = digits.size(); at > 3;) {
    at -= 3;
    digits.insert(at, ",");
  }
  return digits;
}

// The name as an entry's first field: in quotes when it holds a blank, a tab
// or a 0x04, which would end it.
std::string name_field(const std::string& name) {
  if (name.find_first_of(" \t\x04") != std::string::npos) return "\"" + name + "\"";
  return name;
}

std::string two(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", value % 100);
  return text;
}

// The entry lines for a file, in the form; none when the form has no place for
// what the line needs (pcb and bytes want a date).
std::vector<std::string> entry_lines(const std::string& name, const AreaPlanFile& file,
                                     ListingFormat format) {
  std::string description = file.description;
  for (char& c : description) {
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  }
  const std::string field = name_field(name);
  switch (format) {
    case ListingFormat::Pcb: {
      if (file.year == 0) return {};
      std::string line = field;
      if (line.size() < 12) line.append(12 - line.size(), ' ');
      std::string size = std::to_string(file.size);
      line += " " + std::string(size.size() < 8 ? 8 - size.size() : 0, ' ') + size;
      line += "  " + two(file.month) + "-" + two(file.day) + "-" + two(file.year);
      if (!description.empty()) line += "  " + description;
      return {line};
    }
    case ListingFormat::Bytes: {
      if (file.year == 0) return {};
      char stamp[64];
      std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d %s", file.month, file.day,
                    file.year, file.hour % 12 == 0 ? 12 : file.hour % 12, file.minute,
                    file.hour < 12 ? "AM" : "PM");
      std::vector<std::string> lines{field + "  " + stamp + "  " + std::to_string(file.size) +
                                     " Bytes"};
      if (!description.empty()) lines.push_back(std::string(kBytesContinuation, ' ') + description);
      return lines;
    }
    case ListingFormat::Auto:
    case ListingFormat::Plain:
    case ListingFormat::Descript: break;
  }
  return {description.empty() ? field : field + " " + description};
}

// Where the size column of an entry line of pcb or bytes stands: [start,
// end); none when the line gives no byte count.
std::optional<std::pair<std::size_t, std::size_t>> size_column(std::string_view text,
                                                               ListingFormat format) {
  if (format == ListingFormat::Pcb) {
    for (std::size_t last : {std::size_t{20}, std::size_t{21}}) {
      if (last + 3 >= text.size() || text[last] == ' ') continue;
      if (text[last + 1] != ' ' || text[last + 2] != ' ') continue;
      std::size_t first = text.find_last_of(' ', last) + 1;
      if (first < 13) continue;
      return std::make_pair(first, last + 1);
    }
    return std::nullopt;
  }
  if (format != ListingFormat::Bytes) return std::nullopt;
  // The count is the word before the last: "N Bytes".
  std::size_t unit = text.find_last_not_of(' ');
  if (unit == std::string_view::npos) return std::nullopt;
  unit = text.find_last_of(' ', unit);
  if (unit == std::string_view::npos) return std::nullopt;
  std::size_t end = text.find_last_not_of(' ', unit);
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t start = text.find_last_of(' ', end);
  if (start == std::string_view::npos) return std::nullopt;
  return std::make_pair(start + 1, end + 1);
}

// The size column with `size` in place of what it gives, as it was written:
// with commas if it had them, pcb's right-aligned to the same column.
std::optional<std::string> resized(std::string_view text, ListingFormat format,
                                   std::pair<std::size_t, std::size_t> column, std::uint64_t size) {
  std::string_view old = text.substr(column.first, column.second - column.first);
  std::string digits = digits_of(size, old.find(',') != std::string_view::npos);
  std::string line(text.substr(0, column.first));
  if (format == ListingFormat::Pcb) {
    // The field is the blanks after column 13 and the old count.
    std::size_t room = column.second - 13;
    if (digits.size() > room) return std::nullopt;
    line.resize(13);
    line += std::string(room - digits.size(), ' ') + digits;
  } else {
    line += digits;
  }
  line += text.substr(column.second);
  return line;
}

}  // namespace

AreaFixPlan::AreaFixPlan(bool fold_case) : fold_case_(fold_case) {}

void AreaFixPlan::area_ended(const AreaCheck& area) {
  if (area.number < 1) return;
  if (areas_.size() < static_cast<std::size_t>(area.number)) areas_.resize(area.number);
  Area& kept = areas_[static_cast<std::size_t>(area.number) - 1];
  kept.ended = true;
  kept.check = area;
}

void AreaFixPlan::finding(const Finding& finding, const TextValue& line) {
  switch (finding.kind) {
    case FindingKind::NotFoundOnDisk:
    case FindingKind::DuplicatedInDir:
    case FindingKind::SizeDiffers:
    case FindingKind::NotFoundInDir: break;
    default: return;
  }
  if (finding.area < 1) return;
  if (areas_.size() < static_cast<std::size_t>(finding.area)) areas_.resize(finding.area);
  areas_[static_cast<std::size_t>(finding.area) - 1].findings.push_back(
      {.kind = finding.kind,
       .key = finding.key,
       .host_name = finding.kind == FindingKind::NotFoundInDir ? finding.host_name : "",
       .line_number = finding.line,
       .earlier_area = finding.earlier_area,
       .disk_size = finding.disk_size,
       .line = line,
       .order = findings_++});
}

AreaFixPlan::Written AreaFixPlan::write(AreaPlanBoard& board) const {
  std::vector<std::pair<int, std::string>> notes;  // by the order found
  auto leave_out = [&](const Recorded& recorded, const std::string& why) {
    notes.emplace_back(recorded.order, recorded.line + ": " + why);
  };
  auto key_of = [&](std::string_view name) {
    return fold_case_ ? area_key(ascii_upper(name)) : area_key(name);
  };
  Written written;
  for (std::size_t index = 0; index < areas_.size(); ++index) {
    const Area& area = areas_[index];
    if (area.findings.empty()) continue;
    const std::string number = std::to_string(index + 1);
    std::string left_alone;
    if (!area.ended) {
      left_alone = "its area was not checked to its end";
    } else if (area.check.result != ListingResult::Checked) {
      left_alone = "AREA " + number + " has no listing (" + area.check.listing +
                   "), and the plan makes none: make it, then run the audit again";
    }
    std::optional<AreaPlanListing> listing;
    if (left_alone.empty()) {
      std::string reason;
      listing = board.listing(area.check.listing, reason);
      if (!listing) left_alone = reason;
    }
    if (!left_alone.empty()) {
      for (const Recorded& recorded : area.findings) leave_out(recorded, left_alone);
      continue;
    }
    const ListingFormat format = area.check.format;
    const std::string& bytes = listing->bytes;
    const Split split = split_lines(bytes);
    // Each entry line as the audit read it: a line that no longer gives its
    // finding's key is a listing changed since.
    for (const Recorded& recorded : area.findings) {
      if (recorded.kind == FindingKind::NotFoundInDir) continue;
      const int number_of_line = recorded.line_number;
      bool same =
          number_of_line >= 1 && static_cast<std::size_t>(number_of_line) <= split.lines.size();
      if (same) {
        LineReading read = read_listing_line(
            text_of(bytes, split.lines[static_cast<std::size_t>(number_of_line) - 1]), format);
        same = read.role == LineRole::Entry && key_of(read.name) == recorded.key;
      }
      if (!same) {
        left_alone = area.check.listing + " has changed since it was checked";
        break;
      }
    }
    if (!left_alone.empty()) {
      for (const Recorded& recorded : area.findings) leave_out(recorded, left_alone);
      continue;
    }

    // The line before which the added lines go: a "~" end line, else none.
    std::size_t end_line = split.lines.size();
    for (std::size_t i = 0; i < split.lines.size(); ++i) {
      if (read_listing_line(text_of(bytes, split.lines[i]), format).role == LineRole::End) {
        end_line = i;
        break;
      }
    }
    const std::string line_end = split.line_end.empty() ? "\r\n" : split.line_end;

    std::map<std::size_t, std::vector<std::string>> removed;  // line index: reasons
    std::map<std::size_t, std::pair<std::string, std::string>> resized_lines;  // bytes, reason
    std::vector<std::string> added;
    std::vector<std::string> added_names;
    std::vector<std::string> added_reasons;
    std::vector<const Recorded*> in_change;  // the findings the changes mend
    for (const Recorded& recorded : area.findings) {
      if (recorded.kind == FindingKind::NotFoundInDir) {
        std::optional<AreaPlanFile> file = board.file(area.check.directory, recorded.host_name);
        if (!file) {
          leave_out(recorded, "the file is no longer in its area");
          continue;
        }
        std::vector<std::string> lines = entry_lines(recorded.host_name, *file, format);
        // The line must give the name back, as the audit reads the form.
        LineReading read;
        if (!lines.empty() && lines[0].find_first_of("\r\n\x1a") == std::string::npos) {
          read = read_listing_line(lines[0], format);
        }
        if (read.role != LineRole::Entry || read.name != recorded.host_name ||
            (read.size && *read.size != file->size)) {
          leave_out(recorded, "no line of the form " + std::string(listing_format_name(format)) +
                                  " names it as it is named");
          continue;
        }
        for (const std::string& line : lines) added.push_back(line);
        added_names.push_back(recorded.host_name);
        added_reasons.push_back(recorded.line);
        in_change.push_back(&recorded);
        continue;
      }
      const std::size_t at = static_cast<std::size_t>(recorded.line_number) - 1;
      if (recorded.kind == FindingKind::DuplicatedInDir &&
          recorded.earlier_area != static_cast<int>(index) + 1) {
        leave_out(recorded, "AREA " + std::to_string(recorded.earlier_area) +
                                " lists it too, and the plan cannot choose between them");
        continue;
      }
      if (recorded.kind == FindingKind::SizeDiffers) {
        const std::string_view text = text_of(bytes, split.lines[at]);
        std::optional<std::pair<std::size_t, std::size_t>> column = size_column(text, format);
        std::optional<std::string> changed;
        if (column) changed = resized(text, format, *column, recorded.disk_size);
        if (changed) {
          LineReading read = read_listing_line(*changed, format);
          if (read.role != LineRole::Entry || read.size != recorded.disk_size) changed.reset();
        }
        if (!changed || removed.count(at) != 0) {
          leave_out(recorded, "the size column has no room for the size on disk");
          continue;
        }
        resized_lines[at] = {*changed, recorded.line};
        in_change.push_back(&recorded);
        continue;
      }
      // The entry and its continuation lines.
      std::size_t last = at + 1;
      while (last < end_line && is_continuation(text_of(bytes, split.lines[last]), format)) {
        ++last;
      }
      for (std::size_t i = at; i < last; ++i) removed[i].push_back(recorded.line);
      resized_lines.erase(at);
      in_change.push_back(&recorded);
    }

    // The changes, in the order of the bytes.
    std::vector<ByteChange> changes;
    for (std::size_t i = 0; i < split.lines.size(); ++i) {
      const Line& line = split.lines[i];
      auto gone = removed.find(i);
      if (gone != removed.end()) {
        changes.push_back({line.start, line.end, "", gone->second});
        continue;
      }
      auto sized = resized_lines.find(i);
      if (sized != resized_lines.end()) {
        changes.push_back({line.start, line.text_end, sized->second.first, {sized->second.second}});
      }
    }
    if (!added.empty()) {
      const std::size_t at =
          end_line < split.lines.size() ? split.lines[end_line].start : split.data_end;
      std::string text;
      // A last line without its end gets one, so that the first line added is
      // a line of its own.
      if (end_line > 0 && removed.count(end_line - 1) == 0 &&
          split.lines[end_line - 1].end == split.lines[end_line - 1].text_end) {
        text = line_end;
      }
      for (const std::string& add : added) text += add + line_end;
      changes.push_back({at, at, text, added_reasons});
    }
    if (changes.empty()) continue;

    // Read back: the entries of the changed listing are the old ones less
    // those removed, the added ones after them, each of the size meant.
    std::vector<std::string> meant;
    for (std::size_t i = 0; i < end_line; ++i) {
      if (removed.count(i) != 0) continue;
      LineReading read = read_listing_line(text_of(bytes, split.lines[i]), format);
      if (read.role == LineRole::Entry) meant.push_back(read.name);
    }
    for (const std::string& name : added_names) meant.push_back(name);
    const std::string changed_bytes = with_changes(bytes, changes);
    const Split changed = split_lines(changed_bytes);
    std::vector<std::string> read_back;
    for (const Line& line : changed.lines) {
      LineReading read = read_listing_line(text_of(changed_bytes, line), format);
      if (read.role == LineRole::End) break;
      if (read.role == LineRole::Entry) read_back.push_back(read.name);
    }
    if (read_back != meant) {
      for (const Recorded* recorded : in_change) {
        leave_out(*recorded, "the plan cannot change " + area.check.listing + " line by line");
      }
      continue;
    }
    written.diff += unified_diff(listing->path, bytes, changes);
  }
  std::stable_sort(notes.begin(), notes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& note : notes) written.left_out.push_back(std::move(note.second));
  return written;
}

}  // namespace dl
