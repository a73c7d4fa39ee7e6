// The links of the offset field walked into closed chains, the chains grouped into regions (an outer profile
// with its islands) by scan lines along the rows, and each region's chains written as passes.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Geometry/Polylines/RegionDiameter.h"
#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Machining/AreaOffset/RingMoveClearance.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/StopPoll.h"

namespace {

using Pair = std::pair<int32_t, int32_t>;

// Follows next and nextAtStart from end to end until it is back at the starting piece and end,
// stamping each end it stands on with the chain's index. The result combines 2 for ends of kind 4
// and 1 for ends of other kinds, so a mixed chain gives 3.
int32_t WalkScanChain(CScanPiece* p0, bool e0, int32_t index, int32_t& visited) {
  int32_t flags = 0;
  CScanPiece* p = p0;
  bool e = e0;
  do {
    CScanPieceEnd& q = p->End(e);
    // A missing link, or a stamped end met before the start is reached, means the chain does not
    // close; without the throw the walk could follow a null pointer or circle for ever.
    if (q.chainIndex != -1 || !q.next) {
      const CScanPoint& first = p->points.front();
      CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Warning)
          .AppendText(u"  nends ")
          .AppendDouble(first.location.tip.x)
          .AppendText(u", ")
          .AppendDouble(first.location.tip.y);
      ThrowAtSourceLocation(kScanChainSourceFile, kScanChainLine, MessageId::GenericAlgorithmFailure);
    }
    flags |= q.kind == 4 ? 2 : 1;
    q.chainIndex = index;
    p = q.next;
    e = q.nextAtStart;
    ++visited;
  } while (!(p == p0 && e == e0));
  return flags;
}

void CollectChains(std::vector<CScanChain>& chains, int32_t& visited, CScanPieceList& list, int32_t row,
                   CScanCell* cell, int32_t tag) {
  for (CScanPiece& p : list) {
    for (const bool atStart : {true, false}) {
      const CScanPieceEnd& e = p.End(atStart);
      // Ends of kind 0 start no chain, and a stamped end was reached by an earlier walk. The index
      // is the vector's size before push_back, so it equals the chain's position there.
      if (e.kind == 0 || e.chainIndex != -1) continue;
      const int32_t index = static_cast<int32_t>(chains.size());
      const int32_t flags = WalkScanChain(&p, atStart, index, visited);
      chains.push_back({flags, &p, atStart, row, cell, tag, -1});
    }
  }
}

// One stretch of a list along a scan path; pairs, current and inside are shared by the whole scan.
void ScanCrossings(std::vector<Pair>& pairs, int32_t& current, bool& inside, bool areaDetectMode,
                   CScanPieceList::iterator first, CScanPieceList::iterator last, bool forward) {
  // Sees a piece in the direction of travel. Without areaDetectMode the chain where the path
  // enters is paired with the one where it leaves: entering on chain 0 and leaving on chain 1
  // gives {0, 1}. Pieces in between with kind 0 at both ends change nothing.
  const auto visit = [&](const CScanPieceEnd& opening, const CScanPieceEnd& closing) {
    if (!areaDetectMode) {
      if (!inside && opening.kind != 0) {
        current = opening.chainIndex;
        inside = true;
      }
      if (inside && closing.kind != 0) {
        pairs.push_back({current, closing.chainIndex});
        current = -1;
        inside = false;
      }
    } else {
      // Here the pairs span the gaps instead: leaving on chain 2 and entering next on chain 5
      // gives {2, 5}.
      if (!inside && opening.kind != 0) {
        pairs.push_back({current, opening.chainIndex});
        current = -1;
        inside = true;
      }
      // Past the end of the cover lies no location the plan accepted, so a cover edge opens no area: the
      // gaps the cover leaves (holes of the boundaries, land out of reach of a reference tool) stay out.
      if (inside && closing.kind != 0 && closing.kind != 4) {
        current = closing.chainIndex;
        inside = false;
      }
    }
  };
  if (forward) {
    for (auto it = first; it != last; ++it) visit(it->start, it->end);
  } else {
    // Going backwards swaps the ends as well as the order, so the first argument stays the end met
    // first.
    for (auto it = last; it != first;) {
      --it;
      visit(it->end, it->start);
    }
  }
}

}  // namespace

// Must run before chains are collected again, since WalkScanChain takes a leftover stamp for a
// broken chain. The result counts the ends of nonzero kind.
int32_t CAreaOffsetEngine::ClearChainIndices() {
  int32_t crossings = 0;
  const auto clear = [&](CScanPieceList& list) {
    for (CScanPiece& p : list) {
      p.regionLabel = -1;
      for (CScanPieceEnd* e : {&p.start, &p.end})
        if (e->kind != 0) {
          e->chainIndex = -1;
          ++crossings;
        }
    }
  };
  for (CScanCellList& row : rows)
    for (CScanCell& cell : row) {
      clear(cell.topEdge);
      clear(cell.rightEdge);
      for (CSplitLine& l : cell.splitLines) clear(l.pieces);
    }
  return crossings;
}

int32_t CAreaOffsetEngine::CollectScanPieces(std::vector<CScanChain>& chains) {
  ClearChainIndices();
  int32_t visited = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    for (CScanCell& cell : rows[i]) {
      PollStop();
      const int32_t row = static_cast<int32_t>(i);
      CollectChains(chains, visited, cell.topEdge, row, &cell, -1);
      CollectChains(chains, visited, cell.rightEdge, row, &cell, -2);
      for (size_t k = 0; k < cell.splitLines.size(); ++k)
        CollectChains(chains, visited, cell.splitLines[k].pieces, row, &cell, static_cast<int32_t>(k));
    }
  return visited;
}

// For each chain still without a region, a path runs along its row through the top edges, with a
// detour over the list the chain was found in. Chains that follow each other on the path are
// paired, and the pairs are gathered into regions.
void CAreaOffsetEngine::ScanPiecesToProfiles(std::vector<CScanRegion>& regions, std::vector<CScanChain>& chains) {
  if (chains.empty()) return;
  std::vector<Pair> pairs;
  for (size_t c = 0; c < chains.size(); ++c) {
    if (chains[c].regionIndex != -1) continue;
    PollStop();
    pairs.clear();
    int32_t current = -1;
    bool inside = areaDetectMode;
    const CScanChain& chain = chains[c];
    CScanCellList& row = rows[static_cast<size_t>(chain.row)];
    for (CScanCell& cell : row) {
      CScanPieceList& T = cell.topEdge;
      CScanPieceList& Rt = cell.rightEdge;
      const auto scan = [&](CScanPieceList::iterator a, CScanPieceList::iterator b, bool forward) {
        ScanCrossings(pairs, current, inside, areaDetectMode, a, b, forward);
      };
      if (&cell != chain.cell || chain.listTag == -1) {
        scan(T.begin(), T.end(), true);
      } else if (chain.listTag == -2) {
        // From the corner the path goes down the right edge and climbs back, so it is at the
        // corner again before it goes on along the row.
        scan(T.begin(), T.end(), true);
        scan(Rt.begin(), Rt.end(), false);
        scan(Rt.begin(), Rt.end(), true);
      } else {
        CScanPieceList& line = cell.splitLines[static_cast<size_t>(chain.listTag)].pieces;
        const double at = cell.splitLines[static_cast<size_t>(chain.listTag)].coordinate;
        if (chain.listTag < cell.xSplitCount) {
          // The detour leaves the top edge at the first piece starting at or beyond the line: with
          // starts 1, 3, 6 and a line at 4, the pieces at 1 and 3 are scanned, then the line down
          // and up, then the piece at 6.
          auto F = T.begin();
          while (F != T.end() && F->points.front().location.tip.x < at) ++F;
          scan(T.begin(), F, true);
          scan(line.begin(), line.end(), false);
          scan(line.begin(), line.end(), true);
          scan(F, T.end(), true);
        } else {
          // A line of constant y is reached over the right edge: the path goes down to its height,
          // along it and back, then up again.
          auto F = Rt.begin();
          while (F != Rt.end() && F->points.front().location.tip.y < at) ++F;
          scan(T.begin(), T.end(), true);
          scan(F, Rt.end(), false);
          scan(line.begin(), line.end(), false);
          scan(line.begin(), line.end(), true);
          scan(F, Rt.end(), true);
        }
      }
    }
    for (const Pair& pr : pairs) {
      const int32_t a = pr.first, b = pr.second;
      if (a < 0 || b < 0) continue;
      CScanChain& A = chains[static_cast<size_t>(a)];
      CScanChain& B = chains[static_cast<size_t>(b)];
      // Pairs {0, 1} and {2, 1} make the region {0, 1} and then extend it to {0, 1, 2}. A chain
      // paired with itself forms a region alone if it has none. When both chains already have
      // regions, nothing changes.
      if (A.regionIndex == -1) {
        if (b != a && B.regionIndex != -1) {
          // The first chain joins the region the second already has, so that no chain is listed twice.
          A.regionIndex = B.regionIndex;
          regions[static_cast<size_t>(B.regionIndex)].push_back(a);
          continue;
        }
        A.regionIndex = static_cast<int32_t>(regions.size());
        regions.push_back({a});
        if (b != a) {
          B.regionIndex = A.regionIndex;
          regions.back().push_back(b);
        }
      } else if (B.regionIndex == -1) {
        B.regionIndex = A.regionIndex;
        regions[static_cast<size_t>(A.regionIndex)].push_back(b);
      }
    }
  }
}

// Writes each chain of the region as a closed polyline over the shared points array and, given a
// builder and a plan, as a profile. Returns -1 if every move touches an end of kind 4, -0.5 if a
// builder was given but no profile was written, else the diameter of the region's first chain.
double CAreaOffsetEngine::MakePassesFromProfiles(ToolpathBuilder* builder, const CStepCriteria* criteria,
                                                 WorkMsArray& points, std::vector<WorkGridC>& polylines,
                                                 const CScanRegion& region, const std::vector<CScanChain>& chains) {
  double result = -1.0;
  bool anyFree = false, anyWritten = false;
  const double thickness = plan ? plan->ToolThicknessZ() : 0.0;
  for (size_t d = 0; d < region.size(); ++d) {
    const CScanChain& R = chains[static_cast<size_t>(region[d])];
    // The leading 0 only holds the place of the last word, copied in after the loop: points 0 to 3
    // give 3, 0, 1, 2, 3.
    std::vector<CGridVal> words{0};
    std::vector<CCutterLocation> profile;
    CScanPiece* p = R.firstPiece;
    bool e = R.atStart;
    bool prevKind4 = p->End(e).kind == 4;
    do {
      const CScanPieceEnd& q = p->End(e);
      p = q.next;
      e = q.nextAtStart;
      const bool kind4 = p->End(e).kind == 4;
      CCutterLocation P = p->EndPoint(e);
      ClearOutsideMark(P.contact.code);
      points.Append(ToVector3f(P.tip));
      const int k = points.Count() - 1;
      CGridVal word = GridVal::Make(k);
      if (kind4 || prevKind4) word |= 0x40000000u;
      else anyFree = true;
      words.push_back(word);
      if (builder) {
        if (kind4) {
          MarkOutside(P);
          profile.push_back(P);
        } else if (prevKind4 || profile.empty()) {
          profile.push_back(P);
        } else {
          const CCutterLocation L = profile.back();
          const double d2 = (P.tip.x - L.tip.x) * (P.tip.x - L.tip.x) + (P.tip.y - L.tip.y) * (P.tip.y - L.tip.y);
          const double minH = criteria ? criteria->minHorizontalChange : 0.0;
          const double maxV = criteria ? criteria->maxVerticalChange : 0.0;
          // A steep step gets extra points at the plan's height limits that lie strictly between
          // its ends, in order of travel: from z 10 down to 0 with limits 8 and 2 it passes 8,
          // then 2. Without a plan the limits equal the ends and nothing is added.
          if (d2 == 0.0 || (d2 < minH * minH && std::fabs(P.tip.z - L.tip.z) > maxV)) {
            const bool down = P.tip.z < L.tip.z;
            const CCutterLocation& lower = down ? P : L;
            const CCutterLocation& higher = down ? L : P;
            const double lo = lower.tip.z, hi = higher.tip.z;
            const double top = plan ? plan->PosZHi() - thickness : hi;
            const double bottom = plan ? plan->PosZLo() - thickness : lo;
            const double order[2] = {down ? top : bottom, down ? bottom : top};
            for (const double G : order) {
              if (!(lo < G && G < hi)) continue;
              CCutterLocation wall = lower;
              wall.tip.z = G;
              wall.contact = higher.contact;
              wall.contact.SetUndefined();
              profile.push_back(wall);
            }
          }
          profile.push_back(P);
        }
      }
      prevKind4 = kind4;
    } while (!(p == R.firstPiece && e == R.atStart));
    words[0] = words.back();
    WorkGridC polyline;
    for (const CGridVal w : words) polyline.Append(w);
    polyline.closed = true;
    polylines.push_back(std::move(polyline));

    if (builder && plan) {
      const size_t n = profile.size();
      std::vector<bool> marked(n);
      for (size_t v = 0; v < n; ++v) marked[v] = IsOutside(profile[v]);
      const auto fails1 = [&](size_t v) { return plan->AreaStrength(profile[v], 1) < 0.0; };
      // An unmarked point failing test 0 is a seed, and marks spread from it both ways round the
      // ring while points fail test 1. With six points, a seed at 3 and failures of test 1 at 2, 3
      // and 4, the backward walk marks 2 and the forward one 3 and 4.
      for (size_t v = 0; v < n; ++v) {
        if (marked[v] || plan->AreaStrength(profile[v], 0) >= 0.0) continue;
        size_t back = v, steps = 0;
        bool cameRound = false;
        while (true) {
          const size_t prev = (back + n - 1) % n;
          if (prev == v) {
            cameRound = true;
            break;
          }
          if (!fails1(prev)) break;
          marked[prev] = true;
          back = prev;
          if (++steps > n) break;
        }
        size_t fwd = v;
        bool metBack = false;
        while (true) {
          if (!fails1(fwd)) break;
          marked[fwd] = true;
          const size_t next = (fwd + 1) % n;
          if (next == back || next == v) {
            metBack = true;
            break;
          }
          fwd = next;
        }
        if ((cameRound || metBack) && fails1(v)) marked[v] = true;
      }
      // A move crosses a weave cell as a chord, which over a rounded edge passes under the cutter.
      if (criteria && !CStepCriteria::IsOff(criteria->machTolerance))
        SplitRingMovesUnderTheCutter(profile, marked, *plan, criteria->machTolerance,
                                     std::max(criteria->minHorizontalChange, 0.0));
      // Read again because the splitting may have lengthened the profile; n stays the count before
      // it, and a ring with fewer than three such points is not written.
      const size_t written = profile.size();
      if (n >= 3) {
        // Starting at the last point makes the line to profile[0] the closing move, so the ring
        // ends where it began.
        builder->AddPointRaised(profile.back().tip, thickness, !marked[written - 1], 25, false);
        for (size_t v = 0; v < written; ++v) builder->AddLineRaised(profile[v].tip, thickness, !marked[v]);
        builder->EndProfile();
        anyWritten = true;
      }
    }
    if (d == 0) {
      const WorkGridC& last = polylines.back();
      result = RegionDiameter(points.View(), CGridCView(last));
    }
  }
  if (!anyFree) return -1.0;
  if (builder && !anyWritten) return -0.5;
  return result;
}
