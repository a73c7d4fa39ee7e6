/*
 * Triangulates the area inside one grid cell, or a span of cells, of a stock model. The boundary
 * is laid down clockwise as a vertex list with wall flags between neighbours. Loops of vertex
 * numbers are then split at pairs of walls, first where the tool changes and then at the rest,
 * until plain loops remain to be cut into triangles. The methods change the shared vertices, loops
 * and triangles in place, so their order matters. Finally the triangles are packed into codes that
 * clip the boundary ear by ear, or kept as an explicit list when that cannot be done.
 */
#include "Tessellation/StockModel/StockCellTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Exceptions.h"

namespace {

// Loops longer than this are cut by ears of their XY outline: the pair search below costs the square of the
// loop per triangle.
constexpr std::size_t kLargeLoop = 256;

// A zero vector comes back as zero instead of dividing by zero, so coinciding points add nothing
// to the dot products built on it.
CVector3d Unit(const CVector3d& v) {
  double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (l == 0.0) l = 1.0;
  return {v.x / l, v.y / l, v.z / l};
}
double Dot(const CVector3d& a, const CVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CVector3d Sub(const CVector3f& a, const CVector3f& b) { return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}; }

}  // namespace

const std::vector<CStockTriangle> CStockCellTriangulator::emptyTriangles_;

// Takes over the scratch list's storage to reuse its capacity; the old contents are dropped. The
// destructor swaps the storage back, so the scratch list must outlive this one.
CStockVertexList::CStockVertexList(CStockVertexList* scratch) : borrowed_(scratch) {
  if (scratch) {
    v_.swap(scratch->v_);
    v_.clear();
  }
}

CStockVertexList::~CStockVertexList() {
  if (borrowed_) borrowed_->v_.swap(v_);
}

// Links the vertices into one ring in storage order, the last back to the first. Any detours made
// by inserted walls or by clipping are lost.
void CStockVertexList::Relink() {
  const int n = static_cast<int>(v_.size());
  for (int k = 0; k < n; ++k) v_[static_cast<std::size_t>(k)].next = k + 1 < n ? k + 1 : 0;
}

namespace {

// On sides walked against the stored order of the samples, what lies before a sample in storage
// comes after it in the polygon, so the two wall flags change places.
CStockCellVertex SampleVertex(const CVector3f& p, const CStockEdgeSample& s, std::uint16_t side, bool reversed,
                              std::int32_t tableIndex) {
  CStockCellVertex v;
  v.position = p;
  v.sideCode = side;
  std::copy(s.normal, s.normal + 3, v.normal);
  v.flags = s.flags;
  v.wallAfter = reversed ? s.wallBefore : s.wallAfter;
  v.wallBefore = reversed ? s.wallAfter : s.wallBefore;
  v.tableIndex = tableIndex;
  return v;
}

CStockCellVertex NodeVertex(const CStockModel& m, int i, int j, std::uint16_t side, std::int32_t tableIndex) {
  const CStockNode& n = m.Node(i, j);
  CStockCellVertex v;
  v.position = {m.xs[static_cast<std::size_t>(i)], m.ys[static_cast<std::size_t>(j)], n.z};
  v.sideCode = side;
  std::copy(n.normal, n.normal + 3, v.normal);
  v.flags = n.flags;
  v.tableIndex = tableIndex;
  return v;
}

// Nodes take their wall flags from the samples beside them on the polygon.
void NodeWallsFromSamples(std::vector<CStockCellVertex>& v, const std::vector<bool>& isNode) {
  const std::size_t n = v.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (!isNode[k]) continue;
    const std::size_t next = (k + 1) % n, prev = (k + n - 1) % n;
    v[k].wallAfter = isNode[next] ? 0 : v[next].wallBefore;
    v[k].wallBefore = isNode[prev] ? 0 : v[prev].wallAfter;
  }
}

}  // namespace

// Walks the top side to the right, the right side down, the bottom to the left and the left side
// up. Samples on the top and bottom come from the xEdge lists of the right-hand nodes, those on
// the right and left from the yEdge lists of the upper nodes. The right and bottom lists are read
// backwards to keep the walk clockwise.
void CStockVertexList::BuildCellBoundary(const CStockGridCell& cell, const CStockModel& model,
                                         const std::vector<std::int32_t>* nodeFirstVertex) {
  v_.clear();
  std::vector<bool> isNode;
  const bool table = nodeFirstVertex && !nodeFirstVertex->empty();
  const int nx = model.NodeColumns();
  const auto base = [&](int i, int j) {
    return table ? (*nodeFirstVertex)[static_cast<std::size_t>(i + j * nx)] : -1;
  };
  // In the vertex table a node comes first, then its xEdge samples, then its yEdge samples. With
  // base 40 and two xEdge samples, the node is 40, the xEdge samples are 41 and 42, and the yEdge
  // samples start at 43. Without a table every index is -1.
  const auto index = [&](int i, int j, std::size_t k) { return table ? base(i, j) + 1 + static_cast<std::int32_t>(k) : -1; };
  const auto sample = [&](const CVector3f& p, const CStockEdgeSample& s, std::uint16_t side, bool reversed, std::int32_t t) {
    v_.push_back(SampleVertex(p, s, side, reversed, t));
    isNode.push_back(false);
  };
  const auto node = [&](int i, int j, std::uint16_t side) {
    v_.push_back(NodeVertex(model, i, j, side, base(i, j)));
    isNode.push_back(true);
  };
  const int i0 = cell.i0, i1 = cell.i1, j0 = cell.j0, j1 = cell.j1;
  const CStockComplexCell* tr = model.ComplexCellOf(*cell.nodeTR);
  const CStockComplexCell* br = model.ComplexCellOf(*cell.nodeBR);
  const CStockComplexCell* tl = model.ComplexCellOf(*cell.nodeTL);
  if (cell.top && tr)
    for (std::size_t k = 0; k < tr->xEdge.size(); ++k)
      sample(model.XEdgePoint(i1, j1, tr->xEdge[k]), tr->xEdge[k], StockSide::Top, false, index(i1, j1, k));
  node(i1, j1, StockSide::TopRight);
  if (cell.right && tr)
    for (std::size_t k = tr->yEdge.size(); k-- > 0;)
      sample(model.YEdgePoint(i1, j1, tr->yEdge[k]), tr->yEdge[k], StockSide::Right, true,
             index(i1, j1, tr->xEdge.size() + k));
  node(i1, j0, StockSide::BottomRight);
  if (cell.bottom && br)
    for (std::size_t k = br->xEdge.size(); k-- > 0;)
      sample(model.XEdgePoint(i1, j0, br->xEdge[k]), br->xEdge[k], StockSide::Bottom, true, index(i1, j0, k));
  node(i0, j0, StockSide::BottomLeft);
  if (cell.left && tl)
    for (std::size_t k = 0; k < tl->yEdge.size(); ++k)
      sample(model.YEdgePoint(i0, j1, tl->yEdge[k]), tl->yEdge[k], StockSide::Left, false,
             index(i0, j1, tl->xEdge.size() + k));
  node(i0, j1, StockSide::TopLeft);
  // Needs the complete polygon, because the first and last vertices are neighbours too.
  NodeWallsFromSamples(v_, isNode);
  Relink();
}

// The same clockwise walk as for a single cell, but through every grid node along the sides. Nodes
// between the ends carry the code of their side, and only the four ends get corner codes. No table
// indices are given.
void CStockVertexList::BuildSpanBoundary(const CStockGridCell& cell, bool simplify, const CStockModel& model) {
  v_.clear();
  std::vector<bool> isNode;
  const auto sample = [&](const CVector3f& p, const CStockEdgeSample& s, std::uint16_t side, bool reversed) {
    v_.push_back(SampleVertex(p, s, side, reversed, -1));
    isNode.push_back(false);
  };
  const auto node = [&](int i, int j, std::uint16_t side) {
    v_.push_back(NodeVertex(model, i, j, side, -1));
    isNode.push_back(true);
  };
  const auto cellOf = [&](int i, int j) { return model.ComplexCellOf(model.Node(i, j)); };
  const int i0 = cell.i0, i1 = cell.i1, j0 = cell.j0, j1 = cell.j1;
  for (int i = i0 + 1; i <= i1; ++i) {
    if (const CStockComplexCell* c = cellOf(i, j1))
      for (const CStockEdgeSample& s : c->xEdge) sample(model.XEdgePoint(i, j1, s), s, StockSide::Top, false);
    node(i, j1, i == i1 ? StockSide::TopRight : StockSide::Top);
  }
  for (int j = j1; j > j0; --j) {
    if (const CStockComplexCell* c = cellOf(i1, j))
      for (std::size_t k = c->yEdge.size(); k-- > 0;) sample(model.YEdgePoint(i1, j, c->yEdge[k]), c->yEdge[k], StockSide::Right, true);
    node(i1, j - 1, j - 1 == j0 ? StockSide::BottomRight : StockSide::Right);
  }
  for (int i = i1; i > i0; --i) {
    if (const CStockComplexCell* c = cellOf(i, j0))
      for (std::size_t k = c->xEdge.size(); k-- > 0;) sample(model.XEdgePoint(i, j0, c->xEdge[k]), c->xEdge[k], StockSide::Bottom, true);
    node(i - 1, j0, i - 1 == i0 ? StockSide::BottomLeft : StockSide::Bottom);
  }
  for (int j = j0 + 1; j <= j1; ++j) {
    if (const CStockComplexCell* c = cellOf(i0, j))
      for (const CStockEdgeSample& s : c->yEdge) sample(model.YEdgePoint(i0, j, s), s, StockSide::Left, false);
    node(i0, j, j == j1 ? StockSide::TopLeft : StockSide::Left);
  }
  NodeWallsFromSamples(v_, isNode);
  // Walls between vertices of the same tool are cleared on both ends first, since that decides
  // which vertices are then plain enough to drop. A span without walls shrinks to its four
  // corners.
  if (simplify) {
    const std::size_t n = v_.size();
    for (std::size_t k = 0; k < n; ++k) {
      CStockCellVertex& next = v_[(k + 1) % n];
      if (v_[k].wallAfter && next.ToolId() == v_[k].ToolId()) {
        v_[k].wallAfter = 0;
        next.wallBefore = 0;
      }
    }
    // Runs from the back so that erasing a vertex does not move the ones still to be looked at.
    for (std::size_t k = n; k-- > 0;)
      if (!StockSide::IsCorner(v_[k].sideCode) && !v_[k].wallAfter && !v_[k].wallBefore)
        v_.erase(v_.begin() + static_cast<std::ptrdiff_t>(k));
  }
  Relink();
}

// Closes the stretch from i to j into a ring of its own and leads the rest of the ring over copies
// of i and j with two wall vertices between them. In a ring of six with i = 1 and j = 4, the rings
// become 1, 2, 3, 4 and 0, 6, 8, 9, 7, 5. Returns the index of the next unused wall vertex.
int InsertStockWall(std::vector<CStockCellVertex>& polygon, int i, int j, const std::vector<CStockCellVertex>& wallVertices,
                    int m) {
  const int n = static_cast<int>(polygon.size());
  if (i < 0 || j < 0 || i >= n || j >= n || m < 0 || static_cast<std::size_t>(m) + 2 > wallVertices.size())
      ThrowAtSourceLocation("Tessellation\\StockCellTriangulator", __LINE__, MessageId::GenericAlgorithmFailure);
  // The links run forwards only, so the predecessor of i is found by going once around. The step
  // limit turns a ring that never returns to i into an error instead of an endless loop.
  int prev = i;
  for (int steps = 0; polygon[static_cast<std::size_t>(prev)].next != i; ++steps) {
    if (steps > n) ThrowAtSourceLocation("Tessellation\\StockCellTriangulator", __LINE__, MessageId::GenericAlgorithmFailure);
    prev = polygon[static_cast<std::size_t>(prev)].next;
  }
  const int n1 = n, n2 = n + 1, n3 = n + 2, n4 = n + 3;
  // Read now, because the link of j is overwritten below.
  const int oldNextJ = polygon[static_cast<std::size_t>(j)].next;
  polygon.push_back(polygon[static_cast<std::size_t>(i)]);
  polygon.push_back(polygon[static_cast<std::size_t>(j)]);
  polygon.push_back(wallVertices[static_cast<std::size_t>(m)]);
  polygon.push_back(wallVertices[static_cast<std::size_t>(m + 1)]);
  polygon[static_cast<std::size_t>(j)].next = i;
  polygon[static_cast<std::size_t>(prev)].next = n1;
  polygon[static_cast<std::size_t>(n1)].next = n3;
  polygon[static_cast<std::size_t>(n3)].next = n4;
  polygon[static_cast<std::size_t>(n4)].next = n2;
  polygon[static_cast<std::size_t>(n2)].next = oldNextJ;
  return m + 2;
}

void CStockCellTriangulator::BuildFromCell(const CStockGridCell& cell, const CStockModel& model,
                                           const std::vector<std::int32_t>* nodeFirstVertex) {
  vertices_.BuildCellBoundary(cell, model, nodeFirstVertex);
  Triangulate();
}

void CStockCellTriangulator::BuildFromSpan(const CStockGridCell& cell, bool simplify, const CStockModel& model) {
  vertices_.BuildSpanBoundary(cell, simplify, model);
  Triangulate();
}

// Starts by clearing all results of the previous cell. Fewer than three boundary vertices leave
// everything empty. The boundary size is noted before walls add vertices, so that Encode can cut
// the list back to it.
void CStockCellTriangulator::Triangulate() {
  const int n = static_cast<int>(vertices_.size());
  boundarySize_ = n;
  loops_.clear();
  codes_.clear();
  triangles_.clear();
  insertFaces_.clear();
  wallPairs_.clear();
  wallVertices_.clear();
  explicit_ = false;
  if (n < 3) return;
  Loop all(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) all[static_cast<std::size_t>(k)] = k;
  loops_.push_back(std::move(all));
  SplitAtToolBoundaries();
  loops_.clear();
  Encode();
}

// Returns positions in the loop, not vertex numbers. With toolOnly set, walls whose two ends have
// the same tool are left out.
std::vector<int> CStockCellTriangulator::CollectWalls(const Loop& loop, bool toolOnly) const {
  std::vector<int> walls;
  const int n = static_cast<int>(loop.size());
  for (int p = 0; p < n; ++p) {
    const CStockCellVertex& v = vertices_.at(loop[static_cast<std::size_t>(p)]);
    if (!v.wallAfter) continue;
    if (toolOnly && v.ToolId() == vertices_.at(loop[static_cast<std::size_t>((p + 1) % n)]).ToolId()) continue;
    walls.push_back(p);
  }
  return walls;
}

// Names the ends of two walls in loop order: the first runs from a to b, the second from c to d.
// When the walls touch, b and c are the same vertex.
CStockCellTriangulator::WallPair CStockCellTriangulator::PairAt(const Loop& loop, int p, int q) const {
  const std::size_t n = loop.size();
  return {loop[static_cast<std::size_t>(p)], loop[(static_cast<std::size_t>(p) + 1) % n], loop[static_cast<std::size_t>(q)],
          loop[(static_cast<std::size_t>(q) + 1) % n]};
}

// Returns k for the pair made of walls k and k + 1, the last wall pairing with the first, or -1
// when there are fewer than two. Two walls leave nothing to choose.
int CStockCellTriangulator::ChooseWallPair(const Loop& loop, const std::vector<int>& walls) const {
  if (walls.size() < 2) return -1;
  if (walls.size() == 2) return 0;
  const auto pairOf = [&](std::size_t k) { return PairAt(loop, walls[k], walls[(k + 1) % walls.size()]); };
  const auto uncutB = [&](const WallPair& w) { return !vertices_.at(w.b).IsCut(); };
  const auto commonBC = [&](const WallPair& w) {
    return StockSide::Common(vertices_.at(w.b).sideCode, vertices_.at(w.c).sideCode);
  };
  // Adds up how far the edges b to c and d to a lean out of the tangent planes at their ends; it
  // is 0 when both edges lie in all four planes.
  const auto cost = [&](const WallPair& w) {
    const CStockCellVertex &a = vertices_.at(w.a), &b = vertices_.at(w.b), &c = vertices_.at(w.c), &d = vertices_.at(w.d);
    const CVector3d u = Unit(Sub(c.position, b.position)), v = Unit(Sub(a.position, d.position));
    return std::fabs(Dot(ToVector3d(b.Normal()), u)) + std::fabs(Dot(ToVector3d(c.Normal()), u)) +
           std::fabs(Dot(ToVector3d(a.Normal()), v)) + std::fabs(Dot(ToVector3d(d.Normal()), v));
  };
  std::size_t best = 0;
  WallPair bestPair = pairOf(0);
  double bestCost = cost(bestPair);
  for (std::size_t k = 1; k < walls.size(); ++k) {
    const WallPair w = pairOf(k);
    const double c = cost(w);
    // The tests rank strictly: an uncut b beats everything, then b and c on no common side, and
    // only between equals does the lower cost decide. Equal costs keep the earlier pair.
    bool wins;
    if (uncutB(w) != uncutB(bestPair))
      wins = uncutB(w);
    else if (commonBC(w) != commonBC(bestPair))
      wins = !commonBC(w);
    else
      wins = c < bestCost;
    if (wins) best = k, bestPair = w, bestCost = c;
  }
  return static_cast<int>(best);
}

// Cuts the stretch from..to, both ends included, into a new loop at the end of loops_. Positions 1
// to 4 of a loop of six make a loop of 1, 2, 3, 4 and leave 0, 1, 4, 5. Returns the new position
// of `from`, or -1 when it was dropped. Equal or directly following positions enclose nothing and
// change nothing.
int CStockCellTriangulator::SplitLoop(std::size_t loopIndex, int from, int to, bool dropFrom, bool* split) {
  Loop& loop = loops_[loopIndex];
  const int n = static_cast<int>(loop.size());
  *split = false;
  if (to == from || to == (from + 1) % n) return from;
  Loop made;
  for (int k = from;; k = (k + 1) % n) {
    made.push_back(loop[static_cast<std::size_t>(k)]);
    if (k == to) break;
  }
  // Positions strictly between from and to leave the loop (from too when asked); the rest keep their order.
  const auto removed = [&](int k) {
    if (k == from) return dropFrom;
    const int offset = (k - from + n) % n, end = (to - from + n) % n;
    return offset > 0 && offset < end;
  };
  Loop kept;
  int fromAt = -1;
  for (int k = 0; k < n; ++k) {
    if (removed(k)) continue;
    if (k == from) fromAt = static_cast<int>(kept.size());
    kept.push_back(loop[static_cast<std::size_t>(k)]);
  }
  // Must come before the push_back, which may move the loops and leave this reference dangling.
  loop = std::move(kept);
  loops_.push_back(std::move(made));
  *split = true;
  return fromAt;
}

// Uses up one pair of walls: the part between b and c is cut off and triangulated, the face a, b,
// c, d is added, and b and c leave the loop, so that d follows a directly.
void CStockCellTriangulator::ApplyPair(std::size_t loopIndex, const WallPair& w, int p, int q, bool toolBoundary,
                                       std::size_t r) {
  vertices_.at(w.a).wallAfter = 0;
  vertices_.at(w.c).wallAfter = 0;
  vertices_.at(w.b).wallBefore = 0;
  vertices_.at(w.d).wallBefore = 0;
  const int n = static_cast<int>(loops_[loopIndex].size());
  bool split = false;
  SplitLoop(loopIndex, (p + 1) % n, q, false, &split);
  if (split) {
    if (toolBoundary)
      TriangulateWithWalls(loops_.size() - 1);
    else
      TriangulateLoops(r + 1);
  }
  EmitWallFace(w.a, w.b, w.c, w.d);
  // Fetched only now, since the calls above add loops and may move them.
  Loop& loop = loops_[loopIndex];
  const auto erase = [&](int vertex) {
    const auto it = std::find(loop.begin(), loop.end(), vertex);
    if (it != loop.end()) loop.erase(it);
  };
  erase(w.b);
  if (w.c != w.b) erase(w.c);
  if (toolBoundary && w.a != w.d && vertices_.at(w.a).ToolId() != vertices_.at(w.d).ToolId()) {
    const auto it = std::find(loop.begin(), loop.end(), w.a);
    if (it != loop.end()) InsertToolBoundaryWall(loopIndex, static_cast<int>(it - loop.begin()));
  }
}

void CStockCellTriangulator::SplitAtToolBoundaries() {
  // Each round takes two tool walls out of the loop and puts back at most one, between a and d, so
  // the rounds come to an end. A single remaining one is left to TriangulateWithWalls.
  for (;;) {
    const std::vector<int> walls = CollectWalls(loops_[0], true);
    if (walls.size() < 2) break;
    const int k = ChooseWallPair(loops_[0], walls);
    const int p = walls[static_cast<std::size_t>(k)], q = walls[(static_cast<std::size_t>(k) + 1) % walls.size()];
    ApplyPair(0, PairAt(loops_[0], p, q), p, q, true, 0);
  }
  TriangulateWithWalls(0);
}

void CStockCellTriangulator::TriangulateWithWalls(std::size_t r) {
  for (;;) {
    const std::vector<int> walls = CollectWalls(loops_[r], false);
    const int k = ChooseWallPair(loops_[r], walls);
    if (k < 0) break;
    const int p = walls[static_cast<std::size_t>(k)], q = walls[(static_cast<std::size_t>(k) + 1) % walls.size()];
    ApplyPair(r, PairAt(loops_[r], p, q), p, q, false, r);
  }
  // Pairs use walls up two at a time, so an odd count leaves one that has no partner.
  if (CollectWalls(loops_[r], false).size() == 1) SplitAtSingleWall(r);
  if (loops_[r].size() == 2) loops_[r].clear();
  TriangulateLoops(r);
}

// Both branches split the face along b to d with the same winding; what differs is the order of
// the triangles and the corner each starts from. When exactly one of a and b is cut, that decides;
// otherwise the side whose lower end is higher goes first. A triangle is left out where a and d,
// or b and c, coincide.
void CStockCellTriangulator::EmitWallFace(int a, int b, int c, int d) {
  const CStockCellVertex &va = vertices_.at(a), &vb = vertices_.at(b), &vc = vertices_.at(c), &vd = vertices_.at(d);
  bool first;
  if (!vb.IsCut() && va.IsCut())
    first = true;
  else if (!va.IsCut() && vb.IsCut())
    first = false;
  else
    first = std::min(va.position.z, vd.position.z) > std::min(vb.position.z, vc.position.z);
  if (first) {
    if (a != d) AddTriangle(a, b, d, true);
    if (b != c) AddTriangle(d, b, c, true);
  } else {
    if (b != c) AddTriangle(c, d, b, true);
    if (a != d) AddTriangle(b, d, a, true);
  }
}

// Works off the last loop until only r loops are left. Each turn adds one triangle and shortens or
// splits the loop, or finishes and removes it. The wall flags are no longer looked at here.
void CStockCellTriangulator::TriangulateLoops(std::size_t r) {
  while (loops_.size() > r) {
    Loop& loop = loops_.back();
    const int n = static_cast<int>(loop.size());
    const auto at = [&](int k) { return loop[static_cast<std::size_t>((k % n + n) % n)]; };
    const auto p = [&](int k) -> const CVector3f& { return vertices_.at(at(k)).position; };
    if (n < 3) {
      loops_.pop_back();
      continue;
    }
    if (n == 3) {
      AddTriangle(at(0), at(1), at(2), false);
      loops_.pop_back();
      continue;
    }
    if (n == 4) {
      const CVector3f q[4] = {p(0), p(1), p(2), p(3)};
      const CVector3f nn[4] = {Normal(at(0)), Normal(at(1)), Normal(at(2)), Normal(at(3))};
      // The sign chooses the diagonal: zero or more joins corners 1 and 3, less joins 0 and 2.
      if (DiagonalDeviation(q, nn) >= 0.0f) {
        AddTriangle(at(1), at(2), at(3), false);
        AddTriangle(at(1), at(3), at(0), false);
      } else {
        AddTriangle(at(0), at(1), at(2), false);
        AddTriangle(at(0), at(2), at(3), false);
      }
      loops_.pop_back();
      continue;
    }
    int bi = -1, bk = -1;
    if (static_cast<std::size_t>(n) > kLargeLoop) {
      // An ear of the XY outline (clockwise): convex, or failing that flat, with no other vertex on or in it.
      const auto cross = [&](int a, int b, int c) {
        const CVector3f &pa = p(a), &pb = p(b), &pc = p(c);
        return (double(pb.x) - pa.x) * (double(pc.y) - pa.y) - (double(pb.y) - pa.y) * (double(pc.x) - pa.x);
      };
      const auto holdsNone = [&](int a, int b, int c) {
        for (int m = 0; m < n; ++m) {
          if (m == a || m == b || m == c) continue;
          const CVector3f& q = p(m);
          if ((q.x == p(a).x && q.y == p(a).y) || (q.x == p(b).x && q.y == p(b).y) || (q.x == p(c).x && q.y == p(c).y)) continue;
          const auto side = [&](const CVector3f& u, const CVector3f& v) {
            return (double(v.x) - u.x) * (double(q.y) - u.y) - (double(v.y) - u.y) * (double(q.x) - u.x);
          };
          if (side(p(a), p(b)) <= 0 && side(p(b), p(c)) <= 0 && side(p(c), p(a)) <= 0) return false;
        }
        return true;
      };
      // The first pass wants a strictly convex corner, which in a clockwise outline has a negative
      // cross product, with no other vertex in its triangle. Only when there is none does the
      // second pass accept a corner lying on a straight line.
      for (int pass = 0; pass < 2 && bi < 0; ++pass)
        for (int i = 0; i < n && bi < 0; ++i) {
          const double c = cross(i - 1, i, i + 1);
          if ((pass == 0 ? c < 0 : c == 0) && (pass == 1 || holdsNone((i - 1 + n) % n, i, (i + 1) % n))) bi = (i - 1 + n) % n;
        }
      if (bi < 0) bi = 0;
      bk = (bi + 2) % n;
    } else {
      double bestZ = 0.0;
      for (int i = 0; i < n; ++i) {
        const int i1 = (i + 1) % n, im1 = (i + n - 1) % n;
        const std::uint16_t si = vertices_.at(at(i)).sideCode, si1 = vertices_.at(at(i1)).sideCode;
        for (int off = 2; off < n; ++off) {
          const int k = (i + off) % n;
          const std::uint16_t sk = vertices_.at(at(k)).sideCode;
          // A third vertex on the same side as an end of the edge would give a sliver along the
          // boundary, so it is accepted only when it is that end's direct neighbour in the loop.
          if (StockSide::Common(sk, si1) && off != 2) continue;
          if (StockSide::Common(sk, si) && k != im1) continue;
          if ((si & si1 & sk) != 0) continue;
          // For a clockwise triangle the z part is positive: edge (0,1) to (1,1) with third vertex
          // (1,0) gives +1. The largest value wins, which is the triangle that faces upwards most.
          const CVector3d normal = Unit(CrossProduct(Sub(p(i1), p(k)), Sub(p(i), p(k))));
          if (bi < 0 || normal.z > bestZ) bi = i, bk = k, bestZ = normal.z;
        }
      }
      // Every candidate was ruled out by its sides, so any triangle is taken to keep the loop
      // shrinking.
      if (bi < 0) bi = 0, bk = n - 1;
    }
    const int i1 = (bi + 1) % n;
    AddTriangle(at(bi), at(i1), at(bk), false);
    // A triangle on three successive vertices only removes its middle one. Otherwise the loop
    // falls in two: for a loop of six with edge 0 to 1 and third vertex 3, the new loop is 1, 2, 3
    // and the old one keeps 0, 3, 4, 5.
    if (bk == (bi + 2) % n) {
      loop.erase(loop.begin() + i1);
    } else if (bk == (bi + n - 1) % n) {
      loop.erase(loop.begin() + bi);
    } else {
      bool split = false;
      SplitLoop(loops_.size() - 1, i1, bk, true, &split);
    }
  }
}

// Puts a wall between the neighbours K and B, which belong to different tools. It looks for the
// edge F to G elsewhere in the loop where the tools change the opposite way, F having B's tool and
// G having K's, and places the wall on the line from K to B with the help of their tangent planes.
void CStockCellTriangulator::InsertToolBoundaryWall(std::size_t loopIndex, int p) {
  Loop& loop = loops_[loopIndex];
  const int n = static_cast<int>(loop.size());
  const int k = loop[static_cast<std::size_t>(p)], b = loop[static_cast<std::size_t>((p + 1) % n)];
  const CStockCellVertex K = vertices_.at(k), B = vertices_.at(b);
  const CVector3d e = Sub(B.position, K.position);
  bool found = false;
  double bestT = 0.0, bestOutside = 0.0, bestDisagreement = 0.0;
  int bestF = -1, bestG = -1;
  for (int f = 0; f < n; ++f) {
    if (f == p) continue;
    const int fi = loop[static_cast<std::size_t>(f)], gi = loop[static_cast<std::size_t>((f + 1) % n)];
    const CStockCellVertex &F = vertices_.at(fi), &G = vertices_.at(gi);
    if (F.ToolId() != B.ToolId() || G.ToolId() != K.ToolId()) continue;
    const CVector3d nF = ToVector3d(F.Normal()), nG = ToVector3d(G.Normal());
    const double dF = Dot(nF, e), dG = Dot(nG, e);
    // The share of the way from K to B at which the line meets F's tangent plane. With K at x = 0,
    // B at x = 4, F at x = 1 and a normal along x, it is 1 / 4 = 0.25. A line parallel to the
    // plane has no such point and gets a fixed end value.
    double tF = dF == 0.0 ? 1.0 : Dot(Sub(F.position, K.position), nF) / dF;
    double tG = dG == 0.0 ? 0.0 : Dot(Sub(G.position, K.position), nG) / dG;
    if (F.ToolId() == 0)
      tF = tG;
    else if (G.ToolId() != 0)
      tG = tF;
    const double disagreement = std::fabs(tF - tG);
    const double t = tF == tG ? tF : (tF + tG) / 2.0;
    // How far the point lies beyond the edge: 0 between the ends, 0.25 for t = -0.25 and 0.5 for t
    // = 1.5.
    const double outside = t < 0.0 ? -t : t > 1.0 ? t - 1.0 : 0.0;
    if (!found || outside < bestOutside || disagreement < bestDisagreement) {
      found = true;
      bestT = t, bestOutside = outside, bestDisagreement = disagreement, bestF = fi, bestG = gi;
    }
  }
  // Without an opposite edge no vertices are added; the step from K to B is flagged as a wall
  // again and handled with the remaining ones.
  if (!found) {
    vertices_.at(k).wallAfter = 1;
    vertices_.at(b).wallBefore = 1;
    return;
  }
  const CStockCellVertex F = vertices_.at(bestF), G = vertices_.at(bestG);
  const double t = std::clamp(bestT, 0.0, 1.0);
  CVector3f point = K.position == B.position
                        ? K.position
                        : CVector3f(static_cast<float>(K.position.x + e.x * t), static_cast<float>(K.position.y + e.y * t),
                                    static_cast<float>(K.position.z + e.z * t));
  // Beside a vertex of tool 0 the point takes that vertex's height instead of the interpolated
  // one.
  if (F.ToolId() == 0) point.z = F.position.z;
  if (G.ToolId() == 0) point.z = G.position.z;
  // The two wall vertices share one point and differ in surface: the first, next to K, takes
  // normal and flags from G, the second, next to B, from F.
  CStockCellVertex first, second;
  first.position = second.position = point;
  first.sideCode = second.sideCode = 0;
  first.tableIndex = second.tableIndex = -1;
  std::copy(G.normal, G.normal + 3, first.normal);
  first.flags = G.flags;
  first.wallAfter = 1;
  std::copy(F.normal, F.normal + 3, second.normal);
  second.flags = F.flags;
  second.wallBefore = 1;
  const int m = static_cast<int>(wallVertices_.size());
  wallVertices_.push_back(first);
  wallVertices_.push_back(second);
  wallPairs_.push_back({k, b});
  // These numbers must agree with the order in which InsertStockWall appends: copy of K, copy of
  // B, then the two wall vertices. They are taken before the insertion changes the size.
  const int n1 = static_cast<int>(vertices_.size()), n2 = n1 + 1, n3 = n1 + 2, n4 = n1 + 3;
  vertices_.InsertWall(k, b, wallVertices_, m);
  // The two triangles between the edge K to B and the new wall. They are kept apart from
  // triangles_, because the coded form stands for them by the wall's insertion code and only the
  // explicit form lists them.
  insertFaces_.push_back({b, n4, n3, 1, 1});
  insertFaces_.push_back({b, n3, k, 1, 1});
  // In the loop K, B become their copies with the wall between them.
  loop[static_cast<std::size_t>(p)] = n1;
  // Both replacements come before the insert, which shifts later positions. When K is the last
  // entry, B's copy sits at position 0 and the wall vertices go to the end, which is still between
  // them around the loop.
  loop[static_cast<std::size_t>((p + 1) % n)] = n2;
  loop.insert(loop.begin() + p + 1, {n3, n4});
  RepointTriangles(k, b, n1, n2);
}

// After the insertion K and B exist twice. Triangles in the part that was cut off stay on the
// originals, all others move to the copies.
void CStockCellTriangulator::RepointTriangles(int k, int b, int copyK, int copyB) {
  std::vector<std::size_t> touching;
  const auto uses = [&](const CStockTriangle& t, int v) { return t.a == v || t.b == v || t.c == v; };
  for (std::size_t x = 0; x < triangles_.size(); ++x)
    if (uses(triangles_[x], k) || uses(triangles_[x], b)) touching.push_back(x);
  const auto holdsEdge = [](const CStockTriangle& t, int from, int to) {
    return (t.a == from && t.b == to) || (t.b == from && t.c == to) || (t.c == from && t.a == to);
  };
  const auto shareEdge = [&](const CStockTriangle& s, const CStockTriangle& t) {
    return (uses(t, s.a) ? 1 : 0) + (uses(t, s.b) ? 1 : 0) + (uses(t, s.c) ? 1 : 0) >= 2;
  };
  std::vector<bool> reached(touching.size(), false);
  std::vector<std::size_t> stack;
  // The triangle with the directed edge B to K borders the cut-off part. From it the search
  // spreads over shared edges among the triangles touching K or B; those it does not reach lie on
  // the other side.
  for (std::size_t x = 0; x < touching.size(); ++x)
    if (holdsEdge(triangles_[touching[x]], b, k)) {
      reached[x] = true;
      stack.push_back(x);
      break;
    }
  while (!stack.empty()) {
    const std::size_t x = stack.back();
    stack.pop_back();
    for (std::size_t y = 0; y < touching.size(); ++y)
      if (!reached[y] && shareEdge(triangles_[touching[x]], triangles_[touching[y]])) {
        reached[y] = true;
        stack.push_back(y);
      }
  }
  for (std::size_t x = 0; x < touching.size(); ++x) {
    if (reached[x]) continue;
    CStockTriangle& t = triangles_[touching[x]];
    for (std::int32_t* v : {&t.a, &t.b, &t.c}) *v = *v == k ? copyK : *v == b ? copyB : *v;
  }
}

// Splits the loop on both sides of its only wall, so that triangles near each end follow the
// surface there. With the wall from 2 to 3 in a loop of six, and 0 and 5 as the nearest vertices,
// the pieces are 0, 1, 2 and 3, 4, 5, and 0, 2, 3, 5 remains.
void CStockCellTriangulator::SplitAtSingleWall(std::size_t r) {
  Loop& loop = loops_[r];
  const int n = static_cast<int>(loop.size());
  int i = -1;
  for (int q = 0; q < n && i < 0; ++q)
    if (vertices_.at(loop[static_cast<std::size_t>(q)]).wallAfter) i = q;
  if (i < 0) return;
  const int wallStart = loop[static_cast<std::size_t>(i)], wallEnd = loop[static_cast<std::size_t>((i + 1) % n)];
  vertices_.at(wallStart).wallAfter = 0;
  vertices_.at(wallEnd).wallBefore = 0;
  // The vertex nearest the tangent plane of `from` among candidates in the given order, common-side ones left out.
  const auto nearest = [&](int from, const std::vector<int>& candidates) {
    const Loop& l = loops_[r];
    const CStockCellVertex& f = vertices_.at(from);
    const CVector3d nf = ToVector3d(f.Normal());
    int best = -1;
    double bestDistance = 0.0;
    for (int pos : candidates) {
      const CStockCellVertex& c = vertices_.at(l[static_cast<std::size_t>(pos)]);
      if (StockSide::Common(c.sideCode, f.sideCode)) continue;
      const double d = std::fabs(Dot(Sub(c.position, f.position), nf));
      if (best < 0 || d < bestDistance) best = pos, bestDistance = d;
    }
    return best;
  };
  // Candidates are listed backwards from the wall, and as only a smaller distance replaces the
  // best, a tie goes to the vertex closest to the wall along the loop. The wall's other end is
  // left out.
  std::vector<int> before;
  for (int step = 1; step < n; ++step) {
    const int pos = (i - step + n) % n;
    if (pos != (i + 1) % n) before.push_back(pos);
  }
  const int first = nearest(wallStart, before);
  if (first < 0) return;
  const int splitVertex = loop[static_cast<std::size_t>(first)];
  bool split = false;
  SplitLoop(r, first, i, false, &split);
  // The split has changed the positions and may have moved the loops, so the loop is fetched again
  // and both vertices are looked up by number.
  const Loop& shortened = loops_[r];
  const int m = static_cast<int>(shortened.size());
  const int endAt = static_cast<int>(std::find(shortened.begin(), shortened.end(), wallEnd) - shortened.begin());
  const int firstAt = static_cast<int>(std::find(shortened.begin(), shortened.end(), splitVertex) - shortened.begin());
  if (endAt >= m || firstAt >= m) return;
  std::vector<int> after;
  // Only vertices between the wall's end and the first cut qualify, so the second cut cannot cross
  // the first.
  for (int pos = (endAt + 1) % m; pos != firstAt; pos = (pos + 1) % m) after.push_back(pos);
  const int second = nearest(wallEnd, after);
  if (second >= 0) SplitLoop(r, endAt, second, false, &split);
}

// Replays the triangles as ears clipped off the linked ring, which works only while the links
// still hold the inserted walls. Each code names the vertex before the clipped one, and its flag
// bits tell which corner the triangle starts from.
void CStockCellTriangulator::Encode() {
  const auto goExplicit = [&] {
    codes_.clear();
    triangles_.insert(triangles_.end(), insertFaces_.begin(), insertFaces_.end());
    explicit_ = true;
  };
  // A vertex number shares its 16-bit code with the flag bits, so larger lists are kept as
  // explicit triangles.
  if (vertices_.size() > kStockCodedVertexLimit) {
    goExplicit();
    return;
  }
  // Wall insertions come first and in the order they were made, since a later pair may name
  // vertices that an earlier one created.
  for (const auto& [i, j] : wallPairs_) {
    codes_.push_back(static_cast<std::uint16_t>(kStockWallInsertCode | i));
    codes_.push_back(static_cast<std::uint16_t>(j));
  }
  std::vector<CStockTriangle> left = triangles_;
  const auto next = [&](int v) -> std::int32_t& { return vertices_.at(v).next; };
  while (!left.empty()) {
    bool found = false;
    // The search starts over after every clip, because a clip can turn a triangle passed over
    // before into an ear. On the ring 0, 1, 2, 3 with triangles (1,2,3) and (1,3,0), the second
    // goes first with code 3 and links 3 to 1; then the first fits with code 0x2001.
    for (std::size_t x = left.size(); x-- > 0;) {
      const CStockTriangle& t = left[x];
      std::uint16_t code;
      if (next(t.a) == t.b && next(t.b) == t.c) {
        code = static_cast<std::uint16_t>(t.a | 0x2000);
        next(t.a) = t.c;
      } else if (next(t.c) == t.a && next(t.a) == t.b) {
        code = static_cast<std::uint16_t>(t.c | 0x4000);
        next(t.c) = t.b;
      } else if (next(t.b) == t.c && next(t.c) == t.a) {
        code = static_cast<std::uint16_t>(t.b);
        next(t.b) = t.a;
      } else {
        continue;
      }
      if (t.wall) code |= kStockCodeWallBit;
      codes_.push_back(code);
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(x));
      found = true;
      break;
    }
    if (!found) break;
  }
  if (!left.empty()) {
    // No ear order reaches these: the cell keeps all its triangles explicitly, on every vertex it made.
    goExplicit();
    // The clipping has overwritten the links, so they are set back to storage order.
    vertices_.Relink();
    return;
  }
  // The copies and wall vertices are dropped from the list again, as the insertion codes together
  // with wallVertices_ are enough to recreate them.
  vertices_.Storage().resize(static_cast<std::size_t>(boundarySize_));
  vertices_.Relink();
}
