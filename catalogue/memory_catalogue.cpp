/*
 * Keeps the catalogue in two parallel arrays sized once at construction, so storing and reading
 * are copies by index.
 */
#include "catalogue/memory_catalogue.h"

#include <cassert>

namespace dl {

// One slot more than the capacity, so that position 1500 is a valid index.
MemoryCatalogue::MemoryCatalogue() : keys_(kCapacity + 1), drives_(kCapacity + 1) {}

void MemoryCatalogue::store_entry(int position, const TextValue& key, const TextValue& drive) {
  assert(position >= 1 && position <= kCapacity);
  keys_[position] = key;
  drives_[position] = drive;
}

void MemoryCatalogue::read_entry(int position, CatalogueEntry& entry) {
  assert(position >= 0 && position <= kCapacity);
  entry.key = keys_[position];
  entry.drive = drives_[position];
}

}  // namespace dl
