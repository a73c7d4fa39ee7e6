#include "Machining/Linking/LinkCorridor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "Geometry/Curves/Arc2d.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/AreaClearEvaluator.h"
#include "Runtime/NumericHelpers.h"

namespace {

const CAreaClearCorner kNoVertexRecord{};  // radius -1, every other field zero

double LengthF(const CVector2f& a, const CVector2f& b) {
  const double x = double(a.x) - b.x, y = double(a.y) - b.y;
  return std::sqrt(x * x + y * y);
}

CCorridorPiece LinePiece(const CVector2d& a, const CVector2d& b, const CVector2f& xyA, const CVector2f& xyB,
                         const CProfileVertexRef& refA, const CProfileVertexRef& refB) {
  CCorridorPiece p;
  if (a.x < b.x) {
    p.low = a, p.high = b, p.lowXY = xyA, p.highXY = xyB, p.lowRef = refA, p.highRef = refB, p.forward = true;
  } else {
    p.low = b, p.high = a, p.lowXY = xyB, p.highXY = xyA, p.lowRef = refB, p.highRef = refA, p.forward = false;
  }
  return p;
}

CCorridorPiece ArcPiece(const CVector2d& s, const CVector2d& c, const CVector2d& e, const CVector2f& xyS,
                        const CVector2f& xyC, const CVector2f& xyE, bool clockwise, double rc, double rm,
                        const CProfileVertexRef& ref) {
  CCorridorPiece p;
  p.isArc = true;
  p.centre = c, p.centreXY = xyC, p.radiusCorridor = rc, p.radiusModel = rm;
  p.lowRef = p.highRef = ref;
  if (e.x <= s.x) {
    p.low = e, p.high = s, p.lowXY = xyE, p.highXY = xyS, p.forward = false, p.clockwise = !clockwise;
  } else {
    p.low = s, p.high = e, p.lowXY = xyS, p.highXY = xyE, p.forward = true, p.clockwise = clockwise;
  }
  return p;
}

// (u, v) pairs are kept in CVector2d as (x = u, y = v).
inline double U(const CVector2d& p) { return p.x; }
inline double V(const CVector2d& p) { return p.y; }

void TidyChain(CCorridorChain& chain) {
  if (chain.size() < 2) return;
  auto cur = std::prev(chain.end());
  while (cur != chain.begin()) {
    auto prev = std::prev(cur);
    if (U(prev->low) == U(cur->high)) {
      prev->high = cur->high, prev->highXY = cur->highXY, prev->highRef = cur->highRef;
      prev->isArc = false;
      chain.erase(cur);
    } else if (U(cur->low) == U(cur->high) && V(cur->low) == V(cur->high)) {
      prev->high = cur->high, prev->highXY = cur->highXY, prev->highRef = cur->highRef;
      chain.erase(cur);
    } else if (prev == chain.begin() && U(prev->low) == U(prev->high) && V(prev->low) == V(prev->high)) {
      cur->low = prev->low, cur->lowXY = prev->lowXY, cur->lowRef = prev->lowRef;
      chain.erase(prev);
      return;
    }
    cur = prev;
  }
}

double ChainLowU(const CCorridorChain& c) { return U(c.front().low); }

// Where a piece that ends across the link (below it for a ceiling, above for a floor) crosses v = 0, not before
// h: a piece that already starts across is crossed where it starts.
double CrossingU(const CCorridorPiece& p, double h, bool ceiling) {
  const bool startsAcross = ceiling ? V(p.low) < 0.0 : V(p.low) > 0.0;
  if (startsAcross) return std::max(h, U(p.low));
  return std::clamp(p.UAt(0.0), std::max(h, U(p.low)), U(p.high));
}
double ChainHighU(const CCorridorChain& c) { return U(c.back().high); }

}  // namespace

const CAreaClearCorner& VertexRecordOf(const EvaTessToolpathAreaClear& area, const CProfileVertexRef& ref) {
  if (ref.profile < 0 || ref.vertex < 0) return kNoVertexRecord;
  const auto profile = static_cast<std::size_t>(ref.profile);
  if (profile >= area.cornerLists.size()) return kNoVertexRecord;
  const auto& list = area.cornerLists[profile];
  if (static_cast<std::size_t>(ref.vertex) >= list.size()) return kNoVertexRecord;
  return list[static_cast<std::size_t>(ref.vertex)];
}

bool UsableVertexRecord(const CAreaClearCorner& record) { return record.clearance != -1.0; }

double CCorridorPiece::VAt(double u) const {
  if (u == U(low)) return V(low);
  if (u == U(high)) return V(high);
  if (U(low) < U(high)) {
    if (isArc) {
      const double s = clockwise ? 1.0 : -1.0;
      const double d = U(centre) - u;
      return V(centre) + s * SafeSqrt(radiusCorridor * radiusCorridor - d * d);
    }
    if (V(low) == V(high)) return V(low);
    const double t = (u - U(low)) / (U(high) - U(low));
    return V(low) * (1.0 - t) + V(high) * t;
  }
  return V(low) == V(high) ? V(low) : (V(low) + V(high)) / 2.0;
}

double CCorridorPiece::UAt(double v) const {
  if (v == V(low)) return U(low);
  if (v == V(high)) return U(high);
  if (V(low) == V(high)) return U(low) == U(high) ? U(low) : (U(low) + U(high)) / 2.0;
  if (!isArc) {
    const double t = (v - V(low)) / (V(high) - V(low));
    return U(low) == U(high) ? U(low) : U(low) * (1.0 - t) + U(high) * t;
  }
  const double d = V(centre) - v;
  const double w = SafeSqrt(radiusCorridor * radiusCorridor - d * d);
  return (V(low) < V(high)) == clockwise ? U(centre) - w : U(centre) + w;
}

void CCorridorPiece::Flip() {
  std::swap(low, high);
  std::swap(lowXY, highXY);
  std::swap(lowRef, highRef);
  forward = !forward;
  if (isArc) clockwise = !clockwise;
}

CCorridorChain::const_iterator PieceAt(const CCorridorChain& chain, double u) {
  for (auto it = chain.begin(); it != chain.end(); ++it)
    if (U(it->high) > u) return it;
  return std::prev(chain.end());
}

double ChainVAt(const CCorridorChain& chain, double u) { return PieceAt(chain, u)->VAt(u); }

CLinkCorridor::CLinkCorridor(const CVector2d& a, const CVector2d& b, double margin_)
    : start(a), end(b), dx(b.x - a.x), dy(b.y - a.y), lengthSquared(dx * dx + dy * dy), margin(margin_) {}

CVector2d CLinkCorridor::UV(const CVector2f& p) const {
  const double px = double(p.x) - start.x, py = double(p.y) - start.y;
  return {(px * dx + py * dy) / lengthSquared, (dx * py - dy * px) / lengthSquared};
}

CVector2d CLinkCorridor::LinkPoint(double t) const {
  if (start == end) return start;
  return start * (1.0 - t) + end * t;
}

void CLinkCorridor::AddPiece(const CCorridorPiece& piece) {
  if (!outlineStarted_) {
    outlineStarted_ = true;
    openOutline_ = static_cast<std::int32_t>(chains.size());
    chains.emplace_back();
  } else if (chains.back().empty() || chains.back().back().forward != piece.forward) {
    chains.emplace_back();
  }
  if (piece.forward) chains.back().push_back(piece);
  else chains.back().push_front(piece);
}

void CLinkCorridor::AddLine(const CVector2f& xyA, const CVector2f& xyB, const CProfileVertexRef& refA,
                            const CProfileVertexRef& refB) {
  AddPiece(LinePiece(UV(xyA), UV(xyB), xyA, xyB, refA, refB));
}

void CLinkCorridor::AddArcPart(const CVector2d& s0, const CVector2d& c, const CVector2d& e, const CVector2f& xyStart0,
                               const CVector2f& xyCentre, const CVector2f& xyEnd, bool clockwise, double rc, double rm,
                               const CProfileVertexRef& ref) {
  CVector2d s = s0;
  CVector2f xyStart = xyStart0;
  if ((U(c) < U(s)) != (U(c) < U(e))) {
    const double sign = (U(c) < U(e)) != clockwise ? -1.0 : 1.0;
    const double L = std::sqrt(lengthSquared);
    const CVector2f q(static_cast<float>(xyCentre.x + sign * (rm / L) * -dy),
                      static_cast<float>(xyCentre.y + sign * (rm / L) * dx));
    const CVector2d qc(U(c), V(UV(q)));
    const bool strictlyBetween = (U(s) < U(c) && U(c) < U(e)) || (U(e) < U(c) && U(c) < U(s));
    if (strictlyBetween && LengthF(q, xyStart) > margin) {
      AddPiece(ArcPiece(s, c, qc, xyStart, xyCentre, q, clockwise, rc, rm, ref));
      s = qc;
      xyStart = q;
    }
  }
  AddPiece(ArcPiece(s, c, e, xyStart, xyCentre, xyEnd, clockwise, rc, rm, ref));
}

void CLinkCorridor::AddArc(bool clockwise, const CVector2f& xyStart, const CVector2f& xyCentre, const CVector2f& xyEnd,
                           const CProfileVertexRef& ref) {
  const double r = LengthF(xyEnd, xyCentre);
  const double L = std::sqrt(lengthSquared);
  const double rc = r / L;
  const CVector2d s = UV(xyStart), c = UV(xyCentre), e = UV(xyEnd);
  if ((V(c) < V(s)) == (V(c) < V(e))) {
    AddArcPart(s, c, e, xyStart, xyCentre, xyEnd, clockwise, rc, r, ref);
    return;
  }
  const double sign = (V(c) < V(s)) != clockwise ? -1.0 : 1.0;
  const CVector2f p(static_cast<float>(xyCentre.x + sign * (r / L) * dx),
                    static_cast<float>(xyCentre.y + sign * (r / L) * dy));
  const CVector2d pc(U(UV(p)), V(c));
  const bool strictlyBetween = (V(s) < V(c) && V(c) < V(e)) || (V(e) < V(c) && V(c) < V(s));
  if (strictlyBetween && LengthF(p, xyStart) > margin) {
    AddArcPart(s, c, pc, xyStart, xyCentre, p, clockwise, rc, r, ref);
    AddArcPart(pc, c, e, p, xyCentre, xyEnd, clockwise, rc, r, ref);
  } else {
    AddArcPart(s, c, e, xyStart, xyCentre, xyEnd, clockwise, rc, r, ref);
  }
}

void CLinkCorridor::FinishChains() {
  if (!outlineStarted_) return;
  outlineStarted_ = false;
  const std::size_t b = static_cast<std::size_t>(openOutline_);
  // The outline's last run joins its first when both run the same way.
  if (chains.size() - b >= 2 && chains[b].back().forward == chains.back().back().forward) {
    CCorridorChain& first = chains[b];
    CCorridorChain& last = chains.back();
    if (first.back().forward) first.splice(first.begin(), last);
    else first.splice(first.end(), last);
    chains.pop_back();
  }
  for (;;) {
    const std::size_t n = chains.size() - b;
    std::size_t z = b;
    while (z < chains.size() && ChainLowU(chains[z]) != ChainHighU(chains[z])) ++z;
    if (z == chains.size() || n < 2) break;
    const std::size_t p = z == b ? chains.size() - 1 : z - 1;
    const std::size_t q = z + 1 == chains.size() ? b : z + 1;
    CCorridorChain& own = chains[z];
    own.reverse();
    for (CCorridorPiece& piece : own) piece.Flip();
    if (!own.back().forward) {
      own.splice(own.begin(), chains[q]);
      if (p != q) own.splice(own.end(), chains[p]);
    } else {
      own.splice(own.begin(), chains[p]);
      if (p != q) own.splice(own.end(), chains[q]);
    }
    const std::size_t hi = std::max(p, q), lo = std::min(p, q);
    chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(hi));
    if (lo != hi) chains.erase(chains.begin() + static_cast<std::ptrdiff_t>(lo));
  }
  for (std::size_t i = b; i < chains.size(); ++i) TidyChain(chains[i]);
  outlineStarts.push_back(openOutline_);
}

int CLinkCorridor::PreviousOnOutline(int i) const {
  int first = 0, next = static_cast<int>(chains.size());
  for (std::size_t k = 0; k < outlineStarts.size(); ++k) {
    if (outlineStarts[k] <= i) {
      first = outlineStarts[k];
      next = k + 1 < outlineStarts.size() ? outlineStarts[k + 1] : static_cast<int>(chains.size());
    }
  }
  return i == first ? next - 1 : i - 1;
}

CCorridorJunction::CCorridorJunction(const std::vector<CCorridorChain>& chains, int i, int p) {
  const CCorridorChain& cp = chains[static_cast<std::size_t>(p)];
  const CCorridorChain& ci = chains[static_cast<std::size_t>(i)];
  lower = p, upper = i;
  leftEnd = !cp.back().forward;
  double w;
  if (leftEnd) {
    u = U(cp.front().low), v = V(cp.front().low);
    w = std::min(U(ci.back().high), U(cp.back().high));
  } else {
    u = U(cp.back().high), v = V(cp.back().high);
    w = std::max(U(cp.front().low), U(ci.front().low));
  }
  const double m = w == u ? u : (u + w) / 2.0;
  bool iBelow;
  const CCorridorPiece& fp = cp.front();
  const CCorridorPiece& fi = ci.front();
  if (fp.isArc && fi.isArc && fp.lowXY == fi.lowXY && fp.clockwise != fi.clockwise && fp.centreXY == fi.centreXY &&
      fp.radiusCorridor == fi.radiusCorridor) {
    iBelow = V(fi.high) < V(fp.low);
  } else {
    iBelow = ChainVAt(ci, m) < ChainVAt(cp, m);
  }
  if (iBelow) {
    lower = i, upper = p, between = leftEnd;
  } else {
    between = !leftEnd;
  }
  if (!between) return;
  std::vector<std::pair<double, int>> pairs;
  for (int k = 0; k < static_cast<int>(chains.size()); ++k) {
    if (k == lower || k == upper) continue;
    const CCorridorChain& c = chains[static_cast<std::size_t>(k)];
    if (ChainLowU(c) <= u && u <= ChainHighU(c)) pairs.emplace_back(ChainVAt(c, u), k);
  }
  std::sort(pairs.begin(), pairs.end());
  for (std::size_t k = 1; k < pairs.size(); k += 2) {
    if (!chains[static_cast<std::size_t>(pairs[k].second)].back().forward && k + 1 < pairs.size() &&
        pairs[k + 1].first == pairs[k].first)
      std::swap(pairs[k], pairs[k + 1]);
    if (pairs[k - 1].first <= v && v <= pairs[k].first) {
      enclosingLower = pairs[k - 1].second;
      enclosingUpper = pairs[k].second;
      return;
    }
  }
  lower = -1;
}

std::vector<CChainPair> CCorridorJunction::Opens() const {
  if (leftEnd && !between) return {{lower, upper}};
  if (leftEnd) return {{enclosingLower, lower}, {upper, enclosingUpper}};
  if (between) return {{enclosingLower, enclosingUpper}};
  return {};
}

bool CCorridorJunction::ClosesChannel(const CChainPair& pair) const {
  if (!leftEnd && !between) return pair == CChainPair(lower, upper);
  if (!leftEnd) return pair == CChainPair(enclosingLower, lower) || pair == CChainPair(upper, enclosingUpper);
  if (between) return pair == CChainPair(enclosingLower, enclosingUpper);
  return false;
}

bool CLinkCorridor::BuildChannels() {
  // Pieces added after the last finished outline form an outline of their own.
  if (outlineStarted_) FinishChains();
  for (int i = 0; i < static_cast<int>(chains.size()); ++i) {
    junctions.emplace_back(chains, i, PreviousOnOutline(i));
    if (junctions.back().lower == -1) return false;
  }
  std::stable_sort(junctions.begin(), junctions.end(),
                   [](const CCorridorJunction& a, const CCorridorJunction& b) { return a.u < b.u; });
  for (int k = 0; k < static_cast<int>(junctions.size()); ++k) {
    for (const CChainPair& pair : junctions[static_cast<std::size_t>(k)].Opens()) {
      int j = 0;
      while (j < static_cast<int>(junctions.size()) && !junctions[static_cast<std::size_t>(j)].ClosesChannel(pair)) ++j;
      if (j == static_cast<int>(junctions.size())) return false;
      channels.push_back({pair.first, pair.second, k, j});
    }
  }
  return true;
}

double ChainDistanceInRange(double u0, double u1, const CCorridorChain& chain, double& vFrom, double& vTo,
                            const CVector2d& point) {
  double best = -1.0;
  for (const CCorridorPiece& piece : chain) {
    if (!(U(piece.low) <= u1 && u0 <= U(piece.high))) continue;
    CVector2d S = piece.low, E = piece.high;
    if (!(u0 < U(piece.low))) {
      vFrom = piece.VAt(u0);
      S = {u0, vFrom};
    }
    if (!(U(piece.high) < u1)) {
      vTo = piece.VAt(u1);
      E = {u1, vTo};
    }
    double d;
    if (!piece.isArc) {
      d = CSegment2d(S, E).Closest(point).distanceSquared;
    } else if (!(S == E)) {
      CArc2d arc(piece.centre, piece.radiusCorridor, piece.clockwise);
      arc.start = S;
      arc.end = E;
      arc.Update();
      d = arc.Closest(point).distanceSquared;
    } else {
      const CVector2d q = S - point;
      d = q.Dot(q);
    }
    if (best == -1.0 || d < best) best = d;
  }
  return best;
}

bool CLinkCorridor::ChannelContains(int fromJunction, int lower, int upper, int toJunction,
                                    const CVector2d& point) const {
  const double u0 = junctions[static_cast<std::size_t>(fromJunction)].u;
  const double u1 = junctions[static_cast<std::size_t>(toJunction)].u;
  if (U(point) < u0 || U(point) > u1) return false;
  const double floor = ChainVAt(chains[static_cast<std::size_t>(lower)], U(point));
  const double ceiling = ChainVAt(chains[static_cast<std::size_t>(upper)], U(point));
  return floor <= V(point) && V(point) <= ceiling;
}

double CLinkCorridor::ChannelDistance(int fromJunction, int lower, int upper, int toJunction,
                                      const CVector2d& point) const {
  constexpr double kFar = std::numeric_limits<double>::infinity();
  const double unset = std::numeric_limits<double>::quiet_NaN();
  const double u0 = junctions[static_cast<std::size_t>(fromJunction)].u;
  const double u1 = junctions[static_cast<std::size_t>(toJunction)].u;
  double f0 = unset, f1 = unset, c0 = unset, c1 = unset;
  double dFloor = ChainDistanceInRange(u0, u1, chains[static_cast<std::size_t>(lower)], f0, f1, point);
  double dCeiling = ChainDistanceInRange(u0, u1, chains[static_cast<std::size_t>(upper)], c0, c1, point);
  // A chain with no piece over the channel's range is infinitely far, and the caps it would close are unset.
  if (dFloor == -1.0) dFloor = kFar;
  if (dCeiling == -1.0) dCeiling = kFar;
  double best = std::min(dFloor, dCeiling);
  auto cap = [&](double u, double va, double vb) {
    if (std::isnan(va) || std::isnan(vb)) return;
    const CVector2d S(u, va), E(u, vb);
    const CVector2d d = E - S;
    const double l2 = d.Dot(d);
    const double t = l2 == 0.0 ? 0.0 : (point - S).Dot(d) / l2;
    const CVector2d q = t >= 1.0 ? E : (t > 0.0 ? S + d * t : S);
    const CVector2d r = q - point;
    best = std::min(best, r.Dot(r));
  };
  cap(u0, f0, c0);
  cap(u1, f1, c1);
  return best;
}

CChainPair CLinkCorridor::LocateChannel(const CVector2d& point) const {
  double best = -1.0;
  CChainPair result(0, 0);
  for (const CCorridorChannel& c : channels) {
    const double d = ChannelContains(c.fromJunction, c.lower, c.upper, c.toJunction, point)
                         ? 0.0
                         : ChannelDistance(c.fromJunction, c.lower, c.upper, c.toJunction, point);
    if (best == -1.0 || d < best) {
      best = d;
      result = {c.lower, c.upper};
    }
  }
  return result;
}

bool CLinkCorridor::FindRoute() {
  if (!BuildChannels()) return false;
  const CChainPair startPair = LocateChannel({0.0, 0.0});
  const CChainPair endPair = LocateChannel({1.0, 0.0});
  int first = -1;
  for (int j = static_cast<int>(junctions.size()) - 1; j >= 0 && first == -1; --j)
    for (const CChainPair& pair : junctions[static_cast<std::size_t>(j)].Opens())
      if (pair == startPair) first = j;
  route.push_back({first, startPair.first, startPair.second});
  // Channels that share a chain pair can lead the walk back to junctions it has passed: a state met again
  // ends the search instead of repeating it for ever.
  std::set<std::tuple<int, int, int>> visited{{first, startPair.first, startPair.second}};
  const double L = std::sqrt(lengthSquared);
  auto isSplit = [&](int j) {
    if (j < 0) return false;
    const CCorridorJunction& J = junctions[static_cast<std::size_t>(j)];
    return J.leftEnd && J.between;
  };
  for (;;) {
    const CCorridorRouteStep current = route.back();
    int i = 0;
    while (i < static_cast<int>(junctions.size()) && !junctions[static_cast<std::size_t>(i)].ClosesChannel(current.Pair()))
      ++i;
    if (current.Pair() == endPair) return true;
    bool upperChosen = false;
    if (i == static_cast<int>(junctions.size()) || (!junctions[static_cast<std::size_t>(i)].leftEnd &&
                                                    !junctions[static_cast<std::size_t>(i)].between)) {
      for (;;) {
        const CCorridorRouteStep& last = route.back();
        if (isSplit(last.junction)) {
          const CCorridorJunction& J = junctions[static_cast<std::size_t>(last.junction)];
          if (last.Pair() != CChainPair(J.upper, J.enclosingUpper)) break;
        }
        route.pop_back();
        if (route.empty()) return false;
      }
      upperChosen = true;
    } else {
      route.push_back({i, 0, 0});
    }
    CCorridorRouteStep& step = route.back();
    const CCorridorJunction& J = junctions[static_cast<std::size_t>(step.junction)];
    if (J.leftEnd && J.between) {
      if (route.size() == 1 && L * J.u < -margin) return false;
      if (upperChosen) step.lower = J.upper, step.upper = J.enclosingUpper;
      else step.lower = J.enclosingLower, step.upper = J.lower;
    } else {
      step.lower = J.enclosingLower, step.upper = J.enclosingUpper;
    }
    if (!visited.insert({step.junction, step.lower, step.upper}).second) return false;
  }
}

void CLinkCorridor::CollectContacts(std::vector<CCorridorContact>& out, const EvaTessToolpathAreaClear& area) const {
  const std::size_t n = route.size();
  for (std::size_t s = 0; s < n; ++s) {
    const double uFrom = s == 0 ? 0.0 : junctions[static_cast<std::size_t>(route[s].junction)].u;
    const double uTo = s + 1 == n ? 1.0 : junctions[static_cast<std::size_t>(route[s + 1].junction)].u;
    for (const bool onCeiling : {false, true}) {
      const CCorridorChain& chain = chains[static_cast<std::size_t>(onCeiling ? route[s].upper : route[s].lower)];
      auto emit = [&](double u, const CVector2f& point, double distance, const CAreaClearCorner& record) {
        CCorridorContact c;
        c.u = u, c.point = point, c.distance = distance, c.onCeiling = onCeiling;
        c.first = {record.forwardX, record.forwardY};
        c.second = {record.backwardX, record.backwardY};
        c.span = record.diamond;
        out.push_back(c);
      };
      // The outline's turning points at the chain's ends, where the chain starts or ends within the step,
      // are vertices the detour has to round as well.
      const CCorridorPiece& head = chain.front();
      if (!head.isArc && U(head.low) >= uFrom && U(head.low) <= uTo) {
        const CAreaClearCorner& r = VertexRecordOf(area, head.lowRef);
        if (UsableVertexRecord(r)) emit(U(head.low), head.lowXY, r.clearance, r);
      }
      const CCorridorPiece& tail = chain.back();
      if (!tail.isArc && U(tail.high) >= uFrom && U(tail.high) <= uTo) {
        const CAreaClearCorner& r = VertexRecordOf(area, tail.highRef);
        if (UsableVertexRecord(r)) emit(U(tail.high), tail.highXY, r.clearance, r);
      }
      auto cur = PieceAt(chain, uFrom);
      for (;;) {
        if (cur->isArc && cur->clockwise != onCeiling) {
          const CAreaClearCorner& a = VertexRecordOf(area, cur->lowRef);
          const CAreaClearCorner& b = VertexRecordOf(area, cur->highRef);
          if (UsableVertexRecord(a) && UsableVertexRecord(b)) {
            const CAreaClearCorner& r = a.clearance < b.clearance ? a : b;
            emit(U(cur->centre), cur->centreXY, cur->radiusModel + r.clearance, r);
          }
        }
        if (U(cur->high) >= uTo || std::next(cur) == chain.end()) break;
        const auto next = std::next(cur);
        if (!cur->isArc && !next->isArc) {
          const CAreaClearCorner& r = VertexRecordOf(area, next->lowRef);
          if (UsableVertexRecord(r)) emit(U(next->low), next->lowXY, r.clearance, r);
        }
        cur = next;
      }
    }
  }
  std::stable_sort(out.begin(), out.end(), [](const CCorridorContact& a, const CCorridorContact& b) { return a.u < b.u; });
}

void CLinkCorridor::AppendDetourMoves(CLinkPathNodeList& nodes, double minLength) const {
  bool followingFloor = false, followingCeiling = false;
  const std::size_t n = route.size();
  auto arcNode = [](const CCorridorPiece& p, const CVector2d& entry, const CVector2d& exit) {
    return CLinkPathNode(ToVector2d(p.centreXY), p.radiusModel, p.clockwise, entry, exit);
  };
  for (std::size_t s = 0; s < n; ++s) {
    const double uFrom = s == 0 ? 0.0 : junctions[static_cast<std::size_t>(route[s].junction)].u;
    const double uTo = s + 1 == n ? 1.0 : junctions[static_cast<std::size_t>(route[s + 1].junction)].u;
    const CCorridorChain& floor = chains[static_cast<std::size_t>(route[s].lower)];
    const CCorridorChain& ceiling = chains[static_cast<std::size_t>(route[s].upper)];
    double h = uFrom;
    // Every round moves h on along the chains; the bound only stops a walk over degenerate pieces.
    const std::size_t rounds = 2 * (floor.size() + ceiling.size()) + 4;
    for (std::size_t round = 0; round < rounds; ++round) {
      auto pf = PieceAt(floor, h);
      auto pg = PieceAt(ceiling, h);
      double w = h, d = h;
      if (!followingFloor) {
        for (;;) {
          if (V(pf->high) > 0.0) {
            w = CrossingU(*pf, h, false);
            break;
          }
          if (U(pf->high) >= uTo || std::next(pf) == floor.end()) {
            w = uTo;
            break;
          }
          ++pf;
        }
      }
      if (!followingCeiling) {
        for (;;) {
          if (V(pg->high) < 0.0) {
            d = CrossingU(*pg, h, true);
            break;
          }
          if (U(pg->high) >= uTo || std::next(pg) == ceiling.end()) {
            d = uTo;
            break;
          }
          ++pg;
        }
      }
      const bool wasFloor = followingFloor, wasCeiling = followingCeiling;
      followingFloor = followingCeiling = false;
      const double q = std::min(w, d);
      h = q;
      if (q == uTo) break;
      const CVector2d G = LinkPoint(q);
      if (std::hypot(G.x - end.x, G.y - end.y) < minLength) {
        h = uTo;
        break;
      }
      const bool onCeiling = w >= d;
      const CCorridorChain& chain = onCeiling ? ceiling : floor;
      auto p = onCeiling ? pg : pf;
      const bool departed = !(onCeiling ? wasCeiling : wasFloor);
      if (departed) {
        // A piece that starts across the link (at a turning point of its outline) is reached at its start.
        const bool startsAcross = onCeiling ? V(p->low) < 0.0 : V(p->low) > 0.0;
        if (p->isArc) {
          if (startsAcross) nodes.push_back(PointNode(G));
          nodes.push_back(arcNode(*p, startsAcross ? ToVector2d(p->lowXY) : G, ToVector2d(p->highXY)));
        } else {
          nodes.push_back(PointNode(G));
          if (startsAcross) nodes.push_back(PointNode(ToVector2d(p->lowXY)));
          nodes.push_back(PointNode(ToVector2d(p->highXY)));
        }
      }
      bool firstOfWalk = true;
      for (;; ++p) {
        const bool leaves = onCeiling ? V(p->high) < 0.0 : V(p->high) > 0.0;
        CVector2d exitPoint;
        bool done = false;
        if (!leaves) {
          h = p->UAt(0.0);
          exitPoint = LinkPoint(h);
          done = true;
        } else if (U(p->high) >= uTo || std::next(p) == chain.end()) {
          exitPoint = ToVector2d(p->highXY);
          h = uTo;
          (onCeiling ? followingCeiling : followingFloor) = true;
          done = true;
        } else {
          exitPoint = ToVector2d(p->highXY);
        }
        if (!(firstOfWalk && departed)) {
          if (!p->isArc) {
            nodes.push_back(PointNode(exitPoint));
          } else {
            if (!nodes.empty() && nodes.back().SelectedCircle().radius == 0.0) nodes.pop_back();
            nodes.push_back(arcNode(*p, ToVector2d(p->lowXY), exitPoint));
          }
        }
        firstOfWalk = false;
        if (done) break;
      }
      if (h == uTo) break;
    }
    const bool last = s + 1 == n;
    if (followingFloor && !last && route[s + 1].lower != route[s].lower) {
      nodes.push_back(PointNode(LinkPoint(uTo)));
      followingFloor = false;
    }
    if (followingCeiling && !(last || route[s + 1].upper == route[s].upper)) {
      nodes.push_back(PointNode(LinkPoint(uTo)));
      followingCeiling = false;
    }
  }
}
