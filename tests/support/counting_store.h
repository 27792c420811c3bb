// A catalogue in memory that counts its reads and writes, for the tests that
// hold the sort and the lookup to the entries they touch.
#pragma once

#include <vector>

#include "base/text_value.h"
#include "catalogue/catalogue_store.h"

namespace dl::test {

class CountingStore : public CatalogueStore {
 public:
  std::vector<CatalogueEntry> entries{1};  // position 0 unused
  int reads = 0;
  int writes = 0;

  void store_entry(int position, const TextValue& key, const TextValue& drive) override {
    ++writes;
    entries.at(position) = {key, drive};
  }
  void read_entry(int position, CatalogueEntry& entry) override {
    ++reads;
    entry = entries.at(position);
  }
  int capacity() const override { return 32767; }
  int count() const { return static_cast<int>(entries.size()) - 1; }
  void add(const TextValue& key, const TextValue& drive) { entries.push_back({key, drive}); }
};

}  // namespace dl::test
