#include "audit/finding.h"

#include <string>

#include "audit/area_key.h"

namespace dl {
namespace {

// A host name may hold any byte but "/" and NUL; none of them may steer a
// printer or a terminal.
TextValue printable(const std::string& host_name) {
  TextValue shown = host_name;
  for (char& c : shown) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return shown;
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
      return join(join(join(finding.key, "  IN "), finding.listing), " NOT FOUND ON DISK");
    case FindingKind::DuplicatedInDir: {
      TextValue line =
          join(join(finding.key, "  DUPLICATED IN DIR"), number_to_text(finding.earlier_tag));
      return join(join(line, " AND "), rightmost(finding.listing, length(finding.listing) - 2));
    }
    case FindingKind::NotFoundInDir:
      return join(join(join(finding.key, "  ON DRIVE "), finding.drive), " NOT FOUND IN DIR");
    case FindingKind::SameContent: {
      TextValue line = join(join(finding.key, "  ON DRIVE "), finding.drive);
      line = join(join(line, " SAME CONTENT AS "), finding.earlier_key);
      return join(join(line, " ON DRIVE "), finding.earlier_drive);
    }
    case FindingKind::EmptyOnDisk:
      return join(join(join(finding.key, "  ON DRIVE "), finding.drive), " EMPTY ON DISK");
    case FindingKind::NotReadable:
      return join(join(join(finding.key, "  ON DRIVE "), finding.drive), " NOT READABLE");
    case FindingKind::DamagedArchive:
      return join(join(join(finding.key, "  ON DRIVE "), finding.drive), " DAMAGED ARCHIVE");
    case FindingKind::NotAnArchive:
      return join(join(join(finding.key, "  ON DRIVE "), finding.drive), " NOT AN ARCHIVE");
    case FindingKind::ArchiveNotTested:
      return join(join(join(finding.key, "  ON DRIVE "), finding.drive), " ARCHIVE NOT TESTED");
    case FindingKind::NotVisible:
      return join(join(join(join(printable(finding.host_name), "  ON DRIVE "), finding.drive),
                       " NOT VISIBLE: "),
                  finding.reason);
    case FindingKind::SizeDiffers: break;  // an area's alone
  }
  return TextValue();
}

}  // namespace dl
