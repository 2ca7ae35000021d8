#include "shared/conv/nolevel.h"

#include <gtest/gtest.h>

namespace {

// A level reads as none in a project when it is 0 or when three decimals show it as 0.000: the
// edge is half a millimetre, taken as the project's single-precision field holds the level.
TEST(ReadsAsNoLevel, ZeroAndWhatThreeDecimalsShowAs0Point000) {
  const struct {
    double metres;
    bool none;
  } cases[] = {
      {0, true},
      {-0.0, true},
      {1e-30, true},
      {0.0004, true},
      {-0.0004, true},
      {0.00049, true},
      {-0.00049, true},
      {static_cast<float>(0.0005), false},  // 0.000500000024: shown 0.001
      {static_cast<float>(-0.0005), false},
      {0.001, false},
      {-0.003, false},
      {-0.35, false},
      {0.42, false},
      {100, false},
  };
  for (const auto& c : cases) EXPECT_EQ(road::readsAsNoLevel(c.metres), c.none) << c.metres;
}

}  // namespace
