#pragma once
// Where the ways into the stock begin to cut, over the whole job. A computed plan marks its plunges (the ways
// down from a rapid, a link or a lead) knowing only its own cuts; the program knows every plan before it. The
// plans' moves are followed in the program's order over the billet, each plan taking off what its feeds cut, and
// a plunge runs at the plunge rate only from just above where it first meets stock: above that, and wholly where
// it meets none or does not go down, it is a feed at the cutting rate.

#include <optional>

#include "geometry/ArcInterpolator.h"
#include "geometry/RapidGuard.h"
#include "model/ToolOffsets.h"

// The shape the tool cuts the stock to: its radius, its tip a ball, flat or another shape (counted as cutting
// nothing); with no tools, a tool of the default radius that cuts nothing.
TGuardTool GuardToolOf(const TToolOffsets& tools, int toolNumber);

class TStockEntries {
public:
  // A billet of no size holds no stock to judge by: every plunge stays as it is.
  TStockEntries(const TGuardBillet& billet, double arcStep);

  // The moves of `plan`, the next plan of the program, as they are to be written.
  TPathArray Moves(const TMachiningData& plan, const TGuardTool& tool);

private:
  // Appends the plunge `move` from `at`: a feed as far as just above the stock, a plunge from there.
  void AddPlunge(const TVector3f& at, TCNCMove move, TPathArray& moves);
  bool ArcMeetsStock();

  std::optional<TStockHeights> stock_;
  TGuardBillet billet_;
  double arcStep_ = 0.3;
  TAffineVectorList arcPoints_;
};
