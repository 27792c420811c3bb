// The catalogue of dlauditm: two arrays of texts, positions 0 to 1500.
// Position 0 is never stored into and reads as two empty texts.
#pragma once

#include <vector>

#include "catalogue/catalogue_store.h"

namespace dl {

class MemoryCatalogue : public CatalogueStore {
 public:
  static constexpr int kCapacity = 1500;

  MemoryCatalogue();

  void store_entry(int position, const TextValue& key, const TextValue& drive) override;
  void read_entry(int position, CatalogueEntry& entry) override;
  int capacity() const override { return kCapacity; }

 private:
  std::vector<TextValue> keys_;
  std::vector<TextValue> drives_;
};

}  // namespace dl
