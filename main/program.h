// The entry point shared by both programs: host options, the host, the run.
#pragma once

#include <vector>

#include "main/run_options.h"

namespace dl {

class Console;
class RunListener;
namespace host {
class Disk;
class Printer;
}  // namespace host

enum class CatalogueKind { WorkFile, Memory };

// Parses the host options and runs one audit on the real host. Gives the exit
// status.
int program_main(int argc, char** argv, CatalogueKind kind);

// One whole run on the given host, from console preparation to program end:
// every channel is closed and the console restored on every way out, then the
// listeners hear how the run ended. The run's events (audit/run_events.h) go
// to `listeners`, in their order. Gives the exit status.
int run_program(CatalogueKind kind, host::Disk& disk, host::Printer& printer, Console& console,
                const RunOptions& options = {}, const std::vector<RunListener*>& listeners = {});

}  // namespace dl
