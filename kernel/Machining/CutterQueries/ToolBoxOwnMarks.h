#pragma once
// Visit marks of one thread over a built tool box set.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Machining/CutterQueries/ToolBoxSet.h"

// Visit marks of one thread over a built set: a query walking with them meets a move spanning cells once, as
// with the set's own marks, and leaves those alone, so that threads with marks of their own share the set.
class CToolBoxOwnMarks {
public:
  void Begin(const ToolBoxSet& set) {
    if (marks_.size() != set.stamps.size()) marks_.assign(set.stamps.size(), 0u);
    base_ = set.stamps.data();
    if (++stamp_ == 0) {
      std::fill(marks_.begin(), marks_.end(), 0u);
      stamp_ = 1;
    }
  }
  // Whether the move of that set slot was met by this query; a move of one cell has no slot.
  bool Seen(const int32_t* slot) const { return slot && marks_[static_cast<size_t>(slot - base_)] == stamp_; }
  void Mark(const int32_t* slot) {
    if (slot) marks_[static_cast<size_t>(slot - base_)] = stamp_;
  }

private:
  std::vector<uint32_t> marks_;
  const int32_t* base_ = nullptr;
  uint32_t stamp_ = 0;
};
