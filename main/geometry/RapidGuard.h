#pragma once
// Rapids that would run the tool into stock it has not cut. The kernel is given the model and the plan's
// boundary, never the billet, so it links as if everything outside the model were air: a lead-in just past the
// model may begin deep inside the uncut block. The guard follows a plan's moves over the billet, lowered by
// what its own moves have cut so far, and turns the part of a rapid that would meet stock into a feed from
// where the tool is still the clearance above it.

#include "model/MachiningStrategy.h"

// The billet in its own frame: X and Y from its left-front corner, Z 0 at its top, the material below.
struct TGuardBillet {
  double X = 0, Y = 0, Z = 0;
};

struct TGuardTool {
  double Radius = 3.175;
  bool BallNose = false;
};

struct TGuardResult {
  int RapidsShortened = 0;  // rapids that now end where the tool would meet stock, fed the rest of the way
  int RapidsFed = 0;        // rapids that began within the clearance of stock and became feeds whole
};

// Rewrites the moves of `plan` so that no rapid meets stock left by its earlier moves; `arcStep` is the
// chord length its arcs are followed by. A plan with a billet of no size is left as it is.
TGuardResult GuardRapids(TMachiningData& plan, const TGuardBillet& billet, const TGuardTool& tool, double clearance,
                         double arcStep);

// The billet's heights on a square grid of nodes, lowered by the tool wherever its tip has been stamped.
class TStockHeights {
public:
  TStockHeights(const TGuardBillet& billet, const TGuardTool& tool);

  double Spacing() const { return spacing_; }
  // Lowers the nodes under the tool with its tip at `p`; Cut stamps along a line, a node apart.
  void Stamp(const TVector3f& p);
  void Cut(const TVector3f& from, const TVector3f& to);
  // The lowest tip height at (x, y) at which the tool meets no stock; -infinity where none is under it.
  double ContactHeight(double x, double y) const;

private:
  template <class Visit>
  // Every node within `reach` of (x, y), no further than the tool's radius, with the tool's rise there.
  void ForNodesUnder(double x, double y, double reach, Visit&& visit) const;

  TGuardBillet billet_;
  TGuardTool tool_;
  double spacing_ = 0.2;
  int countX_ = 0, countY_ = 0;  // nodes 0..count in each direction
  std::vector<float> heights_;
};
