#include "Machining/CutterQueries/ShaftProfileDropper.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "Geometry/Interpolation.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/CellRingWalk.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"
#include "Tessellation/Evaluators/StoredTriangleRuns.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

namespace {

CVector2d XY(const CVector3f& p) { return CVector2d(p.x, p.y); }
double Distance(const CVector2d& a, const CVector2d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The point of p -> q at height v, by height; a zero height difference divides by 1.
CVector2d AtHeight(const CVector3f& p, const CVector3f& q, double v) {
  if (p.x == q.x && p.y == q.y && p.z == q.z) return XY(q);
  double dz = double(q.z) - double(p.z);
  if (dz == 0.0) dz = 1.0;
  return LerpVector2d((v - double(p.z)) / dz, XY(p), XY(q));
}

}  // namespace

ShaftProfileDropper::ShaftProfileDropper(double minShaftRadius, double sliceHeight_, double maxShaftRadius_,
                                         double thicknessXY_)
    : sliceHeight(sliceHeight_), maxShaftRadius(maxShaftRadius_), thicknessXY(thicknessXY_),
      shaft(minShaftRadius, 0.0) {
  shaft.profileTable.push_back(CVector2d(minShaftRadius, sliceHeight));
}

void ShaftProfileDropper::SetPosition(const CVector3f& tip) {
  axisPosition = XY(tip);
  tipHeight = tip.z;
}

int ShaftProfileDropper::SliceOf(double z) const {
  return static_cast<int>(std::floor((z - tipHeight) / sliceHeight));
}

void ShaftProfileDropper::SetSlice(int i, double r) {
  shaft.profileTable[2 * static_cast<std::size_t>(i)].x = r;
  shaft.profileTable[2 * static_cast<std::size_t>(i) + 1].x = r;
}

void ShaftProfileDropper::RecordLayerDistance(int slice, double distance, bool propagate) {
  if (slice < 0) return;
  double d = distance - thicknessXY;
  if (maxShaftRadius != kNoMaximum && d > maxShaftRadius) d = maxShaftRadius;
  if (d < shaft.radius) d = shaft.radius;
  const int appendedFrom = SliceCount();
  if (slice < SliceCount()) {
    if (d < SliceRadius(slice)) SetSlice(slice, d);
  } else {
    for (int i = SliceCount(); i <= slice; ++i) {
      shaft.profileTable.push_back(CVector2d(d, i * sliceHeight));
      shaft.profileTable.push_back(CVector2d(d, (i + 1) * sliceHeight));
    }
  }
  if (!propagate) return;
  // Slices just appended all hold d; the narrowing goes on below them to the slices that were there.
  for (int i = slice; i >= 1; --i) {
    if (SliceRadius(i - 1) > SliceRadius(i))
      SetSlice(i - 1, SliceRadius(i));
    else if (i - 1 < appendedFrom)
      break;
  }
}

void ShaftProfileDropper::AddVertex(const CVector3f& p) {
  const int i = SliceOf(p.z);
  if (i < 0) return;
  RecordLayerDistance(i, Distance(XY(p), axisPosition), true);
}

void ShaftProfileDropper::AddSegment(const CVector3f& start, const CVector3f& end) {
  // hi is the first argument when the heights are equal or the first is higher.
  const CVector3f& hi = start.z >= end.z ? start : end;
  const CVector3f& lo = start.z >= end.z ? end : start;
  const int b = SliceOf(lo.z), c = SliceOf(hi.z);
  if (c < 0) return;
  const CSegment2d plan(XY(lo), XY(hi));
  const double tStar = plan.ProjectParameter(axisPosition);
  double dz = double(hi.z) - double(lo.z);
  if (dz == 0.0) dz = 1.0;
  double running = 0.0;
  for (int i = c; i >= std::max(b, 0); --i) {
    const double tLo = i == b ? 0.0 : (tipHeight + i * sliceHeight - lo.z) / dz;
    const double tHi = i == c ? 1.0 : (tipHeight + (i + 1) * sliceHeight - lo.z) / dz;
    const double t = std::clamp(tStar, std::min(tLo, tHi), std::max(tLo, tHi));
    const double distance = Distance(LerpVector2d(t, plan.p0, plan.p1), axisPosition);
    running = i == c ? distance : std::min(running, distance);
    RecordLayerDistance(i, running, i == b);
  }
}

void ShaftProfileDropper::AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c) {
  const CVector3f* v[3] = {&a, &b, &c};
  std::sort(v, v + 3, [](const CVector3f* l, const CVector3f* r) { return l->z < r->z; });
  const CVector3f &p = *v[0], &m = *v[1], &t = *v[2];
  const int lo = SliceOf(p.z), top = SliceOf(t.z);
  const int first = lo >= 0 ? lo + 1 : 0;
  bool found = false;
  double running = 0.0;
  for (int i = top; i >= first; --i) {
    const double level = tipHeight + i * sliceHeight;
    const CVector2d A = AtHeight(p, t, level);
    const CVector2d B = level >= m.z ? AtHeight(m, t, level) : AtHeight(p, m, level);
    const CSegment2d section(A, B);
    const double s = section.ProjectParameter(axisPosition);
    if (s >= 0.0 && s <= 1.0) {
      const double distance = Distance(section.PointAt(s), axisPosition);
      running = found ? std::min(running, distance) : distance;
      found = true;
    }
    if (found) RecordLayerDistance(i, running, i == first);
  }
}

void ShaftProfileDropper::AddFacet(const CAreaEdge& record) {
  CAreaEdgeWalker view;
  view.Init(record);
  if (view.a && view.b && view.c) AddTriangle(*view.a, *view.b, *view.c);
}

void ShaftProfileDropper::AddEdgeRecord(const CAreaEdge& record) { AddSegment(*record.lo, *record.hi); }

bool ShaftProfileDropper::AcceptsBox(const CBox3f& box, unsigned sides) const {
  if (box.IsEmpty()) return true;
  if (box.zmax < tipHeight) return false;
  (void)sides;
  const int a = SliceOf(box.zmax) + 1;
  double bound;
  if (a >= 0 && a < SliceCount()) {
    bound = SliceRadius(a);
  } else if (maxShaftRadius == kNoMaximum) {
    return true;
  } else {
    bound = maxShaftRadius;
  }
  const auto away = [](double x, double lo, double hi) { return x < lo ? lo - x : (x > hi ? x - hi : 0.0); };
  return away(axisPosition.x, box.xmin, box.xmax) <= bound && away(axisPosition.y, box.ymin, box.ymax) <= bound;
}

namespace {

constexpr std::uint32_t kStampMask = 0x0FFFFFFFu;

// Every surface offered whole, each surface first tested against the shaft's reach.
struct CShaftAllAreasProcessor {
  ShaftProfileDropper& profile;
  bool Accept(const CBox3f& box) const { return profile.AcceptsBox(box, 0); }
  void OnVertex(const CVector3f& v, int) { profile.AddVertex(v); }
  // A whole mesh of a million triangles is offered to one position: the run's stop is heard within it.
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) {
    PollStop();
    profile.AddTriangle(a, b, c);
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool, int) { profile.AddSegment(a, b); }
  void OnElementEdge(const CAreaEdge& record) { profile.AddEdgeRecord(record); }
  void OnElementFacet(const CAreaEdgeView& view) {
    if (view.a && view.b && view.c) profile.AddTriangle(*view.a, *view.b, *view.c);
  }
};

// A stored mesh of this many vertices or more, offered whole, is measured in kWholeMeshPieces pieces, each from
// the profile so far, and the pieces' profiles joined slice by slice: the piece count does not depend on the
// thread count, and every update only narrows, so the profile is the one-piece walk's.
constexpr std::size_t kLeastPiecedVertices = std::size_t(1) << 14;
constexpr std::size_t kWholeMeshPieces = 16;

// The vertices, triangles and edges of one run of a stored mesh (only its vertices with `verticesOnly`), as the
// whole surface's walk gives them there.
void FeedStoredRunWhole(CShaftAllAreasProcessor& p, const EvaTessArea& area, const CStoredMesh& mesh,
                        const CStoredTriangleRun& run, bool verticesOnly) {
  const CFeedVertexSource& s = mesh.vertices;
  if (run.strip == CStoredTriangleRun::kSoup) {
    // The last run also takes the vertices after the last whole triangle, as the soup's walk does.
    const std::size_t whole = s.count - s.count % 3;
    for (std::size_t i = run.first, end = run.end >= whole ? s.count : run.end; i < end; ++i)
      feeding::Vertex(p, s, static_cast<int>(i), 0);
    if (verticesOnly) return;
    FeedStoredTriangleRun(p, area, run);
    for (std::size_t i = run.first; i < run.end && i + 2 < s.count; i += 3) {
      const int k = static_cast<int>(i);
      feeding::Edge(p, s, k, k + 1, false, 0);
      feeding::Edge(p, s, k + 1, k + 2, true, 0);
      feeding::Edge(p, s, k + 2, k, true, 0);
    }
    return;
  }
  const std::vector<std::uint32_t>& words = (*mesh.strips)[run.strip].words;
  CStripWalk walk;
  for (std::size_t w = run.first; w < run.end; ++w) {
    const CStripWalk::Step step = walk.Next(words[w]);
    for (int i = 0; i < step.visitCount; ++i) feeding::Vertex(p, s, step.visits[i], 0);
  }
  if (verticesOnly) return;
  FeedStoredTriangleRun(p, area, run);
  // A run begins at a primitive's start and ends at the next one's or at the strip's end.
  for (std::size_t start = run.first; start < run.end;) {
    std::size_t end = start + 1;
    while (end < run.end && StripWord::Kind(words[end]) == 0) ++end;
    feeding::PrimitiveEdges(p, s, StripWord::Kind(words[start]), words.data() + start, static_cast<int>(end - start),
                            0, true);
    start = end;
  }
}

// A large stored mesh in pieces on every core: each piece its runs' vertices, and then either their triangles and
// edges or, for a mesh with an edge table, its share of the table's records; false for any other area.
bool MeasureStoredMeshInPieces(ShaftProfileDropper& profile, const EvaTessArea& area) {
  CStoredMesh mesh;
  if (!StoredMeshOf(area, mesh) || mesh.vertices.count < kLeastPiecedVertices) return false;
  const std::vector<std::vector<CStoredTriangleRun>> pieces = SplitStoredTriangles(area, kWholeMeshPieces);
  const std::size_t records = area.Edges().size();
  const bool table = records > 0;
  std::vector<ShaftProfileDropper> profiles(pieces.size(), profile);
  std::atomic<std::size_t> next{0};
  RunInParts(static_cast<int>(std::min<std::size_t>(pieces.size(), static_cast<std::size_t>(MachineThreads()))),
             [&](int) {
               for (std::size_t k; (k = next.fetch_add(1)) < pieces.size();) {
                 CShaftAllAreasProcessor processor{profiles[k]};
                 for (const CStoredTriangleRun& run : pieces[k]) FeedStoredRunWhole(processor, area, mesh, run, table);
                 if (table)
                   FeedEdgeTableRange(processor, area, records * k / pieces.size(), records * (k + 1) / pieces.size(),
                                      true, true);
               }
             });
  for (const ShaftProfileDropper& piece : profiles) profile.NarrowTo(piece);
  return true;
}

void MeasureOnAllAreas(ShaftProfileDropper& profile, EvaBoxSet& set) {
  CShaftAllAreasProcessor processor{profile};
  ForEachFedMember(
      set, nullptr, [&](const CBox3f& box) { return processor.Accept(box); },
      [&](EvaTessArea& area) {
        if (MeasureStoredMeshInPieces(profile, area)) return;
        if (!area.Edges().empty()) {
          FeedSurface(processor, &area, true);
          FeedEdgeTable(processor, area, true, true);
          return;
        }
        FeedSurface(processor, &area, false);
      });
}

// The ring walk of the drop cutter, with the shaft's reach: cells outward from the axis while some element in
// them can stand above the shaft there.
// The set's own marks, for the walk on the thread that owns the set.
class CShaftSetStamps {
public:
  explicit CShaftSetStamps(EvaBoxSet& set) : set_(set) {}
  void Next() {
    set_.NextQueryStamp();
    stamp_ = static_cast<std::uint32_t>(set_.QueryStamp());
  }
  bool Visit(const CAreaEdge& record) {
    std::uint32_t& word = record.area->EdgeWord(record.area->EdgeIndex(&record));
    if ((word & kStampMask) == stamp_) return false;
    word = (word & ~kStampMask) | stamp_;
    return true;
  }

private:
  EvaBoxSet& set_;
  std::uint32_t stamp_ = 0;
};

template <class Stamps>
class CShaftWalk {
public:
  CShaftWalk(ShaftProfileDropper& profile, EvaBoxSet& set, Stamps& stamps)
      : p_(profile), set_(set), stamps_(stamps), grid_(set.Grid()), top_(set.Grid().box.zmax) {}

  bool Run() {
    bool outside = !set_.Built();
    if (!outside) {
      c0_ = grid_.ColumnOf(p_.axisPosition.x);
      r0_ = grid_.RowOf(p_.axisPosition.y);
      outside = c0_ < 0 || c0_ >= grid_.columns || r0_ < 0 || r0_ >= grid_.rows;
    }
    if (!outside && !(Reach(0.0) == -1.0)) {
      NextStamp();
      Rings(false);
      NextStamp();  // facets and edges are named by the same records
      Rings(true);
    }
    if (outside || flags_ != 0) MeasureOnAllAreas(p_, set_);
    return flags_ != 0;
  }

private:
  // The profile height at squared distance d2; -1 beyond the largest radius or above the set's top.
  double Reach(double d2) const {
    double h;
    const double last = p_.shaft.profileTable.back().x;
    if (p_.maxShaftRadius != ShaftProfileDropper::kNoMaximum && std::sqrt(d2) > p_.maxShaftRadius)
      return -1.0;
    if (d2 > last * last)
      h = p_.shaft.profileTable.back().y;
    else
      h = p_.shaft.HeightAtRadiusSquared(d2);
    if (h + p_.tipHeight > top_) return -1.0;
    return h;
  }

  double CellReach(std::int32_t dc, std::int32_t dr) const {
    return Reach(CellRingDistanceSquared(grid_, c0_, r0_, dc, dr, p_.axisPosition.x, p_.axisPosition.y));
  }

  void NextStamp() { stamps_.Next(); }
  bool Visit(const CAreaEdge& record) { return stamps_.Visit(record); }

  void VisitCell(std::int64_t cell, double h, bool edges) {
    stopPoll_.Step();
    const double level = h + p_.tipHeight;
    if (edges) {
      for (const CBoxCellEntry& e : set_.CellEdges(cell)) {
        if (!(level < e.height)) break;
        if (Visit(*e.record)) p_.AddEdgeRecord(*e.record);
      }
      return;
    }
    for (const CVector3f* v : set_.CellVertices(cell)) {
      if (!(level < v->z)) break;
      p_.AddVertex(*v);
    }
    for (const CBoxCellEntry& e : set_.CellFacets(cell)) {
      if (!(level < e.height)) break;
      if (Visit(*e.record)) p_.AddFacet(*e.record);
    }
  }

  void Rings(bool edges) {
    VisitCell(grid_.CellOf(c0_, r0_), Reach(0.0), edges);
    flags_ |= WalkCellRings(
        grid_, c0_, r0_, [&](std::int32_t dc, std::int32_t dr) { return CellReach(dc, dr); },
        [&](std::int64_t cell, double h) { VisitCell(cell, h, edges); });
  }

  ShaftProfileDropper& p_;
  EvaBoxSet& set_;
  Stamps& stamps_;
  const BoxSetGrid& grid_;
  const double top_;
  std::int32_t c0_ = 0, r0_ = 0;
  std::uint32_t flags_ = 0;
  // A wide shaft over a large model walks many thousands of cells from one position, and a job hundreds of
  // millions: the stop is looked at every few thousand.
  CStopPollCounter<4096> stopPoll_;
};

}  // namespace

bool MeasureShaftProfile(ShaftProfileDropper& profile, EvaBoxSet& set) {
  CShaftSetStamps stamps(set);
  return CShaftWalk<CShaftSetStamps>(profile, set, stamps).Run();
}

bool MeasureShaftProfile(ShaftProfileDropper& profile, const EvaBoxSet& set, CDropVisitStamps& stamps) {
  // Only read: the marks are the worker's own, and a set of stored meshes feeds its members without preparing.
  return CShaftWalk<CDropVisitStamps>(profile, const_cast<EvaBoxSet&>(set), stamps).Run();
}

bool ShaftWalksMayShare(const EvaBoxSet& set) { return FeedsStoredMeshesOnly(set); }

void ShaftProfileDropper::NarrowTo(const ShaftProfileDropper& other) {
  for (int i = 0; i < other.SliceCount(); ++i) {
    if (i >= SliceCount()) {
      shaft.profileTable.push_back(other.shaft.profileTable[2 * static_cast<std::size_t>(i)]);
      shaft.profileTable.push_back(other.shaft.profileTable[2 * static_cast<std::size_t>(i) + 1]);
    } else if (other.SliceRadius(i) < SliceRadius(i)) {
      SetSlice(i, other.SliceRadius(i));
    }
  }
}
