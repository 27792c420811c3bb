#include "audit/finding.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "audit/area_key.h"

namespace dl {
namespace {

// A host name may hold any byte but "/" and NUL; none of them may steer a
// printer or a terminal. The first `count` bytes of `line` are a host name.
void make_printable(TextValue& line, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char byte = static_cast<unsigned char>(line[i]);
    if (byte < 32 || byte == 127) line[i] = '?';
  }
}

TextValue printable(const std::string& host_name) {
  TextValue shown = host_name;
  make_printable(shown, shown.size());
  return shown;
}

// The line of a file's finding that says where it stands and then `what`.
TextValue on_drive(const Finding& finding, std::string_view what) {
  return join({finding.key, "  ON DRIVE ", finding.drive, what});
}

TextValue in_area(const Finding& finding) { return "  IN AREA " + std::to_string(finding.area); }

TextValue area_report_line(const Finding& finding) {
  TextValue key = shown_key(finding.key);
  switch (finding.kind) {
    case FindingKind::NotFoundOnDisk: return key + in_area(finding) + " NOT FOUND ON DISK";
    case FindingKind::DuplicatedInDir:
      return key + "  DUPLICATED IN AREA " + std::to_string(finding.earlier_area) + " AND AREA " +
             std::to_string(finding.area);
    case FindingKind::SizeDiffers:
      return key + in_area(finding) + " SIZE DIFFERS: LISTED " +
             std::to_string(finding.listed_size) + ", ON DISK " + std::to_string(finding.disk_size);
    case FindingKind::NotFoundInDir: return key + in_area(finding) + " NOT FOUND IN LISTING";
    case FindingKind::NotVisible:
      return printable(finding.host_name) + in_area(finding) + " NOT VISIBLE: " + finding.reason;
    case FindingKind::SameContent:
      return key + in_area(finding) + " SAME CONTENT AS " + shown_key(finding.earlier_key) +
             " IN AREA " + std::to_string(finding.earlier_area);
    case FindingKind::EmptyOnDisk: return key + in_area(finding) + " EMPTY ON DISK";
    case FindingKind::NotReadable: return key + in_area(finding) + " NOT READABLE";
    case FindingKind::DamagedArchive:
    case FindingKind::NotAnArchive:
    case FindingKind::ArchiveNotTested: break;  // --archives takes no --areas
  }
  return TextValue();
}

}  // namespace

TextValue report_line(const Finding& finding) {
  if (finding.area != 0) return area_report_line(finding);
  switch (finding.kind) {
    case FindingKind::NotFoundOnDisk:
      return join({finding.key, "  IN ", finding.listing, " NOT FOUND ON DISK"});
    case FindingKind::DuplicatedInDir:
      return join({finding.key, "  DUPLICATED IN DIR", number_to_text(finding.earlier_tag), " AND ",
                   rightmost(finding.listing, length(finding.listing) - 2)});
    case FindingKind::NotFoundInDir: return on_drive(finding, " NOT FOUND IN DIR");
    case FindingKind::SameContent:
      return join({finding.key, "  ON DRIVE ", finding.drive, " SAME CONTENT AS ",
                   finding.earlier_key, " ON DRIVE ", finding.earlier_drive});
    case FindingKind::EmptyOnDisk: return on_drive(finding, " EMPTY ON DISK");
    case FindingKind::NotReadable: return on_drive(finding, " NOT READABLE");
    case FindingKind::DamagedArchive: return on_drive(finding, " DAMAGED ARCHIVE");
    case FindingKind::NotAnArchive: return on_drive(finding, " NOT AN ARCHIVE");
    case FindingKind::ArchiveNotTested: return on_drive(finding, " ARCHIVE NOT TESTED");
    case FindingKind::NotVisible: {
      TextValue line =
          join({finding.host_name, "  ON DRIVE ", finding.drive, " NOT VISIBLE: ", finding.reason});
      make_printable(line, finding.host_name.size());
      return line;
    }
    case FindingKind::SizeDiffers: break;  // an area's alone
  }
  return TextValue();
}

}  // namespace dl
