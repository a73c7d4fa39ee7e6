#pragma once
// Edges gathered into chains that share vertices, so that each chain is drawn as one line strip.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Tessellation/Drawing/DrawContext.h"

class CEdgeChainSet {
public:
  struct Segment {
    const CVector3f* start;
    const CVector3f* end;
    CVector3f offset;
  };
  using Chain = std::vector<Segment>;

  void AddSegment(const CVector3f* start, const CVector3f* end, const CVector3f& offset);
  void Draw(CGLDrawContext& context) const;
  const std::vector<Chain>& Chains() const { return chains_; }

private:
  void JoinChain(std::size_t index);
  std::vector<Chain> chains_;
};
