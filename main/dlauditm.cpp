// dlauditm: the audit with its catalogue in memory, up to 1500 files.
#include "main/program.h"

int main(int argc, char** argv) { return dl::program_main(argc, argv, dl::CatalogueKind::Memory); }
