// dlaudit: the audit with its catalogue in the work file BBS.TMP.
#include "main/program.h"

int main(int argc, char** argv) {
  return dl::program_main(argc, argv, dl::CatalogueKind::WorkFile);
}
