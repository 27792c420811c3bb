/*
 * Stores one entry at position 1500 and checks that positions 0 and 1, never stored, read back as
 * empty text.
 */
#include "catalogue/memory_catalogue.h"

#include <gtest/gtest.h>

namespace dl {
namespace {

TEST(MemoryCatalogue, PositionZeroStaysEmpty) {
  MemoryCatalogue memory;
  memory.store_entry(1500, "LAST        ", "D");
  CatalogueEntry entry;
  memory.read_entry(1500, entry);
  EXPECT_EQ(entry.key, "LAST        ");
  memory.read_entry(0, entry);
  EXPECT_EQ(entry.key, "");
  memory.read_entry(1, entry);
  EXPECT_EQ(entry.drive, "");
}

}  // namespace
}  // namespace dl
