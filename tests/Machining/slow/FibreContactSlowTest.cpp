#include <gtest/gtest.h>

#include "../FibreContactOracle.h"

// The bisection comparison of the contact ends over many more elements.
TEST(FibreContactSlow, EndsMatchBisectionOfTheSolidOverlap) {
  EXPECT_GT(fibre_oracle::CheckAgainstBisection(7, 250), 1000);
}
