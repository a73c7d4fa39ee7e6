#include "geometry/StockEntries.h"

#include <algorithm>
#include <cmath>

namespace {

// Stock standing into the tool by more than this is met (the uncut billet also where only the tool's rim grazes
// it); less is a cut surface followed.
constexpr double kMeetTolerance = 0.02;
// The plunge rate begins this far above where the stock is met: the stock is known to a grid, not exactly.
constexpr double kPlungeAllowance = 0.5;
// A feed before the plunge shorter than this is left out: the plunge is taken whole.
constexpr double kShortestFeed = 0.01;
constexpr int kBisections = 24;
constexpr double kDefaultRadius = 3.175;

}  // namespace

TGuardTool GuardToolOf(const TToolOffsets& tools, int toolNumber) {
  if (tools.Count() == 0) return {kDefaultRadius, TGuardShape::Other};
  const TToolData& data = tools.GetItemData(toolNumber);
  TGuardTool tool{data.Diameter() > 0 ? data.Diameter() / 2 : kDefaultRadius, TGuardShape::Other};
  switch (data.ToolType()) {
    case TCutterTypes::ctBallNose: tool.Shape = TGuardShape::Ball; break;
    case TCutterTypes::ctSlotMill:
    case TCutterTypes::ctEndMill:
    case TCutterTypes::ctSlabMill: tool.Shape = TGuardShape::Flat; break;
    default: break;
  }
  return tool;
}

TStockEntries::TStockEntries(const TGuardBillet& billet, double arcStep) : billet_(billet), arcStep_(arcStep) {}

TPathArray TStockEntries::Moves(const TMachiningData& plan, const TGuardTool& tool) {
  TPathArray moves;
  const int count = plan.PathCount();
  if (!(billet_.X > 0 && billet_.Y > 0 && billet_.Z > 0)) {
    for (int i = 0; i < count; ++i) moves.push_back(plan.Move(i));
    return moves;
  }
  if (stock_) stock_->ChangeTool(tool);
  else stock_.emplace(billet_, tool);
  moves.reserve(static_cast<std::size_t>(count));
  TVector3f at;
  bool placed = false;  // the tool's place is known: it is at `at`
  for (int i = 0; i < count; ++i) {
    TCNCMove move = plan.Move(i);
    const TVector3f& end = move.EndV;
    switch (move.CNCMovetype) {
      case TCNCMoveType::cncZFeed:
      case TCNCMoveType::cncContourMove:
      case TCNCMoveType::cncRoughingMove:
        if (placed && IsPlaced(end)) {
          if (move.Kind == TMoveKind::Plunge) AddPlunge(at, move, moves);
          else moves.push_back(move);
          stock_->Cut(at, end);
        } else {
          moves.push_back(move);
        }
        break;
      case TCNCMoveType::cncContourArc:
        if (placed) {
          InterpolateArc(at, end, move.CentreV, &arcPoints_, arcStep_, move.NormalV);
          // A lead arc that meets no stock is no plunge.
          if (move.Kind == TMoveKind::Plunge && !ArcMeetsStock()) move.Kind = TMoveKind::Lead;
          TVector3f from = at;
          for (const TVector3f& p : arcPoints_) {
            stock_->Cut(from, p);
            from = p;
          }
        }
        moves.push_back(move);
        break;
      case TCNCMoveType::cncRapid:
        moves.push_back(move);
        break;
      default:
        // After a tool change the tool stands wherever the control put it.
        if (move.CNCMovetype == TCNCMoveType::cncSelectTool) placed = false;
        moves.push_back(move);
        continue;
    }
    placed = IsPlaced(end);
    if (placed) at = end;
  }
  return moves;
}

void TStockEntries::AddPlunge(const TVector3f& at, TCNCMove move, TPathArray& moves) {
  const TVector3f end = move.EndV;
  // Across or up, a way into the stock cuts its way in.
  if (!(end.Z < at.Z)) {
    move.Kind = TMoveKind::Cut;
    moves.push_back(move);
    return;
  }
  TStockHeights& stock = *stock_;
  const auto meets = [&](double t) {
    const TVector3f q = PointBetween(at, end, t);
    return q.Z < stock.TouchHeight(q.X, q.Y) - kMeetTolerance;
  };
  const double across = std::hypot(end.X - at.X, end.Y - at.Y);
  const int samples = std::max(1, static_cast<int>(std::ceil(across / (0.5 * stock.Spacing()))));
  int met = -1;
  for (int k = 0; k <= samples && met < 0; ++k)
    if (meets(static_cast<double>(k) / samples)) met = k;
  if (met < 0) {
    move.Kind = TMoveKind::Link;
    moves.push_back(move);
    return;
  }
  double before = 0;
  if (met > 0) {
    before = static_cast<double>(met - 1) / samples;
    double after = static_cast<double>(met) / samples;
    for (int i = 0; i < kBisections; ++i) {
      const double mid = 0.5 * (before + after);
      (meets(mid) ? after : before) = mid;
    }
  }
  const double start = before - kPlungeAllowance / (static_cast<double>(at.Z) - end.Z);
  const double length = std::hypot(across, static_cast<double>(at.Z) - end.Z);
  if (start * length > kShortestFeed) {
    TCNCMove feed = move;
    feed.EndV = PointBetween(at, end, start);
    feed.Kind = TMoveKind::Link;
    moves.push_back(feed);
  }
  moves.push_back(move);
}

bool TStockEntries::ArcMeetsStock() {
  return std::any_of(arcPoints_.begin(), arcPoints_.end(), [&](const TVector3f& p) {
    return p.Z < stock_->TouchHeight(p.X, p.Y) - kMeetTolerance;
  });
}
