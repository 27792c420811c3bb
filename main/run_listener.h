// What hears a run beside its screen and its report (the JSON document of
// --json): the audit's listings and findings, the answers and the catalogue
// count as they come, and how the run ended.
#pragma once

#include "audit/findings.h"
#include "base/failure.h"

namespace dl {

struct Run;

class RunListener : public FindingListener {
 public:
  // After each answer of the dialogue and after the scan: the run as it stands.
  virtual void progressed(const Run& run) = 0;
  // At program end, every channel closed and the console restored: how the run
  // ended, and the status the process leaves with.
  virtual void ended(const Run& run, const ProgramEnd& end, int exit_status) = 0;
};

}  // namespace dl
