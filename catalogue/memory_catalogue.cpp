#include "catalogue/memory_catalogue.h"

#include <cassert>

namespace dl {

MemoryCatalogue::MemoryCatalogue() : keys_(kCapacity + 1), drives_(kCapacity + 1) {}

void MemoryCatalogue::store_entry(int position, const TextValue& key, const TextValue& drive) {
  assert(position >= 1 && position <= kCapacity);
  keys_[position] = key;
  drives_[position] = drive;
}

CatalogueEntry MemoryCatalogue::read_entry(int position) {
  assert(position >= 0 && position <= kCapacity);
  return {keys_[position], drives_[position]};
}

}  // namespace dl
