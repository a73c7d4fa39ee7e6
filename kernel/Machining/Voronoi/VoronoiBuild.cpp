// Construction of the Voronoi diagram of a pocket: holes are bridged into one boundary ring, the ring's sites
// vanish one by one in order of increasing clearance radius (the event sweep), the bridges are removed again,
// edges are oriented downhill and split at their bottlenecks. A failed attempt is retried on perturbed points.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Machining/Voronoi/Prefetch.h"
#include "Machining/Voronoi/VoronoiDiagram.h"
#include "Machining/Voronoi/VoronoiEventQueue.h"
#include "Machining/Voronoi/VoronoiFunctions.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Memory/SystemMemory.h"

namespace {

constexpr int kRetries = 6;
// Factors of the retries; all but the fourth are single-precision values widened.
const double kPerturbationFactors[kRetries] = {static_cast<float>(0.7568),  static_cast<float>(-0.3524),
                                               static_cast<float>(0.8972),  -0.35923,
                                               static_cast<float>(2.3),     static_cast<float>(-1.887665)};
constexpr double kParamSnap = 1e-6;
constexpr double kRangeTolerance = 1e-9;

void LogWarning(const char16_t* text, double value) {
  CLogFilePtr(0x8000002).AppendText(text).AppendDouble(value);
}

// A candidate vertex of the sweep before it is accepted.
struct Candidate {
  CVector2d pos;
  double radius = -1.0;
  double paramA = 0, paramB = 0, paramC = 0;
};

// Events come in radius order from all over the ring, so on a large diagram nearly every object an event reads is
// cold: the sweep asks for them one event ahead. A site's end points, which its parameter and distance read; for
// a point site the directions of its nodes, from which its parameter is measured.
[[gnu::always_inline]] inline void PrefetchNode(const BoundaryNode* n, bool point) {
  PrefetchLine(&n->pos);
  if (point) PrefetchLine(reinterpret_cast<const char*>(&n->dir + 1) - 1);
}
[[gnu::always_inline]] inline void PrefetchEnds(const VoronoiSite* s) {
  const bool point = s->IsPoint();
  if (s->start) PrefetchNode(s->start, point);
  if (s->end) PrefetchNode(s->end, point);
}

bool SnapParam(double& t) {
  if (t < 0.0 && t >= -kParamSnap) t = 0.0;
  if (t > 1.0 && t <= 1.0 + kParamSnap) t = 1.0;
  return t >= 0.0 && t <= 1.0;
}

// A parameter up to kParamSnap short of the edge's lower end, on the same site, takes the lower end's value: the
// vertex where two sites of nearly one line meet would otherwise fall a rounding below the end it grows from.
void SnapToLowerEnd(const VoronoiEdge* e, double& lo, double& hi) {
  if (e->kind == BisectorKind::kRay) return;
  const double endLo = e->end->ParamOn(e->left), endHi = e->end->ParamOn(e->right);
  if (lo > endLo && lo <= endLo + kParamSnap) lo = endLo;
  if (hi < endHi && hi >= endHi - kParamSnap) hi = endHi;
}

// Whether the vertex with parameters lo (left site) and hi (right site) lies above the edge's lower end.
bool AboveLowerEnd(const VoronoiEdge* e, double lo, double hi, double radius) {
  if (e->kind == BisectorKind::kRay) return radius >= e->end->radius - kRangeTolerance;
  return e->end->ParamOn(e->left) >= lo - kRangeTolerance && e->end->ParamOn(e->right) <= hi + kRangeTolerance;
}

// Advance of a point along an open edge from its lower end, by the right site's parameter (rays: radius).
double Advance(const VoronoiEdge* e, const VoronoiVertex* v) {
  return e->kind == BisectorKind::kRay ? v->radius : v->ParamOn(e->right);
}

// Where a site may vanish: its open edges and the candidates that passed the local checks, the preferred first.
struct Proposal {
  VoronoiEdge* e1 = nullptr;
  VoronoiEdge* e2 = nullptr;
  int count = 0;
  Candidate kept[2];
};

class Sweep {
  using Hint = VoronoiClearanceTree::Hint;

public:
  explicit Sweep(VoronoiDiagram& d) : d_(d) {}

  bool Run();

private:
  // The candidates depend only on the edges' geometry and their sites, not on the pending vertices, so that the
  // proposals of an event's two sites can be found before either is placed.
  Proposal Solve(VoronoiSite* b) const;
  // Of a proposal's candidates, the first whose circle no other boundary point enters; count when none.
  int FirstEmpty(const Proposal& p, Hint& hint) const;
  void FirstEmptyOfBoth(const Proposal& a, const Proposal& c, int& firstA, int& firstC, Hint& hintA,
                        Hint& hintC) const;
  // hint: where the chosen candidate's clearance query first reached a leaf.
  void Place(VoronoiSite* b, const Proposal& p, int chosen, Hint hint);
  // Finds the vertex where site b vanishes between its two open edges and queues it, unless a nearer pending
  // vertex holds one of the edges.
  void Propose(VoronoiSite* b) {
    const Proposal p = Solve(b);
    Hint hint;
    const int chosen = FirstEmpty(p, hint);
    Place(b, p, chosen, hint);
  }
  double ClearanceTolerance() const { return 1e-9 * (1.0 + d_.boxPerimeter); }
  void Kill(VoronoiVertex* v);
  // What the event at v reads, in the order the addresses become known: its sites and edges; the open edges
  // beyond its outer sites and those sites' nodes; the sites beyond those edges and the vertices on them; the
  // nodes of those sites.
  [[gnu::always_inline]] static void PrefetchSitesAndEdges(const VoronoiVertex* v);
  [[gnu::always_inline]] static void PrefetchOuterEdgesAndNodes(const VoronoiVertex* v);
  [[gnu::always_inline]] static void PrefetchOuterSitesAndVertices(const VoronoiVertex* v);
  [[gnu::always_inline]] static void PrefetchOuterNodes(const VoronoiVertex* v);
  void Retry() {
    while (!retry_.empty()) {
      VoronoiSite* s = retry_.back();
      retry_.pop_back();
      if (s->sweepLeft && !s->sweepEvent) Propose(s);
    }
  }

  VoronoiDiagram& d_;
  VoronoiEventQueue<VoronoiVertex> queue_;
  int64_t active_ = 0;
  std::vector<VoronoiSite*> retry_;
};

Proposal Sweep::Solve(VoronoiSite* b) const {
  Proposal p;
  VoronoiEdge* const e1 = p.e1 = b->sweepLeft;
  VoronoiEdge* const e2 = p.e2 = b->sweepRight;
  if (!e1 || !e2) return p;
  VoronoiSite* A = e1->left;
  VoronoiSite* B = e1->right;
  VoronoiSite* C = e2->right;
  if (A == C || B != e2->left) return p;
  if (e1->kind == BisectorKind::kRay && e2->kind == BisectorKind::kRay) return p;
  const double maxRadius = d_.boxPerimeter;
  VertexCandidates found;
  const auto segmentFirst = [&](const VoronoiSite* x, const VoronoiSite* y, const VoronoiSite* z) {
    if (!y->isArc) SolveThreeSegments(found, *x, *y, *z);
    else if (!z->isArc) SolveSegmentSegmentArc(found, *x, *z, *y);
    else SolveSegmentArcArc(found, *x, *y, *z, maxRadius);
  };
  if (e1->kind == BisectorKind::kRay) {
    found = e1->IntersectWithSite(C, maxRadius);
  } else if (e2->kind == BisectorKind::kRay) {
    found = e2->IntersectWithSite(A, maxRadius);
  } else if (e1->kind == BisectorKind::kLine) {
    found = e1->IntersectWithSite(C, maxRadius);
  } else if (e2->kind == BisectorKind::kLine) {
    found = e2->IntersectWithSite(A, maxRadius);
  } else if (!A->isArc && !C->isArc) {
    VoronoiEdge ac;
    ac.SetBisector(C, A, d_.vanishingDistance);
    if (ac.kind == BisectorKind::kMidLine) SolveParallel(found, *A, *C, *B);
    else if (ac.kind != BisectorKind::kNone) found = ac.IntersectWithSite(B, maxRadius);
  } else if (e1->kind == BisectorKind::kMidLine) {
    SolveParallel(found, *A, *B, *C);
  } else if (e2->kind == BisectorKind::kMidLine) {
    SolveParallel(found, *B, *C, *A);
  } else if (A->isArc && B->isArc && C->isArc) {
    SolveThreePoints(found, *A, *B, *C);
  } else if (!A->isArc) {
    segmentFirst(A, B, C);
  } else if (!B->isArc) {
    segmentFirst(B, C, A);
  } else {
    segmentFirst(C, A, B);
  }
  // Candidates passing the local checks, in order of preference: the clearance query is the costly check, so it
  // is asked in that order and only until one passes.
  Candidate* const kept = p.kept;
  int& keptCount = p.count;
  enum class Verdict { kRejected, kImprecise, kTaken };
  const auto measure = [&](Candidate& c) {
    if (!(c.radius > 0.0 && c.radius <= maxRadius)) return Verdict::kRejected;
    c.paramA = e1->kind == BisectorKind::kRay ? 1.0 : A->ParamOf(c.pos);
    c.paramB = e1->kind == BisectorKind::kRay ? 0.0 : e2->kind == BisectorKind::kRay ? 1.0 : B->ParamOf(c.pos);
    c.paramC = e2->kind == BisectorKind::kRay ? 0.0 : C->ParamOf(c.pos);
    if (!SnapParam(c.paramA) || !SnapParam(c.paramB) || !SnapParam(c.paramC)) return Verdict::kRejected;
    // Every site must really be at the candidate's radius.
    const double tolerance = 1e-7 * std::max(1.0, c.radius);
    if (std::fabs(A->DistanceTo(c.pos) - c.radius) > tolerance ||
        std::fabs(B->DistanceTo(c.pos) - c.radius) > tolerance ||
        std::fabs(C->DistanceTo(c.pos) - c.radius) > tolerance)
      return Verdict::kImprecise;
    return Verdict::kTaken;
  };
  for (int k = 0; k < found.count; ++k) {
    Candidate c;
    c.pos = k == 0 ? found.pos1 : found.pos2;
    c.radius = k == 0 ? found.radius1 : found.radius2;
    Verdict verdict = measure(c);
    // A root the closed form found only roughly is refined rather than lost: losing a vertex can leave the
    // sweep with a front that never closes.
    if (verdict == Verdict::kImprecise) {
      Candidate refined = c;
      if (PolishTangentCircle(refined.pos, refined.radius, *A, *B, *C) && measure(refined) == Verdict::kTaken)
        c = refined, verdict = Verdict::kTaken;
    }
    if (verdict != Verdict::kTaken) continue;
    SnapToLowerEnd(e1, c.paramA, c.paramB);
    SnapToLowerEnd(e2, c.paramB, c.paramC);
    if (!AboveLowerEnd(e1, c.paramA, c.paramB, c.radius) || !AboveLowerEnd(e2, c.paramB, c.paramC, c.radius))
      continue;
    kept[keptCount++] = c;
  }
  // The nearer advance along the edge comes first; on a tie the smaller radius, then the first found.
  const auto advance = [&](const Candidate& c) { return e1->kind == BisectorKind::kRay ? c.radius : c.paramB; };
  if (keptCount == 2 && (advance(kept[1]) < advance(kept[0]) ||
                         (advance(kept[1]) == advance(kept[0]) && kept[1].radius < kept[0].radius)))
    std::swap(kept[0], kept[1]);
  return p;
}

// A circle that holds some other boundary point is no vertex of the diagram.
int Sweep::FirstEmpty(const Proposal& p, Hint& hint) const {
  int k = 0;
  hint = VoronoiClearanceTree::kNoHint;
  while (k < p.count && d_.clearanceTree.Intrudes(p.kept[k].pos, p.kept[k].radius, ClearanceTolerance(), &hint,
                                                   &d_.clearanceWork))
    ++k;
  return k;
}

void Sweep::FirstEmptyOfBoth(const Proposal& a, const Proposal& c, int& firstA, int& firstC, Hint& hintA,
                             Hint& hintC) const {
  VoronoiClearanceTree::Circle circlesA[2], circlesC[2];
  for (int k = 0; k < a.count; ++k) circlesA[k] = {a.kept[k].pos, a.kept[k].radius};
  for (int k = 0; k < c.count; ++k) circlesC[k] = {c.kept[k].pos, c.kept[k].radius};
  d_.clearanceTree.FirstEmptyOfBoth(circlesA, a.count, circlesC, c.count, ClearanceTolerance(), firstA, firstC,
                                    &hintA, &hintC, &d_.clearanceWork);
}

inline void Sweep::PrefetchSitesAndEdges(const VoronoiVertex* v) {
  PrefetchFront<kSiteSweepBytes>(v->siteA), PrefetchFront<kSiteSweepBytes>(v->siteB);
  PrefetchFront<kSiteSweepBytes>(v->siteC);
  PrefetchFront<kEdgeSweepBytes>(v->edge[0]), PrefetchFront<kEdgeSweepBytes>(v->edge[1]);
}

inline void Sweep::PrefetchOuterEdgesAndNodes(const VoronoiVertex* v) {
  const VoronoiSite* A = v->siteA;
  const VoronoiSite* C = v->siteC;
  if (A->sweepLeft) PrefetchFront<kEdgeSweepBytes>(A->sweepLeft);
  if (C->sweepRight) PrefetchFront<kEdgeSweepBytes>(C->sweepRight);
  PrefetchEnds(A), PrefetchEnds(C);
}

// The outer edges' inner sites are A and C themselves, asked for an event before.
inline void Sweep::PrefetchOuterSitesAndVertices(const VoronoiVertex* v) {
  const VoronoiEdge* const beyondA = v->siteA->sweepLeft;
  const VoronoiEdge* const beyondC = v->siteC->sweepRight;
  for (const VoronoiEdge* e : {beyondA, beyondC}) {
    if (!e) continue;
    PrefetchFront<kSiteSweepBytes>(e == beyondA ? e->left : e->right);
    PrefetchFront<kVertexParamBytes>(e->end);
    if (e->pending) PrefetchFront<kVertexSweepBytes>(e->pending);
  }
}

inline void Sweep::PrefetchOuterNodes(const VoronoiVertex* v) {
  if (const VoronoiEdge* e = v->siteA->sweepLeft) PrefetchEnds(e->left);
  if (const VoronoiEdge* e = v->siteC->sweepRight) PrefetchEnds(e->right);
}

void Sweep::Kill(VoronoiVertex* v) {
  v->kind = VoronoiKind::kRemoved;
  if (v->edge[0] && v->edge[0]->pending == v) v->edge[0]->pending = nullptr;
  if (v->edge[1] && v->edge[1]->pending == v) v->edge[1]->pending = nullptr;
  if (v->siteB && v->siteB->sweepEvent == v) v->siteB->sweepEvent = nullptr;
}

// Queues the chosen candidate of site b's proposal (none when chosen is its count) in place of b's vertex.
void Sweep::Place(VoronoiSite* b, const Proposal& p, int chosen, Hint hint) {
  if (b->sweepEvent) Kill(b->sweepEvent);
  if (chosen >= p.count) return;
  VoronoiEdge* const e1 = p.e1;
  VoronoiEdge* const e2 = p.e2;
  const Candidate& c = p.kept[chosen];
  VoronoiVertex probe;
  probe.siteA = e1->left, probe.paramA = c.paramA;
  probe.siteB = b, probe.paramB = c.paramB;
  probe.siteC = e2->right, probe.paramC = c.paramC;
  probe.radius = c.radius;
  // Of two vertices at one advance along an edge (parameters snapped to a site's end) the nearer comes first.
  for (VoronoiEdge* e : {e1, e2}) {
    if (!e->pending) continue;
    const double ahead = Advance(e, &probe), held = Advance(e, e->pending);
    if (!(ahead < held || (ahead == held && probe.radius < e->pending->radius))) return;
  }
  // A neighbour losing its vertex tries again with its edges once this vertex is taken or killed.
  for (VoronoiEdge* e : {e1, e2}) {
    if (!e->pending) continue;
    retry_.push_back(e->pending->siteB);
    Kill(e->pending);
  }
  VoronoiVertex* v = d_.NewVertex();
  *v = probe;
  v->pos = c.pos;
  v->kind = VoronoiKind::kOrdinary;
  v->clearanceHint = hint;
  v->edge[0] = e1;
  v->edge[1] = e2;
  e1->pending = e2->pending = v;
  b->sweepEvent = v;
  queue_.Push(v->radius, v);
}

bool Sweep::Run() {
  // Open edges of every site of the ring.
  BoundaryNode* node = d_.startNode;
  do {
    VoronoiSite* out = node->Outgoing();
    out->sweepLeft = node->edge[0];
    node->Incoming()->sweepRight = node->edge[0];
    ++active_;
    node = out->EndNode();
  } while (node != d_.startNode && active_ <= static_cast<int64_t>(d_.edges.size()));
  if (node != d_.startNode) return false;
  // The heap holds about its split size at most, the farther entries waiting in buckets: room for that spares
  // the regrowth.
  queue_.Reserve(std::min(static_cast<size_t>(active_), VoronoiEventQueue<VoronoiVertex>::kSplitSize) + 64);
  node = d_.startNode;
  do {
    Propose(node->Outgoing());
    node = node->Outgoing()->EndNode();
  } while (node != d_.startNode);
  Retry();
  const int64_t eventLimit = 8 * active_ + 64;
  while (true) {
    while (!queue_.Empty() && queue_.Top()->kind == VoronoiKind::kRemoved) queue_.Pop();
    if (queue_.Empty()) return false;
    if (++d_.events > eventLimit) return false;
    VoronoiVertex* v = queue_.Top();
    queue_.Pop();
    // The next events are most likely the ones now at the front of the queue. Each step of their chains is asked
    // for an event after the step before, the last half an event before the event is taken.
    if (const VoronoiVertex* x = queue_.Ahead(3)) PrefetchFront<kVertexSweepBytes>(x);
    if (const VoronoiVertex* x = queue_.Ahead(2)) {
      PrefetchSitesAndEdges(x);
      d_.clearanceTree.PrefetchHintPath(x->clearanceHint);
    }
    if (const VoronoiVertex* x = queue_.Ahead(1)) {
      PrefetchOuterEdgesAndNodes(x);
      d_.clearanceTree.PrefetchHintLeaf(x->clearanceHint);
    }
    const VoronoiVertex* next = queue_.Ahead(0);
    if (next) PrefetchOuterSitesAndVertices(next);
    VoronoiEdge* e1 = v->edge[0];
    VoronoiEdge* e2 = v->edge[1];
    VoronoiSite* A = v->siteA;
    VoronoiSite* B = v->siteB;
    VoronoiSite* C = v->siteC;
    e1->pending = e2->pending = nullptr;
    e1->start = e2->start = v;
    B->sweepEvent = nullptr;
    B->sweepLeft = B->sweepRight = nullptr;
    --active_;
    if (active_ == 2) {
      // The ring has closed: the open edge between C and A ends the diagram at v.
      VoronoiEdge* last = C->sweepRight;
      if (!last || last != A->sweepLeft || last->start) return false;
      last->start = v;
      v->edge[3] = last;
      if (A->sweepEvent) Kill(A->sweepEvent);
      if (C->sweepEvent) Kill(C->sweepEvent);
      return true;
    }
    VoronoiEdge* E = d_.NewEdge();
    E->SetBisector(A, C, d_.vanishingDistance);
    if (E->kind == BisectorKind::kNone) return false;
    E->end = v;
    E->mark = 0;
    v->edge[3] = E;
    A->sweepRight = E;
    C->sweepLeft = E;
    // Propose(A), then Propose(C): their clearance queries, the costly part, walked side by side.
    const Proposal proposalA = Solve(A);
    const Proposal proposalC = Solve(C);
    int firstA, firstC;
    Hint hintA, hintC;
    FirstEmptyOfBoth(proposalA, proposalC, firstA, firstC, hintA, hintC);
    if (next) PrefetchOuterNodes(next);
    Place(A, proposalA, firstA, hintA);
    Place(C, proposalC, firstC, hintC);
    Retry();
  }
}

// The passes after the sweep visit a store in order but reach, through each object's pointers, objects all over a
// large diagram. WalkAhead calls each stage's warm-up that stage's distance ahead of the visit, so that what the
// visit reads is on its way from memory; a nearer stage may read what a farther one fetched. A warm-up only reads
// and prefetches; the visit must not add to the store walked.

template <int Far, int Mid, int Near, class Store, class FarWarm, class MidWarm, class NearWarm, class Visit>
void WalkAhead(Store& store, FarWarm&& far, MidWarm&& mid, NearWarm&& near, Visit&& visit) {
  static_assert(Far > Mid && Mid > Near && Near > 0);
  const auto n = static_cast<int64_t>(store.size());
  auto farIt = store.begin(), midIt = farIt, nearIt = farIt, it = farIt;
  for (int64_t i = -Far; i < n; ++i) {
    if (i + Far < n) far(*farIt), ++farIt;
    if (i + Mid >= 0 && i + Mid < n) mid(*midIt), ++midIt;
    if (i + Near >= 0 && i + Near < n) near(*nearIt), ++nearIt;
    if (i >= 0) visit(*it), ++it;
  }
}

constexpr auto kNoWarm = [](const auto&) {};

// Sites of the profiles by uniform grid cell, for the bridge search of the holes. A cell's sites are a chain
// through one array in the order they came: a list per cell would be a million small allocations and a zeroed
// array of list heads on a large pocket.
class LinkGrid {
public:
  LinkGrid(VoronoiHeapVector<VoronoiPolygon>& polygons, int count) {
    bool first = true;
    double x1 = 0, y1 = 0;
    size_t sites = 0;
    for (int i = 0; i < count; ++i)
      for (const BoundaryNode& n : polygons[i].nodes) {
        if (first) x0_ = x1 = n.pos.x, y0_ = y1 = n.pos.y, first = false;
        x0_ = std::min(x0_, n.pos.x), x1 = std::max(x1, n.pos.x);
        y0_ = std::min(y0_, n.pos.y), y1 = std::max(y1, n.pos.y);
        ++sites;
      }
    const double w = std::max(x1 - x0_, 1e-9), h = std::max(y1 - y0_, 1e-9);
    cell_ = std::max(std::sqrt(w * h / std::max<size_t>(sites, 1)), std::max(w, h) / 2048.0);
    if (!(cell_ > 0.0) || !std::isfinite(cell_)) cell_ = 1.0;
    nx_ = std::clamp(static_cast<int>(w / cell_) + 1, 1, 2048);
    ny_ = std::clamp(static_cast<int>(h / cell_) + 1, 1, 2048);
    cells_.assign(static_cast<size_t>(nx_) * ny_, Chain{});
    entries_.reserve(2 * sites);
  }
  double Cell() const { return cell_; }
  void Insert(VoronoiSite* site, int rank) {
    CVector2d lo = site->isArc ? site->normalOrCentre : site->start->pos;
    CVector2d hi = site->isArc ? site->normalOrCentre : site->end->pos;
    if (lo.x > hi.x) std::swap(lo.x, hi.x);
    if (lo.y > hi.y) std::swap(lo.y, hi.y);
    int ix0, ix1, iy0, iy1;
    Range(lo, hi, ix0, ix1, iy0, iy1);
    for (int iy = iy0; iy <= iy1; ++iy)
      for (int ix = ix0; ix <= ix1; ++ix) {
        Chain& chain = cells_[static_cast<size_t>(iy) * nx_ + ix];
        const auto at = static_cast<int32_t>(entries_.size());
        entries_.push_back({site, rank, -1});
        (chain.first < 0 ? chain.first : entries_[static_cast<size_t>(chain.last)].next) = at;
        chain.last = at;
      }
  }
  template <class F>
  void Visit(const CVector2d& centre, double radius, F&& f) const {
    int ix0, ix1, iy0, iy1;
    Range(centre - CVector2d(radius, radius), centre + CVector2d(radius, radius), ix0, ix1, iy0, iy1);
    for (int iy = iy0; iy <= iy1; ++iy)
      for (int ix = ix0; ix <= ix1; ++ix)
        for (int32_t k = cells_[static_cast<size_t>(iy) * nx_ + ix].first; k >= 0;) {
          const Entry& entry = entries_[static_cast<size_t>(k)];
          f(entry.site, entry.rank);
          k = entry.next;
        }
  }

private:
  void Range(const CVector2d& lo, const CVector2d& hi, int& ix0, int& ix1, int& iy0, int& iy1) const {
    const auto index = [&](double v, double origin, int n) {
      const double f = std::floor((v - origin) / cell_);
      return static_cast<int>(std::clamp(f, 0.0, static_cast<double>(n - 1)));
    };
    ix0 = index(lo.x, x0_, nx_), ix1 = index(hi.x, x0_, nx_);
    iy0 = index(lo.y, y0_, ny_), iy1 = index(hi.y, y0_, ny_);
  }
  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 1, ny_ = 1;
  struct Entry {
    VoronoiSite* site;
    int32_t rank;
    int32_t next;  // the cell's next entry, -1 at its end
  };
  struct Chain {
    int32_t first = -1, last = -1;
  };
  std::vector<Chain> cells_;
  std::vector<Entry> entries_;
};

}  // namespace

VoronoiDiagram::VoronoiDiagram(double vanishing, double smallLength, double smallSplit)
    : polygons(HeapAllocator<VoronoiPolygon>(GetThreadHeap())),
      bridgeOtherNodes(HeapAllocator<BoundaryNode*>(GetThreadHeap())),
      bridgeHoleNodes(HeapAllocator<BoundaryNode*>(GetThreadHeap())),
      vertices(GetThreadHeap()), edges(GetThreadHeap()), vanishingDistance(vanishing),
      smallBisectorLength(smallLength), smallBisectorSplit(smallSplit), bottlenecks(GetThreadHeap()),
      heap_(GetThreadHeap()) {}

VoronoiDiagram::~VoronoiDiagram() { Reset(); }

void VoronoiDiagram::Reset() {
  bottlenecks.clear();
  edges.clear();
  vertices.clear();
  bridgeOtherNodes.clear();
  bridgeHoleNodes.clear();
  polygons.clear();
  profileCount = -1;
  startNode = nullptr;
}

VoronoiEdge* VoronoiDiagram::NewEdge() { return &edges.emplace_back(); }
VoronoiVertex* VoronoiDiagram::NewVertex() { return &vertices.emplace_back(); }

bool VoronoiDiagram::BuildWithPerturbation(const CMsArrayView& points, const std::vector<CGridCView>& profiles,
                                           double perturbationTolerance) {
  attempts = 1;
  events = 0;
  clearanceWork = {};
  bool built = BuildAttempt(points, profiles, 0.0);
  if (!built) {
    // The retries fill the pages the failed attempts touched.
    VoronoiBlockCache::Retention retention;
    const double cap = MinimumClearance(points, profiles) / std::sqrt(8.0);
    int failed = 0;
    for (int i = 0; i < kRetries && !built; ++i) {
      Reset();
      double x = perturbationTolerance * kPerturbationFactors[i];
      // The cap bounds the displacement's magnitude; the sign picks the odd or even positions.
      if (cap < std::fabs(x)) x = std::copysign(cap, x);
      ++attempts;
      built = BuildAttempt(points, profiles, x);
      if (!built) ++failed;
    }
    CLogFilePtr(0x8000002).AppendText(u"Perturb times ").AppendInt(failed);
    if (!built) return false;
  }
  FinishVertices();
  ClimbSites();
  return true;
}

bool VoronoiDiagram::BuildAttempt(const CMsArrayView& points, const std::vector<CGridCView>& profiles,
                                  double x) {
  const VoronoiBlockCache::Retention retention;
  try {
    perturbation = x;
    profileCount = static_cast<int32_t>(profiles.size());
    polygons.clear();
    polygons.reserve(profileCount + 1);
    for (int i = 0; i <= profileCount; ++i) polygons.emplace_back(heap_);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (const CGridCView& profile : profiles) {
      CGridCCursor cursor(profile);
      for (int k = 0; k < profile.count; ++k) {
        const CVector3f p = points.Get(GridVal::Index(cursor.GetVertex(k)));
        if (first) minX = maxX = p.x, minY = maxY = p.y, first = false;
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
      }
    }
    boxPerimeter = 2.0 * ((double(maxX) - minX) + (double(maxY) - minY));
    for (int j = 0; j < profileCount; ++j) {
      if (profiles[j].count < 4)
        ThrowAtSourceLocation("voronoi\\VoronoiFunctions", __LINE__, MessageId::VoronoiFailurePleasePerturbInput);
      polygons[j].BuildFromProfile(points, profiles[j], j != 0, vanishingDistance, x);
    }
    if (profileCount == 0) return false;
    {
      // The segments' room goes back to the block cache once the tree is built; the retention keeps it there
      // for the vertices and edges the sweep adds.
      using Segment = VoronoiClearanceTree::Segment;
      size_t siteCount = 0;
      for (int j = 0; j < profileCount; ++j) siteCount += polygons[j].sites.size();
      const VoronoiBlockCache::Room room(siteCount * sizeof(Segment));
      auto* const segments = static_cast<Segment*>(room.Data());
      int32_t count = 0;
      for (int j = 0; j < profileCount; ++j)
        for (const VoronoiSite& s : polygons[j].sites)
          if (!s.isArc) ::new (static_cast<void*>(segments + count++)) Segment{s.start->pos, s.end->pos};
      clearanceTree.Build(segments, count);
    }
    bridgeOtherNodes.assign(profileCount, nullptr);
    bridgeHoleNodes.assign(profileCount, nullptr);
    if (profileCount == 1) {
      startNode = polygons[0].firstSite->StartNode();
    } else if (!LinkBoundaries()) {
      LogWarning(u"Failed link boundaries, perturb: ", x);
      return false;
    }
    BoundaryNode* node = startNode;
    size_t guard = 0, limit = 0;
    for (const VoronoiPolygon& polygon : polygons) limit += polygon.nodes.size();
    do {
      VoronoiEdge* e = NewEdge();
      e->SetAtNode(node);
      node->edge[0] = e;
      if (!node->Outgoing())
        ThrowAtSourceLocation("voronoi\\VoronoiFunctions", __LINE__, MessageId::VoronoiFailurePleasePerturbInput);
      node = node->Outgoing()->EndNode();
    } while (node != startNode && ++guard <= limit);
    if (node != startNode)
      ThrowAtSourceLocation("voronoi\\VoronoiFunctions", __LINE__, MessageId::VoronoiFailurePleasePerturbInput);
    if (!ProcessEvents()) {
      LogWarning(u"Failed incrementally build, perturb: ", x);
      return false;
    }
    if (profileCount >= 2) RemoveBridges();
    if (!OrientEdges()) {
      LogWarning(u"Failed detect bottlenecks, perturb: ", x);
      return false;
    }
    SplitBottlenecks();
    return true;
  } catch (const CExceptionSourceLocation&) {
    LogWarning(u"Failed voron sent exception, perturb: ", x);
    return false;
  }
}

bool VoronoiDiagram::LinkBoundaries() {
  const CVector2d D = ChooseLinkDirection(polygons, profileCount);
  for (int i = 0; i < profileCount; ++i) FindExtremeSite(polygons[i], D);
  std::vector<int> order;
  for (int i = 0; i < profileCount; ++i) {
    auto at = std::find_if(order.begin(), order.end(), [&](int k) {
      return polygons[k].extremeValue < polygons[i].extremeValue;
    });
    // The outer boundary stays first.
    if (i > 0 && at == order.begin()) ++at;
    order.insert(at, i);
  }
  VoronoiPolygon& scratch = Scratch();
  // Sites by grid cell with the rank of their profile in the order; a hole looks only at earlier ranks.
  LinkGrid grid(polygons, profileCount);
  std::vector<int> rank(profileCount);
  for (size_t k = 0; k < order.size(); ++k) rank[order[k]] = static_cast<int>(k);
  for (int i = 0; i < profileCount; ++i)
    for (VoronoiSite& site : polygons[i].sites) grid.Insert(&site, rank[i]);
  for (size_t k = 1; k < order.size(); ++k) {
    VoronoiPolygon& hole = polygons[order[k]];
    const CVector2d O = hole.extremePoint;
    VoronoiSite* hit = nullptr;
    int hitRank = -1;
    CVector2d X;
    double bestA = 0.0;
    // The circles through O centred on the ray grow nested, and a site hit at distance a along the ray touches
    // the one of radius a: the nearest hit is known once a circle no smaller than it has been searched.
    for (double bound = grid.Cell();; bound *= 2.0) {
      if (bound > 4.0 * (boxPerimeter + grid.Cell())) break;
      grid.Visit(O + D * bound, bound, [&](VoronoiSite* site, int siteRank) {
        if (siteRank >= static_cast<int>(k) || !site->start) return;
        CVector2d x;
        double a = 0, param = 0;
        if (site->EquidistantOnRay(O, D, x, a, param) && (!hit || a < bestA)) {
          hit = site, hitRank = siteRank, X = x, bestA = a;
        }
      });
      if (hit && bestA <= bound) break;
    }
    if (!hit) return false;
    VoronoiPolygon& hitPolygon = polygons[order[hitRank]];
    if (hitPolygon.firstSite == hit) hitPolygon.firstSite = hit->EndNode()->Outgoing();
    BoundaryNode* other = scratch.SplitSite(hit, X);
    grid.Insert(other->siteA, hitRank);
    grid.Insert(other->siteB, hitRank);
    VoronoiSite* after = hole.firstSite->EndNode()->Outgoing();
    BoundaryNode* holeNode = scratch.SplitSite(hole.firstSite, X);
    grid.Insert(holeNode->siteA, static_cast<int>(k));
    grid.Insert(holeNode->siteB, static_cast<int>(k));
    hole.firstSite = after;
    BoundaryNode* A = scratch.AddBridgeNode(X, bestA, other, holeNode);
    BoundaryNode* B = scratch.AddBridgeNode(X, bestA, holeNode, other);
    other->redirectEnd = A;
    other->redirectStart = B;
    holeNode->redirectStart = A;
    holeNode->redirectEnd = B;
    other->kind = holeNode->kind = VoronoiKind::kRedirect;
    bridgeOtherNodes[order[k]] = other;
    bridgeHoleNodes[order[k]] = holeNode;
    startNode = B;
  }
  return true;
}

bool VoronoiDiagram::ProcessEvents() {
  Sweep sweep(*this);
  const bool ran = sweep.Run();
  int unlinked = 0;
  for (VoronoiEdge& e : edges) {
    if (e.kind == BisectorKind::kNone) continue;
    if (!e.start || !e.end) ++unlinked;
    if (!e.end) CLogFilePtr(0x8000002).AppendText(u"Tail unlinked!!!");
  }
  if (!ran || unlinked > 0) {
    CLogFilePtr(0x8000002).AppendText(u"Un-linked edges were found in voidiagram ").AppendInt(unlinked);
    return false;
  }
  return true;
}

void VoronoiDiagram::RemoveBridges() {
  VoronoiPolygon& scratch = Scratch();
  // The addresses of the halves given a merged site: a reference outside them needs no read of its site.
  uintptr_t mergedLo = UINTPTR_MAX, mergedHi = 0;
  for (int i = profileCount - 1; i >= 1; --i) {
    BoundaryNode* O = bridgeOtherNodes[i];
    BoundaryNode* H = bridgeHoleNodes[i];
    if (!O || !H) continue;
    BoundaryNode* A = O->redirectEnd;
    BoundaryNode* B = O->redirectStart;
    VoronoiEdge* ea = A->edge[0];
    VoronoiEdge* eb = B->edge[0];
    // The two branches through the bridge point become one bisector of the merged sites.
    VoronoiSite* hitIn = O->siteA;
    VoronoiSite* hitOut = O->siteB;
    VoronoiSite* holeIn = H->siteA;
    VoronoiSite* holeOut = H->siteB;
    O->kind = H->kind = VoronoiKind::kCorner;
    O->redirectStart = O->redirectEnd = H->redirectStart = H->redirectEnd = nullptr;
    VoronoiSite* hitMerged = scratch.MergeAtNode(O);
    VoronoiSite* holeMerged = scratch.MergeAtNode(H);
    hitIn->mergedInto = hitOut->mergedInto = hitMerged;
    holeIn->mergedInto = holeOut->mergedInto = holeMerged;
    for (const VoronoiSite* half : {hitIn, hitOut, holeIn, holeOut}) {
      mergedLo = std::min(mergedLo, reinterpret_cast<uintptr_t>(half));
      mergedHi = std::max(mergedHi, reinterpret_cast<uintptr_t>(half));
    }
    VoronoiVertex* upperA = ea->start;
    VoronoiVertex* upperB = eb->start;
    VoronoiEdge* joined = NewEdge();
    joined->SetBisector(hitMerged, holeMerged, vanishingDistance);
    joined->mark = 0;
    joined->start = upperA;
    joined->end = upperB;
    upperA->ReplaceEdge(ea, joined);
    upperB->ReplaceEdge(eb, joined);
    ea->kind = eb->kind = BisectorKind::kNone;
    A->kind = B->kind = VoronoiKind::kRemoved;
  }
  // One pass over the diagram moves every reference from a merged half to its merged site.
  const auto mayBeMerged = [&](const VoronoiSite* s) {
    const auto at = reinterpret_cast<uintptr_t>(s);
    return at >= mergedLo && at <= mergedHi && s->mergedInto;
  };
  const auto follow = [&](VoronoiSite*& s) {
    while (s && mayBeMerged(s)) s = s->mergedInto;
  };
  for (VoronoiEdge& e : edges) {
    if (e.kind == BisectorKind::kNone) continue;
    follow(e.left);
    follow(e.right);
  }
  // A vertex's parameter on a merged site is measured along the whole site.
  const auto followWithParam = [&](VoronoiVertex& v, VoronoiSite*& s, double& param) {
    if (!s || !mayBeMerged(s)) return;
    follow(s);
    param = std::clamp(s->ParamOf(v.pos), 0.0, 1.0);
  };
  for (VoronoiVertex& v : vertices) {
    if (v.kind == VoronoiKind::kRemoved) continue;
    followWithParam(v, v.siteA, v.paramA);
    followWithParam(v, v.siteB, v.paramB);
    followWithParam(v, v.siteC, v.paramC);
    followWithParam(v, v.siteD, v.paramD);
  }
  for (VoronoiPolygon& polygon : polygons)
    for (BoundaryNode& n : polygon.nodes) {
      if (n.kind == VoronoiKind::kRemoved) continue;
      follow(n.siteA), follow(n.siteB);
    }
}

namespace {

// The edges of a vertex's slots 0, 1 and 3: their start and mark.
void WarmVertexEdges(const VoronoiVertex& v) {
  if (v.kind != VoronoiKind::kOrdinary) return;
  for (int slot : {0, 1, 3})
    if (v.edge[slot]) PrefetchLine(&v.edge[slot]->start), PrefetchLine(&v.edge[slot]->mark);
}

}  // namespace

bool VoronoiDiagram::OrientEdges() {
  for (VoronoiEdge& e : edges) {
    if (e.kind == BisectorKind::kNone) continue;
    if (e.kind == BisectorKind::kMidLine || e.kind == BisectorKind::kConic || e.kind == BisectorKind::kCircle) {
      VoronoiVertex record;
      if (EdgeBottleneck(record, e, smallBisectorSplit)) {
        bottlenecks.push_back(record);
        e.mark = 1;
        continue;
      }
    }
    e.mark = 0;
    // The radii first: an end's kind lies on another line of it, read only for the few edges that climb.
    if (e.end->radius > e.start->radius && e.end->kind != VoronoiKind::kCorner && e.end->kind != VoronoiKind::kJoint)
      e.Reverse();
  }
  for (int pass = 1; pass <= 3; ++pass) {
    int errors = 0, flipped = 0;
    WalkAhead<16, 8, 1>(vertices, kNoWarm, WarmVertexEdges, kNoWarm, [&](VoronoiVertex& v) {
      if (v.kind != VoronoiKind::kOrdinary) return;
      int count = CountLeavingEdges(v);
      if (count >= 2) return;
      ++errors;
      bool any = false;
      for (int slot : {0, 1, 3}) {
        if (count >= 2) break;
        VoronoiEdge* e = v.edge[slot];
        if (e && MayReverse(*e, &v, smallBisectorLength)) {
          e->Reverse();
          any = true;
          ++count;
        }
      }
      if (any) ++flipped;
    });
    if (errors == 0) return true;
    CLogFilePtr(0x8000002).AppendText(u" iError ").AppendInt(errors).AppendText(u"  Flipped ").AppendInt(flipped)
        .AppendText(u" on attempt ").AppendInt(pass);
  }
  return false;
}

void VoronoiDiagram::SplitBottlenecks() {
  VoronoiPolygon& scratch = Scratch();
  for (VoronoiVertex& V : bottlenecks) {
    VoronoiEdge* E = V.edge[0];
    VoronoiSite* L = E->left;
    VoronoiSite* R = E->right;
    VoronoiVertex* upper = E->start;
    VoronoiVertex* lower = E->end;
    BoundaryNode* lStart = L->StartNode();
    BoundaryNode* lEnd = L->EndNode();
    BoundaryNode* rStart = R->StartNode();
    BoundaryNode* rEnd = R->EndNode();
    BoundaryNode* nl = scratch.SplitSite(L, V.pos);
    BoundaryNode* nr = scratch.SplitSite(R, V.pos);
    nl->kind = nr->kind = VoronoiKind::kJoint;
    VoronoiSite* b = nl->siteA;
    VoronoiSite* c = nl->siteB;
    VoronoiSite* dd = nr->siteA;
    VoronoiSite* a = nr->siteB;
    V.siteB = b, V.paramB = 1.0;
    V.siteC = c, V.paramC = 0.0;
    V.siteD = dd, V.paramD = 1.0;
    V.siteA = a, V.paramA = 0.0;
    VoronoiEdge* rayL = NewEdge();
    rayL->SetAtNode(nl);
    rayL->start = &V;
    rayL->mark = 0;
    nl->edge[0] = rayL;
    VoronoiEdge* rayR = NewEdge();
    rayR->SetAtNode(nr);
    rayR->start = &V;
    rayR->mark = 0;
    nr->edge[0] = rayR;
    V.edge[1] = rayL;
    V.edge[3] = rayR;
    VoronoiEdge* up = NewEdge();
    up->SetBisector(b, a, vanishingDistance);
    up->start = upper;
    up->end = &V;
    up->mark = 0;
    upper->ReplaceEdge(E, up);
    VoronoiEdge* down = NewEdge();
    down->SetBisector(dd, c, vanishingDistance);
    down->start = lower;
    down->end = &V;
    down->mark = 0;
    lower->ReplaceEdge(E, down);
    V.edge[0] = up;
    V.edge[2] = down;
    E->kind = BisectorKind::kNone;
    V.kind = VoronoiKind::kBottleneck;
    // The halves' faces: every edge from the old ends up to the new pieces.
    ReassignFaceEdges(lStart, up, b, 0);
    ReassignFaceEdges(lEnd, down, c, 1);
    ReassignFaceEdges(rStart, down, dd, 0);
    ReassignFaceEdges(rEnd, up, a, 1);
  }
}

void VoronoiDiagram::FinishVertices() {
  for (VoronoiVertex& v : vertices) {
    if (v.kind != VoronoiKind::kOrdinary) continue;
    VoronoiEdge* s0 = v.edge[0];
    VoronoiEdge* s1 = v.edge[1];
    VoronoiEdge* s3 = v.edge[3];
    if (s1 && s1->end == &v) {
      v.edge[0] = s1, v.edge[1] = s3, v.edge[3] = s0;
    } else if (s3 && s3->end == &v) {
      v.edge[0] = s3, v.edge[1] = s0, v.edge[3] = s1;
    } else if (!s0 || s0->end != &v) {
      v.kind = VoronoiKind::kPeak;
    }
  }
  for (VoronoiEdge& e : edges) {
    if (e.kind != BisectorKind::kConic || !e.start) continue;
    double a, b;
    CVector2d q;
    if (e.left->isArc && e.right->isArc) {
      const CVector2d c1 = e.left->normalOrCentre, c2 = e.right->normalOrCentre;
      a = -(c2.y - c1.y), b = c2.x - c1.x;
      q = c2;
    } else {
      const VoronoiSite* seg = e.left->isArc ? e.right : e.left;
      const VoronoiSite* arc = e.left->isArc ? e.left : e.right;
      a = -seg->normalOrCentre.y, b = seg->normalOrCentre.x;
      q = arc->normalOrCentre;
    }
    e.branch = a * e.start->pos.x + b * e.start->pos.y > a * q.x + b * q.y;
  }
}

void VoronoiDiagram::ClimbSites() {
  const size_t limit = vertices.size() + bottlenecks.size() + 1;
  std::vector<VoronoiVertex*> path;
  // No pass clears the vertices' climb ends first: the attempt made them null, and one a former climb left is
  // still where that climb ends.
  // Ahead of the climb: the site's start node, the upper vertex of the node's edge and that vertex's slot-0 edge.
  const auto warmNode = [](const VoronoiSite& site) {
    if (!site.geometryValid || !site.start) return;
    PrefetchLine(&site.start->edge[0]);
    PrefetchLine(&site.start->kind);
  };
  const auto warmVertex = [](const VoronoiSite& site) {
    if (!site.geometryValid || !site.StartNode() || !site.StartNode()->edge[0]) return;
    const VoronoiVertex* v = site.StartNode()->edge[0]->start;
    if (v) PrefetchLine(&v->edge[0]), PrefetchLine(&v->kind);
  };
  const auto warmEdge = [](const VoronoiSite& site) {
    if (!site.geometryValid || !site.StartNode() || !site.StartNode()->edge[0]) return;
    const VoronoiVertex* v = site.StartNode()->edge[0]->start;
    if (v && v->edge[0]) PrefetchLine(&v->edge[0]->right), PrefetchLine(&v->edge[0]->start);
  };
  const auto climb = [&](VoronoiSite& site) {
    if (!site.geometryValid || !site.StartNode()) return;
    VoronoiEdge* nodeEdge = site.StartNode()->edge[0];
    if (!nodeEdge) return;
    VoronoiVertex* v = nodeEdge->start;
    if (v && v->kind == VoronoiKind::kBottleneck) {
      VoronoiEdge* next = v->edge[3] == nodeEdge ? v->edge[0] : v->edge[2];
      if (next) v = next->start;
    }
    size_t guard = 0;
    while (v && v->kind != VoronoiKind::kPeak && v->edge[0] && v->edge[0]->right == &site && v->edge[0]->start &&
           ++guard <= limit)
      v = v->edge[0]->start;
    site.topVertex = v;
    // Every vertex passed learns where the climb ends, so that stretches shared by many sites are walked once.
    path.clear();
    guard = 0;
    while (v && v->kind == VoronoiKind::kOrdinary && v->edge[0] && v->edge[0]->start && ++guard <= limit) {
      if (v->climbEnd) {
        v = v->climbEnd;
        break;
      }
      path.push_back(v);
      v = v->edge[0]->start;
    }
    for (VoronoiVertex* passed : path) passed->climbEnd = v;
    site.topJunction = v;
  };
  for (VoronoiPolygon& polygon : polygons)
    WalkAhead<24, 12, 6>(polygon.sites, warmNode, warmVertex, warmEdge, climb);
}
