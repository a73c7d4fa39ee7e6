/*
 * Cuts a billet, held as a grid of integer heights, by pressing a tool-shaped height table into it
 * along the moves of the enabled plans. TSimulationRun walks the paths and passes straight moves
 * and arc chords to TSimulationGrid::SimulateCut, which stamps the table; stamps only lower cells,
 * so their order does not matter. Reset comes first because it fixes the cell size, and nothing is
 * cut until a tool has been selected. Stamps gather a rectangle of touched cells that TakeChanged
 * hands over and clears.
 */
#include "simulation/Simulation.h"

#include <algorithm>
#include <cmath>

#include "geometry/HeightGrid.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"

// An option of 0.2 on a 200 x 200 billet gives c = 1,000,000; against a cap of 600,000 the cell
// grows to 0.333, which makes about 600 x 600 cells.
double SimulationCellSize(double option, double billetX, double billetY) {
  const double c = (billetX / option) * (billetY / option);
  // The ratio itself, not its square root: the grid ends well under the cap for large billets.
  return c > kGridPointCap ? option * c / kGridPointCap : option;
}

TSimTool SimToolFromTable(const TToolOffsets& tools, int number) {
  TSimTool tool;
  if (tools.Count() == 0) return tool;
  const TToolData& data = tools.GetItemData(number);
  tool.Radius = data.Diameter() > 0 ? data.Diameter() / 2 : 3.175;
  tool.BallNose = data.ToolType() == TCutterTypes::ctBallNose;
  tool.FluteLength = data.FluteLength() > 0 ? data.FluteLength() : 25;
  tool.ShankLength = data.Length() > 0 ? data.Length() : 25;
  return tool;
}

TSimToolShape ShapeSimTool(const TSimTool& tool) {
  TSimToolShape shape;
  shape.SphereRadius = tool.Radius;
  shape.FluteHeight = tool.FluteLength;
  shape.ShaftHeight = tool.ShankLength;
  if (tool.BallNose) {
    shape.FluteY = shape.FluteHeight / 2;
  } else {
    shape.FluteHeight = tool.Radius + 20;
    shape.FluteY = shape.FluteHeight / 2 - tool.Radius;
  }
  shape.ShaftY = shape.FluteHeight / 2 + shape.ShaftHeight / 2;
  return shape;
}

TToolArray BuildToolHeightTable(double radius, bool ballNose, double cellSize) {
  // One quarter of the tool is enough, as StampTool mirrors it. Radius 3.175 on 0.2 cells gives n
  // = 16: offset 16 lies 3.2 away and is marked outside, while a ball at offset 15 stands about
  // 2.1355 above its tip, stored as 21355.
  const int n = std::max(0, RoundHalfEven(radius / cellSize));
  TToolArray table(static_cast<std::size_t>(n + 1), std::vector<std::int32_t>(static_cast<std::size_t>(n + 1)));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double d = std::hypot(j * cellSize, i * cellSize);
      std::int32_t& entry = table[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
      if (d > radius)
        entry = -10000;
      else
        entry = HeightUnits(ballNose ? radius - std::sqrt(radius * radius - d * d) : 0.0);
    }
  return table;
}

void TCellRect::Widen(int i0, int j0, int i1, int j1) {
  // An empty rectangle is replaced, since merging with its placeholder corners would pull in cells
  // 0 and 1.
  if (Empty()) {
    *this = {i0, j0, i1, j1};
    return;
  }
  MinI = std::min(MinI, i0);
  MinJ = std::min(MinJ, j0);
  MaxI = std::max(MaxI, i1);
  MaxJ = std::max(MaxJ, j1);
}

void TSimulationGrid::Reset(double cellOption, double billetX, double billetY, double billetZ, double base) {
  billetX_ = billetX;
  billetY_ = billetY;
  billetZ_ = billetZ;
  accuracy_ = SimulationCellSize(cellOption, billetX, billetY);
  const bool usable = accuracy_ > 0 && std::isfinite(accuracy_);
  countX_ = usable ? std::max(0, RoundHalfEven(billetX / accuracy_)) : 0;
  countY_ = usable ? std::max(0, RoundHalfEven(billetY / accuracy_)) : 0;
  cells_.assign(static_cast<std::size_t>(countX_ + 1) * static_cast<std::size_t>(countY_ + 1), 0);
  const std::int32_t start = HeightUnits(base);
  for (int i = 0; i < countX_; ++i) std::fill_n(cells_.begin() + static_cast<std::ptrdiff_t>(Index(i, 0)), countY_, start);
  // Table offsets count cells, so a tool selected earlier needs its table rebuilt for the new cell
  // size.
  if (!table_.empty()) table_ = BuildToolHeightTable(tool_.Radius, tool_.BallNose, accuracy_);
  changed_ = {};
}

TCellRect TSimulationGrid::TakeChanged() {
  TCellRect changed = changed_;
  changed_ = {};
  if (changed.Empty()) return changed;
  changed.MinI = std::max(changed.MinI, 0);
  changed.MinJ = std::max(changed.MinJ, 0);
  changed.MaxI = std::min(changed.MaxI, countX_);
  changed.MaxJ = std::min(changed.MaxJ, countY_);
  return changed.Empty() ? TCellRect{} : changed;
}

bool TSimulationGrid::HeightAt(double x, double y, double& z) const {
  const std::int32_t i = RoundHalfEven(x / accuracy_), j = RoundHalfEven(y / accuracy_);
  if (i < 0 || j < 0 || i > countX_ || j > countY_) return false;
  z = Cell(i, j) / 10000.0;
  return true;
}

void TSimulationGrid::LowerCell(int i, int j, std::int32_t h) {
  if (i < 0 || j < 0 || i > countX_ || j > countY_) return;
  std::int32_t& cell = cells_[Index(i, j)];
  cell = std::min(cell, h);
}

TSimulationGrid::TSample TSimulationGrid::Sample(double x, double y) const {
  TSample sample;
  if (!HeightAt(x, y, sample.Z)) {
    sample.Z = -billetZ_;
    return sample;
  }
  sample.Removed = x != 0 && y != 0 && x < billetX_ && y < billetY_ && sample.Z < 0;
  return sample;
}

TSimulationGrid::TSampling TSimulationGrid::Sampling() const {
  return {-2 * accuracy_, RoundHalfEven(billetX_) + 2 * accuracy_, -accuracy_, RoundHalfEven(billetY_) + 2 * accuracy_};
}

void TSimulationGrid::SelectTool(const TSimTool& tool) {
  tool_ = tool;
  table_ = BuildToolHeightTable(tool.Radius, tool.BallNose, accuracy_);
}

void TSimulationGrid::StampTool(double x, double y, double z) {
  const std::int32_t ci = RoundHalfEven(x / accuracy_), cj = RoundHalfEven(y / accuracy_), hz = HeightUnits(z);
  const int n = static_cast<int>(table_.size());
  if (n == 0) return;
  // n counts the centre, so the reach is n - 1 cells each way; TakeChanged clips whatever lies
  // beyond the grid.
  changed_.Widen(ci - n + 1, cj - n + 1, ci + n - 1, cj + n - 1);
  for (int j = 0; j < n; ++j) {
    const std::vector<std::int32_t>& column = table_[static_cast<std::size_t>(j)];
    // Offsets past the tool's edge are marked negative; cells beyond the grid are skipped.
    const int left = ci - j, right = ci + j;
    for (int i = 0; i < n; ++i) {
      const std::int32_t entry = column[static_cast<std::size_t>(i)];
      if (entry < 0) continue;
      const std::int32_t h = entry + hz;
      LowerCell(right, cj + i, h);
      LowerCell(left, cj + i, h);
      LowerCell(left, cj - i, h);
      LowerCell(right, cj - i, h);
    }
  }
}

int TSimulationGrid::SimulateCut(const TVector3f& from, const TVector3f& to) {
  if (from == to) return 0;
  const double dx = static_cast<double>(to.X) - from.X, dy = static_cast<double>(to.Y) - from.Y,
               dz = static_cast<double>(to.Z) - from.Z;
  const double f = std::sqrt(dx * dx + dy * dy + dz * dz) / accuracy_;
  const int u = RoundHalfEven(f);
  // Steps are measured back from the end: a 1.05 move on 0.2 cells has f = 5.25 and u = 5, so
  // stamps fall 1.0, 0.8, 0.6, 0.4 and 0.2 before it. At half a cell or less u is 0 and only the
  // two ends are stamped.
  for (int w = u; w >= 1; --w)
    StampTool(to.X - w * dx / f, to.Y - w * dy / f, to.Z - w * dz / f);
  StampTool(from.X, from.Y, from.Z);
  StampTool(to.X, to.Y, to.Z);
  return std::max(u, 0);
}

TVector3f TSimulationGrid::ToolScenePosition(const TVector3f& point) const {
  // The scene's origin is the billet's middle: on a 100 x 60 x 20 billet with radius 3, a tip at
  // (50, 30, -5) gives (0, 0, 8).
  return {static_cast<float>(point.X - billetX_ / 2), static_cast<float>(point.Y - billetY_ / 2),
          static_cast<float>(billetZ_ / 2 + point.Z + tool_.Radius)};
}

bool TSimulationRun::Start(const TMachiningList& plans, double arcStepSize) {
  paths_.clear();
  counts_.clear();
  for (int k = 1; k <= plans.Count(); ++k) {
    const TMachiningData& plan = plans.GetItemData(k);
    if (plan.Status != TStatus::stEnabled) continue;
    // The run keeps pointers to the plans' paths, so these must stay alive and in place until it
    // ends.
    paths_.push_back(&plan.Path());
    counts_.push_back(plan.PathCount());
  }
  if (paths_.empty()) return false;
  arcStep_ = arcStepSize;
  plan_ = 0;
  move_ = 0;
  // The run begins at the second move's end, so a straight way in to that point removes nothing.
  if (counts_[0] >= 2) current_ = (*paths_[0])[1].EndV;
  going_ = running_ = true;
  return true;
}

void TSimulationRun::SetSpeed(int position) {
  // With 0.2 cells, position 3 gives 0.6 and position 5 gives 2.0. Position 0 gives 0, below the
  // cell size, so RunSlice refreshes after every move unless turbo is on.
  samplingStep_ = position < 5 ? position * grid_.Accuracy() : 2 * position * grid_.Accuracy();
}

bool TSimulationRun::TakeGridChanged() {
  const bool changed = gridChanged_;
  gridChanged_ = false;
  return changed;
}

bool TSimulationRun::NextPlan() {
  ++plan_;
  move_ = 0;
  if (plan_ >= paths_.size()) return false;
  if (counts_[plan_] >= 2) current_ = (*paths_[plan_])[1].EndV;
  return true;
}

void TSimulationRun::CutTo(const TVector3f& point) {
  // A move of half a cell or less may lower cells without setting the flag; the tool point follows
  // it anyway.
  if (grid_.SimulateCut(current_, point) > 0) gridChanged_ = true;
  current_ = point;
  toolPoint_ = point;
}

void TSimulationRun::SimulateMove() {
  const TPathArray& path = *paths_[plan_];
  const TCNCMove& here = path[static_cast<std::size_t>(move_)];
  // EndV.X carries the tool number here. The change is applied just before the following move is
  // cut.
  if (here.CNCMovetype == TCNCMoveType::cncSelectTool)
    grid_.SelectTool(SimToolFromTable(tools_, RoundHalfEven(here.EndV.X)));
  const TCNCMove& next = path[static_cast<std::size_t>(move_ + 1)];
  switch (next.CNCMovetype) {
    case TCNCMoveType::cncZFeed:
    case TCNCMoveType::cncContourMove:
    case TCNCMoveType::cncRoughingMove:
    case TCNCMoveType::cncRapid: {
      // A coordinate of 100000 or more marks a position without a place: no cut, but it becomes the point.
      const auto placed = [](const TVector3f& p) { return p.X < 100000 && p.Y < 100000 && p.Z < 100000; };
      if (placed(current_) && placed(next.EndV)) {
        CutTo(next.EndV);
      } else {
        current_ = next.EndV;
      }
      break;
    }
    case TCNCMoveType::cncContourArc: {
      TAffineVectorList points;
      InterpolateArc(current_, next.EndV, next.CentreV, &points, arcStep_, next.NormalV);
      for (const TVector3f& p : points) CutTo(p);
      break;
    }
    default:
      break;
  }
  ++move_;
}

TSimulationRun::TSlice TSimulationRun::RunSlice() {
  if (!running_) return TSlice::Finished;
  if (paused_ && !escapeHeld_) return TSlice::Paused;
  for (;;) {
    // A path of n moves has n - 1 pairs to work through. Plans with fewer than two moves are
    // passed over here, which keeps move_ + 1 a valid index in SimulateMove.
    while (going_ && plan_ < paths_.size() && move_ >= counts_[plan_] - 1)
      if (!NextPlan()) break;
    if (!going_ || plan_ >= paths_.size()) {
      running_ = going_ = false;
      simulated_ = true;
      return TSlice::Finished;
    }
    SimulateMove();
    ++turboCount_;
    // turboCount_ starts at 200, so the very first move refreshes at once in either mode.
    const bool refresh = turbo_ ? turboCount_ > 200 : (grid_.Accuracy() > samplingStep_ || turboCount_ > 10);
    if (refresh) {
      turboCount_ = 0;
      return TSlice::Refresh;
    }
    // Reached while paused only with Escape held: one move is made, then control returns.
    if (paused_) return TSlice::Paused;
  }
}
