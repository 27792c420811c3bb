#include "catalogue/catalogue_sort.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/failure.h"
#include "support/counting_store.h"

namespace dl {
namespace {

using test::CountingStore;

// A FileKey: the name blank-filled to 12 bytes, as the scan builds it.
std::string key(const std::string& name) { return name + std::string(12 - name.size(), ' '); }

// The sort as the work file's steps describe it, in place on the store: two
// reads for every comparison, two stores for every exchange.
void sort_in_place(CatalogueStore& store, int count) {
  CatalogueEntry a;
  CatalogueEntry b;
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int outer = gap + 1; outer <= count; ++outer) {
      int inner = outer - gap;
      while (inner > 0) {
        store.read_entry(inner, a);
        store.read_entry(inner + gap, b);
        if (greater(a.key, b.key)) {
          store.store_entry(inner, b.key, b.drive);
          store.store_entry(inner + gap, a.key, a.drive);
          inner -= gap;
        } else {
          inner = 0;
        }
      }
    }
  }
}

std::vector<std::string> keys_and_drives(const CountingStore& store) {
  std::vector<std::string> all;
  for (int p = 1; p <= store.count(); ++p)
    all.push_back(store.entries[p].key + store.entries[p].drive);
  return all;
}

TEST(CatalogueSort, EqualKeysTakeTheOrderThatTheGapsGive) {
  CountingStore store;
  // The drive text tells which scan entry ended where.
  store.add(key("K0"), "1");
  store.add(key("K1"), "2");
  store.add(key("K0"), "3");
  store.add(key("K0"), "4");
  sort_catalogue(store, store.count());
  std::vector<std::string> order;
  for (int p = 1; p <= 4; ++p) order.push_back(store.entries[p].drive);
  EXPECT_EQ(order, (std::vector<std::string>{"1", "4", "3", "2"}));
}

TEST(CatalogueSort, SameNameOnTwoDrives) {
  CountingStore store;
  store.add(key("N0"), "C");
  store.add(key("N1"), "C");
  store.add(key("N1"), "D");
  store.add(key("N0"), "D");
  sort_catalogue(store, store.count());
  EXPECT_EQ(keys_and_drives(store), (std::vector<std::string>{key("N0") + "C", key("N0") + "D",
                                                              key("N1") + "D", key("N1") + "C"}));
}

TEST(CatalogueSort, SmallAndSortedCatalogues) {
  for (int n : {0, 1}) {
    CountingStore store;
    for (int i = 0; i < n; ++i) store.add(key("K"), "C");
    sort_catalogue(store, n);
    EXPECT_EQ(store.reads + store.writes, 0) << n;
  }
  CountingStore two;
  two.add(key("B"), "C");
  two.add(key("A"), "C");
  sort_catalogue(two, 2);
  EXPECT_EQ(two.reads, 2);
  EXPECT_EQ(two.entries[1].key, key("A"));

  CountingStore sorted;
  for (char c = 'A'; c <= 'U'; ++c) sorted.add(key(std::string(1, c)), "C");
  sort_catalogue(sorted, 21);  // gaps 10, 5, 2, 1
  EXPECT_EQ(sorted.writes, 0);
}

// Each entry is read once, and stored once when it ends elsewhere: the store
// is not asked again for every comparison and exchange.
TEST(CatalogueSort, EachEntryIsReadOnceAndStoredOnceAtMost) {
  CountingStore store;
  for (char c = 'Q'; c >= 'A'; --c) store.add(key(std::string(1, c)), "C");
  store.add(key("R"), "C");              // already in its place, as is I
  sort_catalogue(store, store.count());  // 18 entries
  EXPECT_EQ(store.reads, 18);
  EXPECT_EQ(store.writes, 16);
}

TEST(CatalogueSort, ReverseOrderWalksBackToTheFront) {
  // Every comparison in a reverse catalogue exchanges, so each entry walks
  // back by the gap until it meets a smaller one or the front.
  CountingStore store;
  for (char c = 'Q'; c >= 'A'; --c) store.add(key(std::string(1, c)), "C");
  sort_catalogue(store, store.count());  // 17 entries: gaps 8, 4, 2, 1
  std::string order;
  for (int p = 1; p <= store.count(); ++p) order += store.entries[p].key[0];
  EXPECT_EQ(order, "ABCDEFGHIJKLMNOPQ");
}

TEST(CatalogueSort, UnsignedOrderPutsHighBytesLast) {
  // High bytes in the name and in the extension, and a byte below the blank.
  const std::string sorted[] = {key("ZKEY\x01"),         key("ZKEY"), "ZKEY     ZIP",
                                "ZKEY     \x90\x41\x42", key("aKEY"), key("\x81KEY")};
  CountingStore store;
  for (int i : {5, 1, 3, 4, 0, 2}) store.add(sorted[i], "C");
  sort_catalogue(store, 6);
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(store.entries[p].key, sorted[p - 1]) << p;
}

// Catalogues with many equal keys, each entry's drive telling it apart: the
// store ends exactly as the sort in place through the store leaves it.
TEST(CatalogueSort, EndsAsTheSortInPlaceDoes) {
  std::uint32_t seed = 19;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  enum class Shape { FewKeys, TwoAlternatingRanges, Descending, LastBytesDiffer };
  struct Case {
    Shape shape;
    int size;
  } cases[] = {{Shape::FewKeys, 7},
               {Shape::FewKeys, 64},
               {Shape::FewKeys, 513},
               {Shape::TwoAlternatingRanges, 16},
               {Shape::TwoAlternatingRanges, 101},
               {Shape::TwoAlternatingRanges, 1024},
               {Shape::Descending, 9},
               {Shape::Descending, 300},
               {Shape::LastBytesDiffer, 50},
               {Shape::LastBytesDiffer, 700}};
  for (const Case& c : cases) {
    CountingStore expected;
    for (int i = 0; i < c.size; ++i) {
      std::string name;
      switch (c.shape) {
        case Shape::FewKeys: name = "K" + std::to_string(next() % 4); break;
        case Shape::TwoAlternatingRanges:
          name = (i % 2 == 0 ? "A" : "Z") + std::to_string(1000000 + i / 2);
          break;
        case Shape::Descending: name = "D" + std::to_string(100000 - i); break;
        case Shape::LastBytesDiffer:
          name = "SAMEKEY" + std::string(1, static_cast<char>(0x7e + next() % 4));
          break;
      }
      expected.add(key(name), std::string(1, static_cast<char>('A' + next() % 25)));
    }
    CountingStore got = expected;
    sort_in_place(expected, c.size);
    sort_catalogue(got, c.size);
    EXPECT_EQ(keys_and_drives(got), keys_and_drives(expected))
        << static_cast<int>(c.shape) << ", " << c.size;
  }
}

// A store whose nth read or nth store fails with 72, as a medium fault would.
class FailingStore : public CountingStore {
 public:
  int failing_read = 0;
  int failing_store = 0;
  void read_entry(int position, CatalogueEntry& entry) override {
    if (reads + 1 == failing_read) raise(kDiskMediaError);
    CountingStore::read_entry(position, entry);
  }
  void store_entry(int position, const TextValue& k, const TextValue& drive) override {
    if (writes + 1 == failing_store) raise(kDiskMediaError);
    CountingStore::store_entry(position, k, drive);
  }
};

StepNumber step_of_failure(FailingStore& store) {
  try {
    sort_catalogue(store, store.count());
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.code, kDiskMediaError);
    return failure.step;
  }
  return 0;
}

TEST(CatalogueSort, FailuresTakeTheStepsOfTheReadsAndStores) {
  // Five entries, first gap 2: the first pass meets them in the order 1, 3,
  // 2, 4, 5, each first as entry J (step 325) or as entry J + G (step 328).
  const StepNumber read_steps[] = {325, 328, 325, 328, 328};
  for (int nth = 1; nth <= 5; ++nth) {
    FailingStore store;
    for (char c = 'E'; c >= 'A'; --c) store.add(key(std::string(1, c)), "C");
    store.failing_read = nth;
    EXPECT_EQ(step_of_failure(store), read_steps[nth - 1]) << "read " << nth;
  }
  FailingStore store;
  for (char c = 'E'; c >= 'A'; --c) store.add(key(std::string(1, c)), "C");
  store.failing_store = 2;
  EXPECT_EQ(step_of_failure(store), 1362);
}

}  // namespace
}  // namespace dl
