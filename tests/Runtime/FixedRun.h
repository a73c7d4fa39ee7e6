#pragma once

// A run whose stop is fixed when it is made, for tests of work that looks at the stop.

#include "Runtime/ProgressStatus.h"

class CFixedRun : public CProgressStatus {
public:
  explicit CFixedRun(bool stopped) : stopped_(stopped) {}
  bool IsStopRequested() override { return stopped_; }
  void SetPercent(int, bool) noexcept override {}

private:
  bool stopped_;
};
