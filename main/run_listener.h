// What hears a run beside its screen and its report (the JSON document of
// --json): the audit's listings and findings, the answers and the catalogue
// count as they come, and how the run ended.
#pragma once

#include "audit/findings.h"
#include "base/failure.h"
#include "base/text_value.h"

namespace dl {

// The replies of the dialogue, in the order they are asked for.
enum class Answer { DriveList, OutputChoice, DownloadDrive, UploadDrive, SystemDrive };

class RunListener : public FindingListener {
 public:
  // The reply as the program holds it: for the output choice, "P", "F" or "S".
  virtual void answered(Answer answer, const TextValue& reply) = 0;
  // The scan is done and the catalogue holds `count` entries.
  virtual void scanned(int count) = 0;
  // At program end, every channel closed and the console restored: how the run
  // ended, and the status the process leaves with.
  virtual void ended(const ProgramEnd& end, int exit_status) = 0;
};

}  // namespace dl
