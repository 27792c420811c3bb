// The entry point shared by both programs: host options, the host, the run.
#pragma once

namespace dl {

enum class CatalogueKind { WorkFile, Memory };

int program_main(int argc, char** argv, CatalogueKind kind);

}  // namespace dl
