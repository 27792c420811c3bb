// Asserting that an operation raises a given ErrorCode.
#pragma once

#include <gtest/gtest.h>

#include "base/failure.h"

namespace dl::test {

// The code an operation raises, or -1 when it returns.
template <typename Body>
int code_of(Body&& body) {
  try {
    body();
  } catch (const Failure& failure) {
    return failure.code;
  }
  return -1;
}

}  // namespace dl::test

#define EXPECT_CODE(expected_code, statement)                                      \
  do {                                                                             \
    try {                                                                          \
      statement;                                                                   \
      ADD_FAILURE() << #statement " raised nothing, expected " << (expected_code); \
    } catch (const ::dl::Failure& raised_failure) {                                \
      EXPECT_EQ(raised_failure.code, (expected_code)) << #statement;               \
    }                                                                              \
  } while (false)
