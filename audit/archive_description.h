// The description of an archive, as the boards' own tools take it: the member
// FILE_ID.DIZ at the archive's top level, else DESC.SDI, its name in any case.
// By the files' own convention it is at most 10 lines of 45 characters; a
// longer one is taken cut to that, and says so. Bytes stay code page 437.
//
// Which member describes (description_rank):
//   "FILE_ID.DIZ", "file_id.diz", "./File_Id.Diz" => first choice
//   "DESC.SDI", "desc.sdi"                        => second choice
//   "DOCS/FILE_ID.DIZ", "DOCS\FILE_ID.DIZ"        => none: not at the top level
//   "FILE_ID.DIZ.BAK", "XFILE_ID.DIZ", ""         => none
//
// Its text as lines (description_of_text):
//   a line ends at CR LF, CR or a lone LF; the text ends at its first 0x1A
//   "ONE\r\nTWO\r\n"          => "ONE", "TWO"
//   "ONE\nTWO"                => "ONE", "TWO"
//   "ONE   \r\n\r\n  \r\n"    => "ONE"            trailing blanks and lines dropped
//   "\r\nONE"                 => "", "ONE"        a leading empty line stays
//   "ONE\r\n\x1aTWO"          => "ONE"
//   11 lines                  => the first 10, cut
//   a line of 46 characters   => its first 45, cut
//   ""                        => no lines
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audit/description_source.h"
#include "base/text_value.h"

namespace dl {

namespace host {
class Disk;
}

constexpr int kDescriptionLines = 10;
constexpr int kDescriptionWidth = 45;
// The bytes of a description member that are read for its text; a longer
// member is cut.
constexpr std::size_t kDescriptionBytes = 16384;

struct ArchiveDescription {
  std::string member;  // the member's name as the archive holds it
  std::vector<TextValue> lines;
  bool cut = false;  // lines or characters were left out
  bool operator==(const ArchiveDescription&) const = default;
};

enum class DescriptionRank { None, DescSdi, FileIdDiz };

DescriptionRank description_rank(std::string_view member_name);

// `bytes` is the member's text, or its first kDescriptionBytes when
// `whole_member` is false (and the description is then cut).
ArchiveDescription description_of_text(const std::string& member, std::string_view bytes,
                                       bool whole_member);

// The description inside the catalogued file `dos_name` on `drive` (A-Y, upper
// case), read through the disk as the archive test reads it; none when the file
// is gone, cannot be read, is no archive the library reads, holds no
// description, or the description member cannot be read whole and right.
// Raises only 7 "Out of memory"; every other failure means no description, so
// that whatever is written at the end of a run can call it.
std::optional<ArchiveDescription> archive_description(host::Disk& disk, char drive,
                                                      const std::string& dos_name);

// The first line of each catalogued archive's description, for the line the
// fix plan adds for it; empty for a file without one.
class ArchiveDescriptions : public DescriptionSource {
 public:
  explicit ArchiveDescriptions(host::Disk& disk) : disk_(disk) {}
  TextValue first_line(const TextValue& drive, const TextValue& key) override;

 private:
  host::Disk& disk_;
};

}  // namespace dl
