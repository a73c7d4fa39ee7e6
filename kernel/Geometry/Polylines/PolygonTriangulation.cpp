#include "Geometry/Polylines/PolygonTriangulation.h"

#include <cmath>

#include "Geometry/Curves/Segment.h"
#include "Geometry/Polylines/TriangleStripEncoder.h"

namespace {

struct RingNode {
  int point = 0;
  RingNode* next = nullptr;
  RingNode* prev = nullptr;
};

double Cross(const CVector2d& a, const CVector2d& b) { return a.x * b.y - a.y * b.x; }
double Length(const CVector2d& v) { return std::sqrt(v.Dot(v)); }

// The clockwise turn from e to v in diamond units, [0, 4).
double ClockwiseTurn(const CVector2d& e, const CVector2d& v) {
  return CVector2d(e.Dot(v), v.x * e.y - v.y * e.x).DiamondAngle();
}

bool PointsOnOppositeSides(const CVector2d& x, const CVector2d& y, const CVector2d& l1, const CVector2d& l2) {
  const CVector2d u = UnitVector2d(l2 - l1);
  const double sx = Cross(u, x - l1), sy = Cross(u, y - l1);
  return (sx < 0 && sy > 0) || (sx > 0 && sy < 0);
}

class CEarClipper {
public:
  CEarClipper(std::vector<std::uint32_t>& output, std::span<const CVector2d> points)
      : encoder_(&output, false), points_(points) {}

  bool Run(const CBoxedVertexList* loops, int loopCount);

private:
  const CVector2d& P(const RingNode* n) const { return points_[static_cast<std::size_t>(n->point)]; }
  RingNode* NewNode(int point) {
    nodes_.push_back(RingNode{point, nullptr, nullptr});
    ++created_;
    return &nodes_.back();
  }
  double Corner(const RingNode* x) const { return ClockwiseTurn(P(x->next) - P(x), P(x->prev) - P(x)); }

  bool DiagonalCrossesEdge(const CVector2d& a, const CVector2d& c, const RingNode* ring) const;
  bool DiagonalCrossesAtVertex(const CVector2d& a, const CVector2d& c, const RingNode* ring) const;
  bool DiagonalCrossesRing(const CVector2d& a, const CVector2d& c, const RingNode* ring) const {
    return DiagonalCrossesEdge(a, c, ring) || DiagonalCrossesAtVertex(a, c, ring);
  }
  bool BridgeHole(RingNode* hole);
  bool ClipEars();
  bool LeftoverIsCollinear() const;

  TriangleStripEncoder encoder_;
  std::span<const CVector2d> points_;
  std::vector<RingNode> nodes_;  // reserved once: ring links are addresses into it
  std::vector<RingNode*> openHoles_;
  RingNode* head_ = nullptr;
  long long created_ = 0;
  long long removed_ = 0;
};

bool CEarClipper::DiagonalCrossesEdge(const CVector2d& a, const CVector2d& c, const RingNode* ring) const {
  const CSegment2d diagonal(a, c);
  const RingNode* p = ring;
  do {
    const CVector2d &e0 = P(p), &e1 = P(p->next);
    if (!(e0 == a || e0 == c || e1 == a || e1 == c)) {
      const CSegment2d edge(e0, e1);
      double t = 0, s = 0;
      if (diagonal.CrossingParameter(edge, t) && t > 0 && t < 1 && edge.CrossingParameter(diagonal, s) && s > 0 &&
          s < 1)
        return true;
    }
    p = p->next;
  } while (p != ring);
  return false;
}

bool CEarClipper::DiagonalCrossesAtVertex(const CVector2d& a, const CVector2d& c, const RingNode* ring) const {
  const CVector2d u = UnitVector2d(c - a);
  const double length = Length(c - a);
  const RingNode* p = ring;
  do {
    const RingNode* q = p->next;
    const RingNode* r = q->next;
    const CVector2d &pp = P(p), &pq = P(q), &pr = P(r);
    auto apart = [&](const CVector2d& x) { return !(x == a) && !(x == c); };
    if (apart(pp) && apart(pq) && apart(pr)) {
      const double along = (pq - a).Dot(u);
      if (along > 0 && length > along && PointsOnOppositeSides(pp, pr, a, c) && PointsOnOppositeSides(a, c, pp, pq) &&
          PointsOnOppositeSides(a, c, pq, pr))
        return true;
    }
    p = q;
  } while (p != ring);
  return false;
}

bool CEarClipper::BridgeHole(RingNode* hole) {
  RingNode* bestV = nullptr;
  RingNode* bestH = nullptr;
  double bestQuality = 0;
  RingNode* v = head_;
  do {
    const double cornerV = Corner(v);
    RingNode* h = hole->next;
    do {
      const double aV = ClockwiseTurn(P(v->next) - P(v), P(h) - P(v));
      const double cornerH = Corner(h);
      const double aH = ClockwiseTurn(P(h->next) - P(h), P(v) - P(h));
      if (0 < aV && aV < cornerV && 0 < aH && aH < cornerH) {
        const double quality = std::fmin(std::fmin(std::fmin(4 - cornerV, aV), std::fmin(cornerV - aV, aH)), cornerH - aH);
        // Only a strictly better bridge can replace the best, so the crossing tests are run for those alone.
        if (bestV == nullptr || quality > bestQuality) {
          bool crosses = false;
          for (RingNode* open : openHoles_)
            if (DiagonalCrossesEdge(P(v), P(h), open)) crosses = true;
          crosses = crosses || DiagonalCrossesEdge(P(v), P(h), head_);
          for (RingNode* open : openHoles_)
            if (!crosses && DiagonalCrossesAtVertex(P(v), P(h), open)) crosses = true;
          crosses = crosses || DiagonalCrossesAtVertex(P(v), P(h), head_);
          if (!crosses) {
            bestV = v;
            bestH = h;
            bestQuality = quality;
            if (bestQuality > 0.3f) goto found;
          }
        }
      }
      h = h->next;
    } while (h != hole->next);
    v = v->next;
  } while (v != head_);
  if (bestV == nullptr) return false;
found:
  RingNode* hCopy = NewNode(bestH->point);
  RingNode* vCopy = NewNode(bestV->point);
  RingNode* vNext = bestV->next;
  RingNode* hPrev = bestH->prev;
  bestV->next = bestH;
  bestH->prev = bestV;
  hPrev->next = hCopy;
  hCopy->prev = hPrev;
  hCopy->next = vCopy;
  vCopy->prev = hCopy;
  vCopy->next = vNext;
  vNext->prev = vCopy;
  return true;
}

bool CEarClipper::ClipEars() {
  RingNode* a = head_;
  bool forward = true, fresh = true, clipped = false;
  RingNode* stop = nullptr;
  for (;;) {
    RingNode* b = a->next;
    RingNode* c = b->next;
    if (c == a) return false;
    const CVector2d &pa = P(a), &pb = P(b), &pc = P(c);
    bool ear = Cross(pb - pa, pc - pa) <= 0;
    const bool spike = pa == pc;
    if (ear && !spike) {
      for (const RingNode* p = c->next; p != a; p = p->next) {
        const CVector2d& x = P(p);
        if (Cross(pb - pa, x - pa) < 0 && Cross(pc - pb, x - pb) < 0 && Cross(pa - pc, x - pc) < 0) {
          ear = false;
          break;
        }
      }
    }
    if (ear) ear = !DiagonalCrossesRing(pa, pc, head_);
    if (ear) {
      if (!spike) {
        encoder_.AddTriangle(static_cast<std::uint32_t>(a->point), static_cast<std::uint32_t>(b->point),
                             static_cast<std::uint32_t>(c->point));
        a->next = c;
        c->prev = a;
        ++removed_;
        if (head_ == b) head_ = c;
      } else {
        // Out and back along one line: both nodes go without a triangle.
        a->next = c->next;
        c->next->prev = a;
        removed_ += 2;
        if (head_ == b || head_ == c) head_ = a->next;
      }
      fresh = true;
      stop = nullptr;
      clipped = true;
      if (!forward) a = a->prev;
      continue;
    }
    if (fresh) {
      forward = !forward;
      stop = a;
      fresh = false;
    }
    a = forward ? a->next : a->prev;
    if (a == stop) return clipped;
  }
}

bool CEarClipper::LeftoverIsCollinear() const {
  auto farthestFrom = [&](const RingNode* from) {
    const RingNode* best = head_;
    double bestDistance = -1;
    const RingNode* p = head_;
    do {
      const double d = Length(P(p) - P(from));
      if (d > bestDistance) {
        bestDistance = d;
        best = p;
      }
      p = p->next;
    } while (p != head_);
    return best;
  };
  const RingNode* n1 = farthestFrom(head_);
  const RingNode* n2 = farthestFrom(n1);
  const double d = Length(P(n2) - P(n1));
  double s = 0;
  const RingNode* p = head_;
  do {
    s += std::fabs(d - Length(P(n1) - P(p)) - Length(P(n2) - P(p)));
    p = p->next;
  } while (p != head_);
  return s < 0.001f;
}

bool CEarClipper::Run(const CBoxedVertexList* loops, int loopCount) {
  std::size_t capacity = 0;
  for (int l = 0; l < loopCount; ++l) capacity += loops[l].words.size() + 1;
  nodes_.reserve(capacity > 2 ? capacity - 2 : 2);
  auto pointOf = [&](CGridVal w) { return GridVal::Index(w); };
  for (int l = 0; l < loopCount; ++l) {
    const auto& words = loops[l].words;
    if (words.empty()) continue;
    const std::size_t n = words.size();
    RingNode* first = NewNode(pointOf(words[0]));
    RingNode* last = first;
    for (std::size_t i = 1; i + 1 < n; ++i) {
      if (points_[static_cast<std::size_t>(pointOf(words[i]))] == points_[static_cast<std::size_t>(pointOf(words[i + 1]))])
        continue;
      RingNode* node = NewNode(pointOf(words[i]));
      last->next = node;
      node->prev = last;
      last = node;
    }
    last->next = first;
    first->prev = last;
    if (l == 0) head_ = first;
    else openHoles_.push_back(first);
  }
  if (head_ == nullptr) return false;

  for (bool bridged = true; bridged && !openHoles_.empty();) {
    bridged = false;
    for (std::size_t i = 0; i < openHoles_.size();) {
      RingNode* hole = openHoles_[i];
      if (BridgeHole(hole)) {
        openHoles_.erase(openHoles_.begin() + static_cast<std::ptrdiff_t>(i));
        bridged = true;
      } else {
        ++i;
      }
    }
  }
  while (ClipEars()) {
  }
  encoder_.Flush();
  // A hole left out would be covered by the outer ring's triangles: that is no success, however flat the rest.
  if (!openHoles_.empty()) return false;
  if (removed_ + 2 == created_) return true;
  return LeftoverIsCollinear();
}

}  // namespace

bool TriangulatePolygonWithHoles(std::vector<std::uint32_t>& output, std::span<const CVector2d> points,
                                 const CBoxedVertexList* loops, int loopCount) {
  if (loops == nullptr || loopCount < 1) return false;
  CEarClipper clipper(output, points);
  return clipper.Run(loops, loopCount);
}
