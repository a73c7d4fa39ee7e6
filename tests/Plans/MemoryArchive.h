#pragma once
// The plan tests' name for the shared in-memory entity archive.

#include <cstring>
#include <vector>

#include "support/MemoryEntityArchive.h"

class PlanMemoryArchive : public MemoryEntityArchive {
public:
  void StartReading() { Rewind(); }

  std::vector<std::uint8_t>& data = bytes;
};
