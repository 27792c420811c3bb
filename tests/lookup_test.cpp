/*
 * Checks the binary search over a sorted catalogue: which position it finds, and how many entries
 * it reads on the way. A CountingStore supplies the entries and counts reads. Entries must be
 * added in key order, since lookup() relies on it, and positions count from 1.
 */
#include "audit/lookup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "catalogue/memory_catalogue.h"
#include "support/counting_store.h"

namespace dl {
namespace {

using test::CountingStore;

// Zero padding makes text order equal number order up to 9999; without it "K10" would sort before
// "K2".
std::string key_number(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "K%04d", i);
  return key;
}

TEST(Lookup, EveryCountFindsPresentAndMissesAbsentKeys) {
  for (int n = 1; n <= 60; ++n) {
    CountingStore store;
    // The odd numbers stay free, so every gap between neighbours has an absent key to search for.
    for (int i = 1; i <= n; ++i) store.add(key_number(2 * i), "C");  // even numbers only
    for (int i = 1; i <= n; ++i) {
      LookupResult present = lookup(store, n, key_number(2 * i));
      EXPECT_TRUE(present.hit) << "n=" << n << " i=" << i;
      EXPECT_EQ(present.position, i) << "n=" << n;
      EXPECT_FALSE(lookup(store, n, key_number(2 * i + 1)).hit) << "between, n=" << n;
    }
    EXPECT_FALSE(lookup(store, n, key_number(0)).hit) << "smaller, n=" << n;
    EXPECT_FALSE(lookup(store, n, key_number(9999)).hit) << "larger, n=" << n;
  }
}

TEST(Lookup, ProbesAsTheProgramDoes) {
  CountingStore store;
  for (int i = 1; i <= 9; ++i) store.add(key_number(i), "C");
  // N = 9: the first probe is the half-width, entry 4.
  LookupResult result = lookup(store, 9, key_number(4));
  EXPECT_EQ(result.position, 4);
  EXPECT_EQ(store.reads, 1);
  // N = 2: no loop; entry 2, then entry 1.
  store.reads = 0;
  // Entry 2 is larger than the key, so entry 1 is read next: two reads.
  result = lookup(store, 2, key_number(1));
  EXPECT_EQ(result.position, 1);
  EXPECT_EQ(store.reads, 2);
}

TEST(Lookup, EqualEntriesGiveOneOfThem) {
  CountingStore store;
  store.add("A", "C");
  store.add("B", "C");
  store.add("B", "D");
  store.add("C", "C");
  LookupResult result = lookup(store, 4, "B");
  ASSERT_TRUE(result.hit);
  // Which of two equal keys is found depends on the probes, so either position is right.
  EXPECT_TRUE(result.position == 2 || result.position == 3);
}

TEST(Lookup, EmptyCatalogueIsAMissWithoutAProbe) {
  CountingStore store;
  EXPECT_FALSE(lookup(store, 0, "MODEM    DOC").hit);
  EXPECT_EQ(store.reads, 0);
  MemoryCatalogue memory;
  EXPECT_FALSE(lookup(memory, 0, "MODEM    DOC").hit);
}

TEST(Lookup, LargestCatalogueDoesNotOverflow) {
  // Keys generated on demand: entry p holds key_number-like text of p.
  class Generated : public CatalogueStore {
   public:
    // Nothing is stored: lookup() needs only reads, and each key is made from its position.
    void store_entry(int, const TextValue&, const TextValue&) override {}
    void read_entry(int position, CatalogueEntry& entry) override {
      char key[16];
      std::snprintf(key, sizeof key, "%06d", position);
      entry = {key, "C"};
    }
    int capacity() const override { return 32767; }
  } store;
  // Both ends and the two positions around the middle, where an error in halving or in the bounds
  // would show.
  for (int p : {1, 2, 16383, 16384, 32766, 32767}) {
    char key[16];
    std::snprintf(key, sizeof key, "%06d", p);
    EXPECT_EQ(lookup(store, 32767, key).position, p);
  }
  EXPECT_FALSE(lookup(store, 32767, "999999").hit);
}

}  // namespace
}  // namespace dl
