#include "main/program.h"

namespace dl {

int program_main(int, char**, CatalogueKind) { return 0; }

}  // namespace dl
