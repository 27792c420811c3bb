/*
 * Picks the member that describes an archive, turns its bytes into trimmed, bounded lines, and
 * fetches such a description for a file on disk. The first two steps are called back by the
 * archive reader: archive_description starts it, and it ranks member names and hands over the text
 * of the one it chose. first_line takes the same path and keeps only the top line.
 */
#include "audit/archive_description.h"

#include <memory>

#include "audit/archive_reader.h"
#include "audit/file_contents.h"
#include "base/ascii.h"
#include "base/failure.h"
#include "host/disk/disk.h"
#include "scan/file_key.h"

namespace dl {

// The reader takes a member only when its rank is above the best so far, so the order of
// DescriptionRank decides: a FILE_ID.DIZ met after DESC.SDI replaces it, not the reverse.
DescriptionRank description_rank(std::string_view member_name) {
  while (member_name.substr(0, 2) == "./") member_name.remove_prefix(2);
  const std::string name = ascii_upper(member_name);
  if (name == "FILE_ID.DIZ") return DescriptionRank::FileIdDiz;
  if (name == "DESC.SDI") return DescriptionRank::DescSdi;
  return DescriptionRank::None;
}

ArchiveDescription description_of_text(const std::string& member, std::string_view bytes,
                                       bool whole_member) {
  ArchiveDescription description{.member = member, .lines = {}, .cut = !whole_member};
  const std::size_t end_mark = bytes.find('\x1a');
  if (end_mark != std::string_view::npos) bytes = bytes.substr(0, end_mark);

  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find_first_of("\r\n");
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    // A CR LF pair is one line end, but LF CR is two: "A\n\rB" gives "A", "", "B".
    const std::size_t next = bytes.substr(end, 2) == "\r\n" ? end + 2 : end + 1;
    bytes.remove_prefix(next);
  }
  for (std::string_view& line : lines) {
    const std::size_t last = line.find_last_not_of(' ');
    line = last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();

  // Counted after the empty tail is gone, so ten lines followed by blank ones are not marked cut.
  if (lines.size() > static_cast<std::size_t>(kDescriptionLines)) {
    lines.resize(kDescriptionLines);
    description.cut = true;
  }
  for (std::string_view line : lines) {
    if (line.size() > static_cast<std::size_t>(kDescriptionWidth)) {
      line = line.substr(0, kDescriptionWidth);
      description.cut = true;
    }
    description.lines.emplace_back(line);
  }
  return description;
}

std::optional<ArchiveDescription> archive_description(host::Disk& disk, char drive,
                                                      const std::string& dos_name) {
  try {
    OpenedFile opened = open_stored_file(disk, {drive, dos_name});
    if (!opened.file) return std::nullopt;
    ArchiveReader reader;
    ArchiveTest test = reader.read(*opened.file, ArchiveReading::ToDescription);
    opened.file->close();
    return std::move(test.description);
  } catch (const Failure& failure) {
    if (failure.code == kOutOfMemory) throw;
    return std::nullopt;
  }
}

TextValue ArchiveDescriptions::first_line(const TextValue& drive, const TextValue& key) {
  if (drive.empty()) return TextValue();
  const char letter = static_cast<char>(ascii_upper(static_cast<unsigned char>(drive[0])));
  std::optional<ArchiveDescription> description =
      archive_description(disk_, letter, dos_name_of_key(key));
  // front() needs a line, and a member of blanks alone leaves a description without any.
  if (!description || description->lines.empty()) return TextValue();
  return description->lines.front();
}

}  // namespace dl
