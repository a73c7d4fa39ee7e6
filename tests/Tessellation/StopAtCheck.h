#pragma once
// A run status that asks the run to stop at its n-th check.

#include "Runtime/ProgressStatus.h"

class StopAtCheck : public CProgressStatus {
public:
  explicit StopAtCheck(int n) : n_(n) {}
  bool IsStopRequested() override { return ++checks_ == n_; }
  void SetPercent(int, bool) noexcept override {}

private:
  int n_;
  int checks_ = 0;
};
