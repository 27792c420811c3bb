#include "audit/content_findings.h"

#include "services/report_channel.h"

namespace dl {

TextValue report_line_of(const ContentFinding& finding) {
  TextValue line = join(join(finding.entry.key, "  ON DRIVE "), finding.entry.drive);
  switch (finding.kind) {
    case ContentFinding::Kind::SameContent:
      line = join(join(line, " SAME CONTENT AS "), finding.earlier.key);
      return join(join(line, " ON DRIVE "), finding.earlier.drive);
    case ContentFinding::Kind::EmptyOnDisk: return join(line, " EMPTY ON DISK");
  }
  return line;
}

void report_content_finding(const ContentFinding& finding, ReportChannel& report) {
  report.line(report_line_of(finding));
}

}  // namespace dl
