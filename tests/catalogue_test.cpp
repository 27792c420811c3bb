/*
 * Tests the catalogue sort and the key lookup over stores whose positions start at 1. A test fills
 * a store, passes it with an explicit entry count, then checks contents, positions or the number
 * of store accesses. Those access counts pin down which comparisons and probes are made, not
 * merely the result. Lookup needs ascending keys, so its tests add them already in order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/lookup.h"
#include "catalogue/catalogue_sort.h"
#include "catalogue/memory_catalogue.h"

namespace dl {
namespace {

// A store that counts its reads and writes.
class CountingStore : public CatalogueStore {
 public:
  // The placeholder at index 0 makes a vector index equal to a catalogue position, which is why
  // count() subtracts one.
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
  // Bypasses store_entry, so filling the store leaves writes at 0 and the counters measure the
  // code under test alone.
  void add(const TextValue& key, const TextValue& drive) { entries.push_back({key, drive}); }
};

TEST(CatalogueSort, EqualKeysTakeTheOrderThatTheGapsGive) {
  CountingStore store;
  // The drive text tells which scan entry ended where.
  store.add("K0", "1");
  store.add("K1", "2");
  store.add("K0", "3");
  store.add("K0", "4");
  // Gap 2 compares 1 with 3, equal and left alone, then 2 with 4, where K1 and K0 change places;
  // gap 1 finds nothing to move. Scan entry 4 thus ends before 3, so equal keys do not keep their
  // scan order.
  sort_catalogue(store, store.count());
  std::vector<std::string> order;
  for (int p = 1; p <= 4; ++p) order.push_back(store.entries[p].drive);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "4", "3", "2"}));
}

TEST(CatalogueSort, SameNameOnTwoDrives) {
  CountingStore store;
  store.add("N0", "C");
  store.add("N1", "C");
  store.add("N1", "D");
  store.add("N0", "D");
  // The drive plays no part in the order: exchanging positions 2 and 4 puts N1 of drive D first,
  // and the gap 1 pass leaves the equal names alone.
  sort_catalogue(store, store.count());
  std::vector<std::string> sorted;
  for (int p = 1; p <= 4; ++p) sorted.push_back(store.entries[p].key + store.entries[p].drive);
  EXPECT_EQ(sorted, (std::vector<std::string>{"N0C", "N0D", "N1D", "N1C"}));
}

TEST(CatalogueSort, SmallAndSortedCatalogues) {
  for (int n : {0, 1}) {
    CountingStore store;
    for (int i = 0; i < n; ++i) store.add("K", "C");
    sort_catalogue(store, n);
    EXPECT_EQ(store.reads + store.writes, 0) << n;
  }
  CountingStore two;
  two.add("B", "C");
  two.add("A", "C");
  sort_catalogue(two, 2);
  // One comparison reads two entries, and the exchange needs no further read.
  EXPECT_EQ(two.reads, 2);
  EXPECT_EQ(two.entries[1].key, "A");

  CountingStore sorted;
  for (char c = 'A'; c <= 'U'; ++c) sorted.add(std::string(1, c), "C");
  sort_catalogue(sorted, 21);  // gaps 10, 5, 2, 1
  EXPECT_EQ(sorted.writes, 0);
  // A gap g compares 21 - g pairs at two reads each: 2 * (11 + 16 + 19 + 20) = 132.
  EXPECT_EQ(sorted.reads, 2 * ((21 - 10) + (21 - 5) + (21 - 2) + (21 - 1)));
}

TEST(CatalogueSort, ReverseOrderWalksBackToTheFront) {
  // Every comparison in a reverse catalogue exchanges, so each entry walks
  // back by the gap until it meets a smaller one or the front.
  CountingStore store;
  for (char c = 'Q'; c >= 'A'; --c) store.add(std::string(1, c), "C");
  sort_catalogue(store, store.count());  // 17 entries: gaps 8, 4, 2, 1
  std::string order;
  for (int p = 1; p <= store.count(); ++p) order += store.entries[p].key;
  EXPECT_EQ(order, "ABCDEFGHIJKLMNOPQ");
}

TEST(CatalogueSort, UnsignedOrderPutsHighBytesLast) {
  CountingStore store;
  // Where char is signed, 0x81 is negative and a plain char comparison would put this key first.
  store.add("\x81KEY", "C");
  store.add("ZKEY", "C");
  store.add("aKEY", "C");
  sort_catalogue(store, 3);
  EXPECT_EQ(store.entries[1].key, "ZKEY");
  EXPECT_EQ(store.entries[2].key, "aKEY");
  EXPECT_EQ(store.entries[3].key, "\x81KEY");
}

// Zero padding makes text order agree with number order up to 9999; without it K10 would sort
// before K2.
std::string key_number(int i) {
  char key[16];
  std::snprintf(key, sizeof key, "K%04d", i);
  return key;
}

TEST(Lookup, EveryCountFindsPresentAndMissesAbsentKeys) {
  for (int n = 1; n <= 60; ++n) {
    CountingStore store;
    for (int i = 1; i <= n; ++i) store.add(key_number(2 * i), "C");  // even numbers only
    for (int i = 1; i <= n; ++i) {
      LookupResult present = lookup(store, n, key_number(2 * i));
      EXPECT_TRUE(present.hit) << "n=" << n << " i=" << i;
      EXPECT_EQ(present.position, i) << "n=" << n;
      // The odd key falls between entries i and i + 1, or past the last one when i equals n.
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
    void store_entry(int, const TextValue&, const TextValue&) override {}
    void read_entry(int position, CatalogueEntry& entry) override {
      char key[16];
      std::snprintf(key, sizeof key, "%06d", position);
      entry = {key, "C"};
    }
    int capacity() const override { return 32767; }
  } store;
  // These are both ends and the two positions around the middle, 32767 / 2 = 16383. A sum such as
  // 32766 + 32767 would not fit in a signed 16-bit number.
  for (int p : {1, 2, 16383, 16384, 32766, 32767}) {
    char key[16];
    std::snprintf(key, sizeof key, "%06d", p);
    EXPECT_EQ(lookup(store, 32767, key).position, p);
  }
  EXPECT_FALSE(lookup(store, 32767, "999999").hit);
}

TEST(MemoryCatalogue, PositionZeroStaysEmpty) {
  MemoryCatalogue memory;
  memory.store_entry(1500, "LAST        ", "D");
  CatalogueEntry entry;
  memory.read_entry(1500, entry);
  EXPECT_EQ(entry.key, "LAST        ");
  // The entry still holds what position 1500 gave, so this read has to replace it with an empty
  // key.
  memory.read_entry(0, entry);
  EXPECT_EQ(entry.key, "");
  memory.read_entry(1, entry);
  EXPECT_EQ(entry.drive, "");
}

}  // namespace
}  // namespace dl
