#include "services/text_value.h"

#include <gtest/gtest.h>

#include "services/failure.h"

namespace dl {
namespace {

TEST(Compare, UnsignedBytesAndLength) {
  EXPECT_EQ(compare("A", "B"), Order::Less);
}

}  // namespace
}  // namespace dl
