/*
 * Sorts the pieces of trim loops into the grid cells they meet and keeps, per cell, a list of
 * boundary events ordered by position round the cell. SetUp has to run first, since AddLoop looks
 * vertices up in its u and v values and PositionInCell measures against them. AddLoop turns
 * vertices lying on grid lines into entries and exits, which AddEvent and AddTouchingPair insert
 * in position order. RepairCellRecords works on one such list and relies on that order, with whole
 * loops at the tail.
 */
#include "Tessellation/Surfaces/CellTrimGrid.h"

#include <utility>

#include "Geometry/SortedLists.h"

namespace {

// Rejects 0 and the axis codes 11 to 14: a piece running along a grid line enters no cell's
// interior.
bool InQuadrant(int q) { return q >= 1 && q <= 4; }

// The cell whose interior a direction of quadrant q leaves a grid node (iu, iv) into.
std::pair<int, int> QuadrantCell(int q, int iu, int iv) {
  // Cell (i, j) has node (i, j) as its lower-left corner, so from node (3, 5) quadrant 3 leads to
  // cell (2, 4). The result may lie off the grid; the Add methods drop such cells.
  switch (q) {
    case 1: return {iu, iv};
    case 2: return {iu - 1, iv};
    case 3: return {iu - 1, iv - 1};
    default: return {iu, iv - 1};
  }
}

bool KindsAlternate(const TrimArray<CellTrimRecord>& records, int m) {
  for (int i = 0; i + 1 < m; ++i)
    if (records[static_cast<std::size_t>(i)].kind == records[static_cast<std::size_t>(i + 1)].kind) return false;
  return true;
}

}  // namespace

int DirectionQuadrant(double du, double dv) {
  if (du > 0 && dv > 0) return 1;
  if (du < 0 && dv > 0) return 2;
  if (du < 0 && dv < 0) return 3;
  if (du > 0 && dv < 0) return 4;
  if (du == 0 && dv > 0) return 11;
  if (du < 0 && dv == 0) return 12;
  if (du == 0 && dv < 0) return 13;
  if (du > 0 && dv == 0) return 14;
  return 0;
}

// Maps the half turn on one side of a line to 0 to 1, counter-clockwise. Code 14 straddles the
// diamond angle's jump at +u: 3.5 gives 0.25 and 0.5 gives 0.75, an order the raw angles would
// reverse.
double SideOrderKey(int sideCode, double x) {
  switch (sideCode) {
    case 11: return x / 2;
    case 12: return (x - 1) / 2;
    case 13: return x == 0 ? 1 : (x - 2) / 2;
    case 14: return x > 1 ? (x - 3) / 2 : (x + 1) / 2;
    default: return x;
  }
}

double RangeFraction(double lo, double hi, double x) {
  const double span = hi - lo;
  // A zero span divides by 1, so x equal to lo gives 0 and not NaN.
  return (x - lo) / (span == 0 ? 1.0 : span);
}

void CellTrimGrid::SetUp(std::span<const double> uValues, int firstU, int lastU, std::span<const double> vValues,
                         int firstV, int lastV) {
  rows_ = lastU - firstU;
  columns_ = lastV - firstV;
  // The last index is inclusive: firstU 2 and lastU 5 give 3 rows bounded by 4 values.
  u_.assign(uValues.begin() + firstU, uValues.begin() + lastU + 1);
  v_.assign(vValues.begin() + firstV, vValues.begin() + lastV + 1);
  cells_.resize(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_));
  for (int i = 0; i < rows_; ++i)
    for (int j = 0; j < columns_; ++j) {
      Cell(i, j).lowUBlocked = i == 0;
      Cell(i, j).lowVBlocked = j == 0;
    }
}

CellBoundaryPosition CellTrimGrid::PositionInCell(int i, int j, const CVector2d& p) const {
  const double u0 = u_[static_cast<std::size_t>(i)], u1 = u_[static_cast<std::size_t>(i + 1)];
  const double v0 = v_[static_cast<std::size_t>(j)], v1 = v_[static_cast<std::size_t>(j + 1)];
  // Comparisons are exact, so a point must carry the very grid value to count as on a side. The
  // order of the tests gives the lower-left corner 0, not 4. In a cell of u 0 to 2 and v 0 to 4,
  // (1, 4) gives 1.5 and (0.5, 0) gives 3.75.
  if (p.x == u0) return p.y == v0 ? 0.0 : p.y == v1 ? 1.0 : RangeFraction(v0, v1, p.y);
  if (p.y == v1) return p.x == u1 ? 2.0 : 1.0 + RangeFraction(u0, u1, p.x);
  if (p.x == u1) return p.y == v0 ? 3.0 : 3.0 - RangeFraction(v0, v1, p.y);
  if (p.y == v0) return 4.0 - RangeFraction(u0, u1, p.x);
  return -1.0;
}

void CellTrimGrid::AddEvent(int i, int j, const CVector2d& point, int vertex, int loopIndex, bool isEntry) {
  if (!HasCell(i, j)) return;
  const CellTrimRecord record{loopIndex, vertex, isEntry ? CellTrimRecord::kEntry : CellTrimRecord::kExit,
                              PositionInCell(i, j, point)};
  auto& records = Cell(i, j).records;
  // At equal positions the newer event goes in front of the older one.
  auto at = records.begin();
  while (at != records.end() && at->position < record.position) ++at;
  records.insert(at, record);
}

void CellTrimGrid::AddTouchingPair(int i, int j, const CVector2d& point, int vertex, int loopIndex, bool entryFirst) {
  if (!HasCell(i, j)) return;
  const double position = PositionInCell(i, j, point);
  const CellTrimRecord entry{loopIndex, vertex, CellTrimRecord::kEntry, position};
  const CellTrimRecord exit{loopIndex, vertex, CellTrimRecord::kExit, position};
  auto& records = Cell(i, j).records;
  auto at = records.begin();
  while (at != records.end() && at->position < position) ++at;
  const CellTrimRecord pair[2] = {entryFirst ? entry : exit, entryFirst ? exit : entry};
  records.insert(at, pair, pair + 2);
}

// Edges must already be cut at the grid lines: only vertices are tested, so a crossing in mid-edge
// would leave no event.
void CellTrimGrid::AddLoop(const CBoxedVertexList& loop, std::span<const CVector2d> P, int loopIndex) {
  const int nu = static_cast<int>(u_.size()), nv = static_cast<int>(v_.size());
  auto uvAt = [&](int p) -> const CVector2d& {
    return P[static_cast<std::size_t>(GridVal::Index(loop.words[static_cast<std::size_t>(p)]))];
  };
  if (loop.tag == 8 || loop.tag == 9) {
    if (loop.words.empty()) return;
    const CVector2d& first = uvAt(0);
    const int iu = IndexAtOrBelow(u_.data(), nu, first.x), iv = IndexAtOrBelow(v_.data(), nv, first.y);
    if (HasCell(iu, iv))
      Cell(iu, iv).records.push_back({loopIndex, 0,
                                      loop.tag == 8 ? CellTrimRecord::kWholeExterior : CellTrimRecord::kWholeInterior,
                                      CellTrimRecord::kWholeLoopPosition});
    return;
  }
  // The last word repeats the first, so n counts the vertices without it and neighbours wrap
  // modulo n.
  const int n = static_cast<int>(loop.words.size()) - 1;
  if (n < 2) return;
  for (int step = 0; step < n; ++step) {
    const int p = step == 0 ? n - 1 : step - 1;
    const CVector2d& C = uvAt(p);
    const CVector2d& Pv = uvAt((p + n - 1) % n);
    const CVector2d& Nv = uvAt((p + 1) % n);
    int onU = 0, onV = 0;
    const int iu = IndexAtOrBelow(u_.data(), nu, C.x, &onU), iv = IndexAtOrBelow(v_.data(), nv, C.y, &onV);
    // Both directions point away from C, so the loop enters the cell N points into and leaves the
    // one Pd points into.
    const CVector2d N = Nv - C, Pd = Pv - C;
    if (onU && onV) {
      const int qN = DirectionQuadrant(N.x, N.y), qP = DirectionQuadrant(Pd.x, Pd.y);
      if (InQuadrant(qN) && qN == qP) {
        const auto [ci, cj] = QuadrantCell(qN, iu, iv);
        AddTouchingPair(ci, cj, C, p, loopIndex, N.DiamondAngle() < Pd.DiamondAngle());
      } else {
        if (InQuadrant(qN)) {
          const auto [ci, cj] = QuadrantCell(qN, iu, iv);
          AddEvent(ci, cj, C, p, loopIndex, true);
        }
        if (InQuadrant(qP)) {
          const auto [ci, cj] = QuadrantCell(qP, iu, iv);
          AddEvent(ci, cj, C, p, loopIndex, false);
        }
      }
    } else if (onU || onV) {
      // Along the line the loop lies on: a (u) offset leaves a U line, a (v) offset a V line.
      const double n1 = onU ? N.x : N.y, p1 = onU ? Pd.x : Pd.y;
      const int highI = iu, highJ = iv, lowI = onU ? iu - 1 : iu, lowJ = onU ? iv : iv - 1;
      // The loop touches the line and turns back, so one cell gets both records, ordered as the
      // directions lie round its boundary. Equal keys mean it returns the way it came, and nothing
      // is added.
      if (n1 > 0 && p1 > 0) {
        const double kN = SideOrderKey(onU ? 14 : 11, N.DiamondAngle()), kP = SideOrderKey(onU ? 14 : 11, Pd.DiamondAngle());
        if (kN != kP) AddTouchingPair(highI, highJ, C, p, loopIndex, kN < kP);
      } else if (n1 < 0 && p1 < 0) {
        const double kN = SideOrderKey(onU ? 12 : 13, N.DiamondAngle()), kP = SideOrderKey(onU ? 12 : 13, Pd.DiamondAngle());
        if (kN != kP) AddTouchingPair(lowI, lowJ, C, p, loopIndex, kN < kP);
      } else {
        // A zero component runs along the line and adds no event.
        if (n1 > 0) AddEvent(highI, highJ, C, p, loopIndex, true);
        if (n1 < 0) AddEvent(lowI, lowJ, C, p, loopIndex, true);
        if (p1 > 0) AddEvent(highI, highJ, C, p, loopIndex, false);
        if (p1 < 0) AddEvent(lowI, lowJ, C, p, loopIndex, false);
      }
    }
    if (onU && Nv.x == C.x) {
      // Going down from a node, the piece borders the cell below, hence iv - 1.
      const int j = (!onV || Nv.y >= C.y) ? iv : iv - 1;
      if (HasCell(iu, j)) Cell(iu, j).lowUBlocked = true;
    }
    if (onV && Nv.y == C.y) {
      const int i = (!onU || Nv.x >= C.x) ? iu : iu - 1;
      if (HasCell(i, iv)) Cell(i, iv).lowVBlocked = true;
    }
  }
}

bool CellTrimGrid::RepairCellRecords(TrimArray<CellTrimRecord>& records) {
  int m = static_cast<int>(records.size());
  while (m > 0 && (records[static_cast<std::size_t>(m - 1)].kind == CellTrimRecord::kWholeExterior ||
                   records[static_cast<std::size_t>(m - 1)].kind == CellTrimRecord::kWholeInterior))
    --m;
  if (m == 0) return true;
  if (m % 2 != 0) return false;
  if (KindsAlternate(records, m)) return true;
  auto at = [&](int i) -> CellTrimRecord& { return records[static_cast<std::size_t>(((i % m) + m) % m)]; };
  // The last gap runs on past the lower-left corner: from 3.5 to 0.25 it is 0.25 + 4 - 3.5 = 0.75.
  auto gap = [&](int j) { return at(j + 1).position + (j + 1 == m ? 4.0 : 0.0) - at(j).position; };
  // True for the middle of entry, entry, exit, exit, where swapping the inner two restores
  // alternation.
  auto junction = [&](int j) {
    return at(j - 1).kind == at(j).kind && at(j).kind != at(j + 1).kind && at(j + 1).kind == at(j + 2).kind;
  };
  int best = 0;
  // A smaller gap wins, except that a non-junction cannot displace a junction.
  for (int j = 1; j < m; ++j)
    if (gap(j) < gap(best) && (junction(j) || !junction(best))) best = j;
  const int k = (best + 1) % m;
  if (at(best).kind == at(k).kind) return false;
  CellTrimRecord& x = at(k).kind == CellTrimRecord::kExit ? at(k) : at(best);
  CellTrimRecord& y = &x == &at(k) ? at(best) : at(k);
  // Records at different positions are swapped only if the entry sits at the vertex after the
  // exit's; both then share the exit's position.
  if (gap(best) != 0) {
    if (y.vertex != x.vertex + 1) return false;
    y.position = x.position;
  }
  std::swap(x, y);
  // The swap is already done here, so a false result can leave the list changed.
  return KindsAlternate(records, m);
}
