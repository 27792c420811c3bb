#include "audit/area_catalogue_key.h"

#include <gtest/gtest.h>

#include <string>

#include "base/text_value.h"

namespace dl {
namespace {

using namespace std::string_literals;

TEST(AreaCatalogueKey, AreaThenKeyFilledToTheWidth) {
  EXPECT_EQ(area_catalogue_key(3, "MODEM    DOC", 20), "00003MODEM    DOC\0\0\0"s);
  EXPECT_EQ(area_catalogue_key(32767, "a", 8), "32767a\0\0"s);
  EXPECT_EQ(area_catalogue_key(1, "abcd", 9), "00001abcd"s);
  EXPECT_EQ(area_catalogue_key(1, "abcde", 9), std::nullopt);
  EXPECT_EQ(area_catalogue_width(3), 17);
  EXPECT_EQ(area_catalogue_width(40), 45);

  AreaFileKey split = split_area_catalogue_key("00012Long.Name.txt\0\0"s);
  EXPECT_EQ(split.area, 12);
  EXPECT_EQ(split.key, "Long.Name.txt");
  EXPECT_EQ(split_area_catalogue_key("00001abcd"s).key, "abcd");
}

// The catalogue's order is by area, then by key as the text order has keys,
// a shorter key before a longer one that starts with it.
TEST(AreaCatalogueKey, OrdersByAreaThenKey) {
  const int width = area_catalogue_width(16);
  auto key = [&](int area, const char* text) { return *area_catalogue_key(area, text, width); };
  const TextValue ordered[] = {key(1, "Z"),      key(1, "a"),         key(1, "ab"),
                               key(1, "ab.txt"), key(1, "\xe9"),      key(2, "A"),
                               key(10, "A"),     key(10, "AAAAAAAA"), key(100, "0")};
  for (std::size_t i = 1; i < std::size(ordered); ++i) {
    EXPECT_EQ(compare(ordered[i - 1], ordered[i]), Order::Less) << i;
  }
}

}  // namespace
}  // namespace dl
