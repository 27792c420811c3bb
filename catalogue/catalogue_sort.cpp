#include "catalogue/catalogue_sort.h"

#include "base/failure.h"

namespace dl {

void sort_catalogue(CatalogueStore& store, int count) {
  // The two entries compared, read again for every comparison into the same
  // texts.
  CatalogueEntry a;
  CatalogueEntry b;
  for (int gap = count / 2; gap > 0; gap /= 2) {          // steps 280, 290, 360, 370
    for (int outer = gap + 1; outer <= count; ++outer) {  // step 300
      int inner = outer - gap;                            // step 310
      while (inner > 0) {                                 // step 320
        at(325, [&] { store.read_entry(inner, a); });
        at(328, [&] { store.read_entry(inner + gap, b); });
        if (greater(a.key, b.key)) {  // step 331
          at(1362, [&] { store.store_entry(inner, b.key, b.drive); });
          at(1365, [&] { store.store_entry(inner + gap, a.key, a.drive); });
          inner -= gap;  // step 1366
        } else {
          inner = 0;
        }
      }
    }
  }
}

}  // namespace dl
