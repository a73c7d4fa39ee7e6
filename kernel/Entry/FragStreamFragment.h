#pragma once
// One member of a returned plan's output as a stream fragment: the moves of a toolpath frag, walked from its
// start to its end.

#include <cstdint>

#include "Entry/ResultStream.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

class CFragStreamFragment final : public CStreamFragment {
public:
  explicit CFragStreamFragment(const EvaToolpathFrag& frag);

  bool NextMove(CStreamMove& move) override;
  // Stored as pairs at one height: the frag lies in a horizontal plane.
  bool IsHorizontal() const override;
  bool IsRapidBreak() const override;
  std::int32_t MoveClass() const override { return frag_.Frag().moveClass; }

private:
  const EvaToolpathFrag& frag_;
  ToolpathMoveIterator moves_;
  bool started_ = false;
};
