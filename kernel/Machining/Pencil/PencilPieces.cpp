/*
 * Weeds out and cuts up chains of pencil links. MakePieces first drops a chain not worth keeping,
 * then optionally breaks it where neighbouring links step too far apart, and cuts each run where
 * the higher side changes. AssignPiece copies one range and turns it so that b becomes the higher
 * side, and IsDiscardable judges the result again. The cuts are iterators into the source list,
 * which itself gains links while pieces are made, so insertion has to leave those iterators valid.
 */
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/Pencil/PencilChain.h"
#include "Machining/Pencil/PencilNetModel.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

using LinkRef = CPencilLinkList::iterator;

// The single-precision 0.9, widened.
constexpr double kConvexShare = static_cast<double>(0.9f);

float ContactZ(const CPencilPoint& p, const CCutterShape& cutter) {
  return p.z + static_cast<float>(p.contact.Offset(cutter).z);
}

// Positive when side a touches higher than side b. Contact heights are compared, not tip heights,
// so two points with equal z still give a step if their contacts sit at different heights on the
// cutter.
double HeightStep(const CPencilChainLink& link, const CCutterShape& cutter) {
  return static_cast<double>(ContactZ(*link.a, cutter)) - ContactZ(*link.b, cutter);
}

void SwapSides(CPencilChainLink& link) { std::swap(link.a, link.b); }

void ReverseEnds(CPencilChain& piece) {
  std::swap(piece.startKey, piece.endKey);
  std::swap(piece.startKind, piece.endKind);
  std::swap(piece.startPoint, piece.endPoint);
}

// A piece of the range [start, end) of the source, oriented by its higher side. State 1: a piece follows,
// which starts at `end`; it leaves 2 (joined by an overlapping link) or 3 (a vertical piece must follow).
// State 4 builds that vertical piece.
void AssignPiece(CPencilChain& piece, CPencilChain& source, LinkRef start, LinkRef end, bool rising, bool isFirst,
                 bool isLast, int& state, double maxVerticalStep, const CCutterShape& cutter) {
  piece.startKey = isFirst ? source.startKey : -1;
  piece.endKey = isLast ? source.endKey : -1;
  piece.startKind = isFirst ? source.startKind : 2;
  piece.endKind = isLast ? source.endKind : 2;
  piece.startPoint = isFirst ? source.startPoint : nullptr;
  piece.endPoint = isLast ? source.endPoint : nullptr;
  piece.links.assign(start, end);
  const double a = maxVerticalStep;
  // In states 1 and 4 `end` is the first link of the next piece, so it can be dereferenced. With a
  // = 0.1 and a rising piece, a step of -0.05 there is mild enough to be shared as an overlap,
  // while -0.3 calls for a vertical piece.
  if (state == 1) {
    const double dz = HeightStep(*end, cutter);
    if ((rising && dz > -a) || (!rising && dz < a)) {
      piece.links.push_back(*end);
      state = 2;
    } else if (std::fabs(dz) >= a && !piece.links.empty()) {
      // Copied before the piece is turned, so it keeps the source's orientation. It sits just
      // before `end`, where MakePieces picks it up as std::prev(end), and stays outside the next
      // piece's range.
      source.links.insert(end, piece.links.back());
      state = 3;
    } else {
      state = 2;
    }
  }
  if (state == 4) {
    piece.links.push_back(*end);
    SwapSides(rising ? piece.links.front() : piece.links.back());
    return;
  }
  // A rising piece has a on top, so the sides of its links are swapped and its direction kept. A
  // falling piece already has b on top and is reversed instead, its ends included. Either way the
  // higher side lands on the same hand of the direction of travel.
  if (rising) {
    for (CPencilChainLink& link : piece.links) {
      SwapSides(link);
      link.swapped = !link.swapped;
    }
  } else {
    piece.links.reverse();
    ReverseEnds(piece);
  }
}

}  // namespace

bool CPencilChain::IsDiscardable(double maxVerticalStep, const CCutterShape& cutter, double normalChordLimit,
                                 double minLength, bool rightSide, bool flatCutter) const {
  if (links.empty()) return true;
  int count = 0;
  double total = 0.0, convex = 0.0;
  const CPencilChainLink* previous = nullptr;
  for (const CPencilChainLink& link : links) {
    const CVector3f na = link.a->contact.Normal(cutter), nb = link.b->contact.Normal(cutter);
    const double cx = na.x - nb.x, cy = na.y - nb.y, cz = na.z - nb.z;
    if (cx * cx + cy * cy + cz * cz > normalChordLimit * normalChordLimit) ++count;
    const CPencilChainLink* before = previous;
    previous = &link;
    if (!before) continue;
    const double sx = static_cast<double>(link.a->x) - before->b->x, sy = static_cast<double>(link.a->y) - before->b->y;
    const double len = std::sqrt(sx * sx + sy * sy);
    if (len == 0.0) continue;
    total += len;
    const CVector3f pa = before->a->contact.Normal(cutter), pb = before->b->contact.Normal(cutter);
    const double d1x = pa.x - pb.x, d1y = pa.y - pb.y, d2x = cx, d2y = cy;
    // For a flat cutter, a stretch without any horizontal normal difference, or with a large
    // height step across it, is not tested for convexity. Its length still counts in total.
    if (flatCutter && ((d1x == 0.0 && d1y == 0.0 && d2x == 0.0 && d2y == 0.0) ||
                       std::fabs(static_cast<double>(link.b->z) - before->a->z) > maxVerticalStep)) {
      if (std::fabs(static_cast<double>(link.a->z) - before->b->z) > maxVerticalStep) ++count;
      continue;
    }
    // The travel direction turned a quarter towards the chosen hand: travel (1, 0) gives (0, -1)
    // for the right and (0, 1) for the left.
    const double mx = rightSide ? sy : -sy, my = rightSide ? -sx : sx;
    if (mx * d1x + my * d1y <= 0.0 && mx * d2x + my * d2y <= 0.0) convex += len;
  }
  if (count <= 2) return true;
  // A minLength of -1 switches the length test off.
  if (minLength != -1.0 && total <= minLength) return true;
  if (convex > kConvexShare * total) {
    CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag)
        .AppendText(u"Discarding convex pencil piece of length ")
        .AppendDouble(total)
        .AppendText(u", convex part length ")
        .AppendDouble(convex);
    return true;
  }
  return false;
}

void CPencilChain::MakePieces(CPencilChainList& pieces, double a, double b, double minPieceLength, bool flatCutter,
                              bool splitAtSteps, const CStepCriteria& criteria, const CCutterShape& cutter) {
  // Also guards the std::prev(links.end()) below, which needs a non-empty list.
  if (IsDiscardable(a, cutter, b, -1.0, false, flatCutter)) return;
  std::vector<std::pair<LinkRef, LinkRef>> runs;
  if (!splitAtSteps) {
    runs.emplace_back(links.begin(), links.end());
  } else {
    const auto exceeded = [&](LinkRef l) { return PencilLinkStepExceeded(criteria, cutter, *l, *std::next(l), false); };
    const LinkRef last = std::prev(links.end());
    LinkRef cursor = links.begin();
    // A run holds at least two links. With six links and only the step from the third to the
    // fourth exceeded, the runs are links 1-3 and 4-6. A link cut off on both sides falls into no
    // run.
    for (;;) {
      while (cursor != last && exceeded(cursor)) ++cursor;
      if (cursor == last) break;
      LinkRef e = std::next(cursor);
      while (e != last && !exceeded(e)) ++e;
      runs.emplace_back(cursor, std::next(e));
      cursor = std::next(e);
      if (cursor == links.end()) break;
    }
  }
  for (size_t r = 0; r < runs.size(); ++r) {
    const auto [runStart, runEnd] = runs[r];
    std::vector<LinkRef> changes;
    bool rising = false;
    double maxDz = 0.0;
    for (LinkRef l = runStart; l != runEnd; ++l) {
      const double dz = HeightStep(*l, cutter);
      if (std::fabs(dz) > std::fabs(maxDz)) maxDz = dz;
      if (dz > a && (changes.empty() || !rising)) {
        changes.push_back(l);
        rising = true;
      }
      if (dz < -a && (changes.empty() || rising)) {
        changes.push_back(l);
        rising = false;
      }
    }
    // Each change moves back to where the climb against the new direction is least.
    for (size_t k = changes.size() - (changes.empty() ? 0 : 1); k >= 1 && changes.size() >= 2; --k) {
      // Example with a = 0.1 and steps 0.3, 0.05, -0.02, -0.04, -0.3: the fall is first noticed at
      // the fifth link, but cutting at the third costs 0, so the change moves there. On a tie the
      // earliest link wins.
      LinkRef best = changes[k];
      double bestCost = 0.0;
      bool found = false;
      for (LinkRef c = changes[k - 1]; c != changes[k]; ++c) {
        double cost = 0.0;
        bool from = false;
        for (LinkRef l = changes[k - 1]; l != changes[k]; ++l) {
          if (l == c) from = true;
          const double sgn = (from ? rising : !rising) ? 1.0 : -1.0;
          cost = std::max(cost, std::max(0.0, -sgn * HeightStep(*l, cutter)));
        }
        if (!found || cost < bestCost) {
          best = c;
          bestCost = cost;
          found = true;
        }
      }
      if (found && bestCost < a) changes[k] = best;
      // Starts as the direction after the last change and flips once per change, so it ends as the
      // direction of the first piece.
      rising = !rising;
    }
    if (changes.empty()) {
      changes.push_back(runStart);
      rising = maxDz >= 0.0;
    } else {
      changes[0] = runStart;
    }
    for (size_t j = 0; j < changes.size(); ++j) {
      const LinkRef start = changes[j];
      const LinkRef end = j + 1 < changes.size() ? changes[j + 1] : runEnd;
      int state = j + 1 < changes.size() ? 1 : 0;
      const bool isFirst = r == 0 && j == 0 && start == links.begin();
      const bool isLast = end == links.end();
      CPencilChain& piece = pieces.emplace_back();
      AssignPiece(piece, *this, start, end, rising, isFirst, isLast, state, a, cutter);
      // Turning a piece puts a on the other hand of travel, hence rightSide is true here and false
      // for the whole chain above.
      if (piece.IsDiscardable(a, cutter, b, minPieceLength, true, flatCutter)) pieces.pop_back();
      // The vertical piece is added even when the piece before it was just dropped, and it is not
      // tested itself.
      if (state == 3) {
        CPencilChain& vertical = pieces.emplace_back();
        int verticalState = 4;
        AssignPiece(vertical, *this, std::prev(end), end, rising, false, false, verticalState, a, cutter);
        CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag)
            .AppendText(u"Inserting vertical climb-changing pioece at ")
            .AppendFloat(end->a->x)
            .AppendText(u", ")
            .AppendFloat(end->a->y);
      }
      rising = !rising;
    }
  }
}
