#include "audit/finding.h"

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

}  // namespace

TextValue report_line(const Finding& finding) {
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
  }
  return TextValue();
}

}  // namespace dl
