#include "audit/areas_file.h"

#include "audit/area_catalogue_key.h"
#include "host/disk/drive_map.h"
#include "host/disk/fat/image_location.h"

namespace dl {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_separator(char c) { return c == '/' || c == '\\'; }

struct Field {
  std::string text;
  bool quoted = false;
};

// The fields of one line; a message instead when its quotes are amiss.
std::optional<std::string> split_fields(std::string_view line, std::vector<Field>& fields) {
  std::size_t at = 0;
  for (;;) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at == line.size()) return std::nullopt;
    if (line[at] == '"') {
      std::size_t close = line.find('"', at + 1);
      if (close == std::string_view::npos) return "a quote is not closed";
      if (close + 1 < line.size() && !is_blank(line[close + 1])) {
        return "a quote must end its field";
      }
      fields.push_back({std::string(line.substr(at + 1, close - at - 1)), true});
      at = close + 1;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !is_blank(line[end])) {
      if (line[end] == '"') return "a quote inside a field";
      ++end;
    }
    fields.push_back({std::string(line.substr(at, end - at)), false});
    at = end;
  }
}

bool has_drive_prefix(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

bool has_separator(std::string_view text) {
  for (char c : text) {
    if (is_separator(c)) return true;
  }
  return has_drive_prefix(text);
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where `text` leads, or a message.
std::optional<std::string> place_of(std::string_view text, const std::string& areas_directory,
                                    const host::DriveMap& drives, AreaPlace& place) {
  if (text.empty()) return "an empty path";
  if (has_drive_prefix(text)) {
    char letter = text[0];
    std::string drive = std::string(1, letter) + ":";
    if (!drives.has(letter)) {
      bool lettered = (letter | 0x20) <= 'y';
      return lettered ? "drive " + drive + " is not mapped (--drive " + drive[0] + "=DIR)"
                      : "drive " + drive + " is no drive letter (A to Y)";
    }
    if (host::fat::drive_target(drives.directory(letter)).kind == host::fat::DriveKind::Image) {
      return "drive " + drive + " is a disk image; an area is a directory";
    }
    place.start = drives.directory(letter);
    text.remove_prefix(2);
  } else if (is_separator(text[0])) {
    place.start = "/";
  } else {
    place.start = areas_directory;
  }
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !is_separator(text[end])) ++end;
    if (end > 0) place.components.emplace_back(text.substr(0, end));
    text.remove_prefix(end == text.size() ? end : end + 1);
  }
  return std::nullopt;
}

std::optional<std::string> read_area(const std::vector<Field>& fields,
                                     const std::string& areas_directory,
                                     const host::DriveMap& drives, AreaLine& area) {
  if (fields.size() > 3) return std::string("more fields than PATH, LISTING and FORMAT");
  area.path = fields[0].text;
  if (auto message = place_of(area.path, areas_directory, drives, area.directory)) return message;
  area.listing_name = kDefaultListing;
  if (fields.size() >= 2) {
    area.listing = fields[1].text;
    if (area.listing.empty()) return std::string("an empty listing name");
    if (has_separator(area.listing)) {
      AreaPlace listing;
      if (auto message = place_of(area.listing, areas_directory, drives, listing)) return message;
      if (listing.components.empty()) return std::string("a listing path that names no file");
      area.listing_name = listing.components.back();
      area.listing_place = std::move(listing);
    } else {
      area.listing_name = area.listing;
    }
  }
  if (fields.size() == 3) {
    std::optional<ListingFormat> format = listing_format_named(fields[2].text);
    if (!format) {
      return "unknown format '" + fields[2].text + "' (auto, plain, pcb, bytes or descript)";
    }
    area.format = *format;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_areas_file(std::string_view text, const std::string& path,
                                            const host::DriveMap& drives, AreasFile& areas) {
  areas.path = path;
  const std::string areas_directory = directory_of(path);
  int line_number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    auto at_line = [&](const std::string& message) {
      return "line " + std::to_string(line_number) + ": " + message;
    };
    if (line.find('\0') != std::string_view::npos) return at_line("a byte of code 0");
    std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    std::vector<Field> fields;
    if (auto message = split_fields(line, fields)) return at_line(*message);
    if (!fields[0].quoted && fields[0].text == "IGNORE") {
      if (fields.size() == 1) return at_line("IGNORE names no file");
      for (std::size_t i = 1; i < fields.size(); ++i) {
        if (fields[i].text.empty()) return at_line("IGNORE names an empty name");
        areas.ignored.push_back(fields[i].text);
      }
      continue;
    }
    if (static_cast<int>(areas.areas.size()) == kMostAreas) {
      return at_line("more than " + std::to_string(kMostAreas) + " areas");
    }
    AreaLine area;
    area.number = static_cast<int>(areas.areas.size()) + 1;
    area.line = line_number;
    if (auto message = read_area(fields, areas_directory, drives, area)) return at_line(*message);
    areas.areas.push_back(std::move(area));
  }
  if (areas.areas.empty()) return std::string("names no area");
  return std::nullopt;
}

}  // namespace dl
