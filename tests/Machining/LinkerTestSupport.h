#pragma once
// What the fragment linker's tests share: the moves a builder holds, flattened in order.

#include <vector>

#include "Machining/Toolpaths/ToolpathBuilder.h"

namespace linker_testing {

struct WrittenMove {
  int kind = 0;  // MoveKind
  CVector3d start, end, centre;
  bool clockwise = false;
};

// Every raw move of every profile of the first set, markers left out.
inline std::vector<WrittenMove> WrittenMoves(const ToolpathBuilder& builder) {
  std::vector<WrittenMove> moves;
  for (const BuilderProfile& profile : builder.FirstSet())
    for (const BuilderEntry& entry : profile)
      for (const ToolpathMove& m : entry.moves) {
        if (m.kind == MoveKind::ProfileMarker) continue;
        WrittenMove w;
        w.kind = m.kind;
        w.start = m.StartPoint();
        w.end = m.EndPoint();
        if (m.kind == MoveKind::Arc3D) w.centre = m.PointAt(1);
        if (m.kind == MoveKind::ArcXY) {
          w.centre = {m.arc.centre.x, m.arc.centre.y, 0.0};
          w.clockwise = m.arc.clockwise;
        }
        moves.push_back(w);
      }
  return moves;
}

}  // namespace linker_testing
