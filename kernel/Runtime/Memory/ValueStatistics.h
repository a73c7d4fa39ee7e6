#pragma once
// Running statistics of a series of values, keeping every value on the heap it was built with.

#include <cstdint>
#include <vector>

#include "Runtime/Memory/HeapAllocator.h"

class CValueStatistics {
public:
  // `heap` may be null (the standard heap); with a thread's heap the object must not outlive the run.
  explicit CValueStatistics(CThreadHeap* heap = nullptr) : values_(HeapAllocator<double>(heap)) {}

  void AddValue(double value);

  std::int64_t Count() const { return count_; }
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  double Sum() const { return sum_; }
  const std::vector<double, HeapAllocator<double>>& Values() const { return values_; }

private:
  std::int64_t count_ = 0;
  double minimum_ = 0.0;
  double maximum_ = 0.0;
  double sum_ = 0.0;
  std::vector<double, HeapAllocator<double>> values_;
};
