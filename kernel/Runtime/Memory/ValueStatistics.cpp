/*
 * Updates count, extremes and sum per value; the first value sets both extremes.
 */
#include "Runtime/Memory/ValueStatistics.h"

void CValueStatistics::AddValue(double value) {
  if (count_ == 0) minimum_ = maximum_ = value;
  if (value < minimum_) minimum_ = value;
  else if (value > maximum_) maximum_ = value;
  sum_ += value;
  values_.push_back(value);
  ++count_;
}
