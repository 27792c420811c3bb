#include "catalogue/catalogue_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/counting_store.h"

namespace dl {
namespace {

using test::CountingStore;

TEST(CatalogueSort, EqualKeysTakeTheOrderThatTheGapsGive) {
  CountingStore store;
  // The drive text tells which scan entry ended where.
  store.add("K0", "1");
  store.add("K1", "2");
  store.add("K0", "3");
  store.add("K0", "4");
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
  EXPECT_EQ(two.reads, 2);
  EXPECT_EQ(two.entries[1].key, "A");

  CountingStore sorted;
  for (char c = 'A'; c <= 'U'; ++c) sorted.add(std::string(1, c), "C");
  sort_catalogue(sorted, 21);  // gaps 10, 5, 2, 1
  EXPECT_EQ(sorted.writes, 0);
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
  store.add("\x81KEY", "C");
  store.add("ZKEY", "C");
  store.add("aKEY", "C");
  sort_catalogue(store, 3);
  EXPECT_EQ(store.entries[1].key, "ZKEY");
  EXPECT_EQ(store.entries[2].key, "aKEY");
  EXPECT_EQ(store.entries[3].key, "\x81KEY");
}

}  // namespace
}  // namespace dl
