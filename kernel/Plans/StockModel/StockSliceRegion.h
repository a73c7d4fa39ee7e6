#pragma once
// The region the tools have cleared at one height, inside the stock region, laid into a weave: every tool tip
// along every move below the height clears the disc of the cutter's radius at the height above it. Moves are
// taken as chords; tips are spaced a fraction of the weave's resolution apart.

#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CWeave;
class ToolBoxSet;

struct CStockMove {
  CVector3f a, b;
};

// The moves of a tool box set as chords (arcs cut within the tolerance).
class CStockMoveCollector : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Split;
  explicit CStockMoveCollector(std::vector<CStockMove>& moves) : moves_(moves) {}
  void AddSegment(const CVector3f& a, const CVector3f& b, bool, int) { moves_.push_back({a, b}); }
  void AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end, bool,
                      int);
  static double ChordTolerance() { return 0.01; }

private:
  std::vector<CStockMove>& moves_;
};

std::vector<CStockMove> CollectStockMoves(ToolBoxSet& set);

// Fills `level` (cleared, laid out as `region`) with the positions the cutter clears at height h along the moves,
// within the covered intervals of `region`.
void FillClearedRegion(CWeave& level, const CWeave& region, const std::vector<CStockMove>& moves,
                       const CCutterShape& cutter, double h);
