#pragma once
// Rapids that would run the tool into stock it has not cut. The kernel is given the model and the plan's
// boundary, never the billet, so it links as if everything outside the model were air: a lead-in just past the
// model may begin deep inside the uncut block. The guard follows a plan's moves over the billet, lowered by
// what its own moves have cut so far, and turns the part of a rapid that would meet stock, or come down onto it,
// into a feed from where the tool is still the clearance above it.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/MachiningStrategy.h"

// The billet in its own frame: X and Y from its left-front corner, Z 0 at its top, the material below.
struct TGuardBillet {
  double X = 0, Y = 0, Z = 0;
};

// Coordinates of 100000 or more mark a position without a place.
bool IsPlaced(const TVector3f& p);
// The point the fraction `t` of the way from `a` to `b`.
TVector3f PointBetween(const TVector3f& a, const TVector3f& b, double t);

// A tool whose tip is neither flat nor a ball (a drill, a V cutter, one that undercuts) meets stock as a
// cylinder of its radius would and is counted as cutting none.
enum class TGuardShape : std::uint8_t { Flat, Ball, Other };

struct TGuardTool {
  double Radius = 3.175;
  TGuardShape Shape = TGuardShape::Flat;
};

struct TGuardResult {
  int RapidsShortened = 0;  // rapids that now end where the tool would meet stock, fed the rest of the way
  int RapidsFed = 0;        // rapids that began within the clearance of stock and became feeds whole
  int Ramps = 0;            // of those, the ones that go into the stock along a ramp
};

// Rewrites the moves of `plan` so that no rapid meets stock left by its earlier moves, nor comes within the
// clearance of it along its way; `arcStep` is the chord length its arcs are followed by. The way into the stock
// is a plunge straight down or, with a `rampAngle` (degrees from the horizontal), a ramp at the cutting feed to
// and fro on the feeds that follow it, never below them. A plan with a billet of no size is left as it is.
TGuardResult GuardRapids(TMachiningData& plan, const TGuardBillet& billet, const TGuardTool& tool, double clearance,
                         double arcStep, double rampAngle = 0);

// The billet's heights on a square grid of nodes, lowered by the tool along every cut it is given. The cuts are
// stamped into the grid only where a height is asked for, and only those given before the question. The nodes
// lie closer than the smallest tool's radius, however large the billet: a grid spaced for the billet alone sees
// nothing under a small tool between its nodes. Only the tiles of the grid that a cut reaches take memory. Stock
// may still reach into a tool's side between two nodes, less than a node's width: where a node just past the
// tool's reach stands higher than what the nodes under it give, the stock between is worked out from the cuts.
class TStockHeights {
public:
  TStockHeights(const TGuardBillet& billet, const TGuardTool& tool);

  double Spacing() const { return spacing_; }
  // The tool of the cuts and questions that follow; the cuts before keep the shape of the tool that made them.
  // A tool too small for the grid makes it finer.
  void ChangeTool(const TGuardTool& tool);
  // The tool's tip along a straight line.
  void Cut(const TVector3f& from, const TVector3f& to);
  // The lowest tip height at (x, y) at which the tool meets no stock; -infinity where none is under it.
  double ContactHeight(double x, double y);
  // The same, with the uncut billet its rim only grazes counted too.
  double TouchHeight(double x, double y);

private:
  struct TNodes {
    int I0 = 0, I1 = -1, J0 = 0, J1 = -1;  // inclusive
  };
  struct TCut {
    TVector3f From, To;
    std::uint32_t Tool = 0;  // in tools_
  };
  struct TTile {
    std::vector<std::uint32_t> Cuts;  // every cut that reaches it, in order
    std::uint32_t Stamped = 0;        // how many of them its heights hold
    std::vector<float> Heights;       // none while nothing is stamped: the billet's top
  };
  // A node just past a question's reach, which may stand for stock reaching into it between the nodes.
  struct TRimNode {
    double Dx, Dy;  // from the tool's axis
    float Height;
  };
  void Grid(double spacing);
  TNodes NodesWithin(double x0, double x1, double y0, double y1) const;
  TNodes TileNodes(int ti, int tj) const;
  TTile* FindTile(int ti, int tj);
  void AddToTiles(std::uint32_t cut);
  // Every node within `reach` of (x, y) and inside `clip`, with its square distance from there.
  template <class Visit>
  void ForNodesWithin(double x, double y, double reach, const TNodes& clip, Visit&& visit) const;
  void StampTile(int ti, int tj, TTile& tile);
  // The highest contact within `reach`, counting only stock never cut with `uncutOnly`.
  double HighestUnder(double x, double y, double reach, bool uncutOnly);
  // The stock's height at (x, y) from the cuts themselves, those of `near_` alone.
  double StockFromCuts(double x, double y) const;

  TGuardBillet billet_;
  std::uint32_t tool_ = 0;         // in tools_
  std::vector<TGuardTool> tools_;  // of the cuts and the questions, each once
  double spacing_ = 0.2;
  int countX_ = 0, countY_ = 0;  // nodes 0..count in each direction
  std::vector<TCut> cuts_;
  std::unordered_map<std::uint64_t, TTile> tiles_;  // by tile column and row
  // Kept between questions, so that each does not allocate them anew.
  std::vector<TRimNode> rim_;
  std::vector<std::uint32_t> near_;
};
