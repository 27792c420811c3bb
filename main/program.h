// The entry point shared by both programs: host options, the host, the run.
#pragma once

#include "audit/content_check.h"

namespace dl {

class Console;
namespace host {
class Disk;
class Printer;
}  // namespace host

enum class CatalogueKind { WorkFile, Memory };

// Parses the host options and runs one audit on the real host. Gives the exit
// status.
int program_main(int argc, char** argv, CatalogueKind kind);

// One whole run on the given host, from console preparation to program end:
// every channel is closed and the console restored on every way out. Gives
// the exit status.
int run_program(CatalogueKind kind, host::Disk& disk, host::Printer& printer, Console& console,
                const ContentChecks& checks = {});

}  // namespace dl
