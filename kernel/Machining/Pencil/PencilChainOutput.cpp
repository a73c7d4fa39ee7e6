#include <algorithm>
#include <cmath>
#include <vector>

#include "Geometry/Curves/StepCriteria.h"
#include "Machining/Pencil/PencilNet.h"
#include "Machining/Pencil/PencilNetDrops.h"
#include "Machining/Pencil/PencilNetPlan.h"
#include "Machining/Pencil/PencilSideCrossings.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

CVector3d LinkPosition(const CPencilChainLink& link, float dz, bool lower) {
  if (link.pair) {
    const CPencilSample& s = link.pair->samples[link.swapped ? 1 : 0];
    return {static_cast<float>(s.x), static_cast<float>(s.y), static_cast<float>(s.z + dz)};
  }
  const CPencilPoint& p = lower && link.a->z >= link.b->z ? *link.b : *link.a;
  return {p.x, p.y, p.z + dz};
}

// A straight move between two dropped points can pass under the cutter's height field where it rises between
// them (over a convex edge beside the corner, or off a pencil line that curves): it is probed this often, and a
// probe that needs more than the allowance above the move splits it.
constexpr double kClearanceProbeStep = 0.05;
constexpr double kClearanceAllowance = 1e-4;
// Below this a step is not split further but lifted: the height field jumps there.
constexpr double kClearanceShortestStep = 1e-3;
constexpr int kClearanceFewestProbes = 8;
constexpr std::size_t kClearanceProbesAtOnce = 64;

}  // namespace

void CPencilNet::AddClearancePoints(CPencilChain& chain, bool pencilHeights) {
  const auto needAt = [&](double x, double y) {
    return pencilHeights ? static_cast<double>(plan->DropPencilPoint(x, y).z) : plan->ProbeCutterAt(x, y).z;
  };
  const auto probeCount = [](double length) {
    // Every step longer than the shortest is probed at least a few times: a jump may lie anywhere along it.
    return length > kClearanceShortestStep / 2.0
               ? std::max(kClearanceFewestProbes, static_cast<int>(std::ceil(length / kClearanceProbeStep)))
               : 0;
  };
  // A move is judged on its two ends and its probes alone, so the moves go a round at a time: the probes of a
  // round's moves are made at once on every core, and a move that gets a point gives the next round its parts
  // (both halves of a split, the rest of a lifted jump). The points and the links are those of one move
  // after another.
  const bool parallel = drops_ && drops_->Parallel();
  std::vector<CPencilLinkList::iterator> round, nextRound;
  for (auto l = chain.links.begin(); l != chain.links.end() && std::next(l) != chain.links.end(); ++l)
    round.push_back(l);
  std::vector<CDropPoint> at;
  std::vector<double> heights;
  std::vector<std::size_t> firstProbe;
  while (!round.empty()) {
    at.clear();
    firstProbe.clear();
    for (const auto l : round) {
      firstProbe.push_back(at.size());
      const CVector3d p = LinkPosition(*l, 0.0f, pencilHeights), q = LinkPosition(*std::next(l), 0.0f, pencilHeights);
      const int probes = probeCount(std::hypot(q.x - p.x, q.y - p.y));
      for (int k = 1; k < probes; ++k) {
        const double t = static_cast<double>(k) / probes;
        at.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)});
      }
    }
    heights.resize(at.size());
    // Too few to be worth waking the workers for.
    if (!parallel || at.size() < kClearanceProbesAtOnce) {
      for (std::size_t i = 0; i < at.size(); ++i) heights[i] = needAt(at[i].x, at[i].y);
    } else if (pencilHeights) {
      drops_->PencilHeights(at, heights);
    } else {
      drops_->ProbeHeights(at, heights);
    }
    nextRound.clear();
    for (std::size_t move = 0; move < round.size(); ++move) {
      const auto l = round[move], n = std::next(l);
      const CVector3d p = LinkPosition(*l, 0.0f, pencilHeights), q = LinkPosition(*n, 0.0f, pencilHeights);
      const double length = std::hypot(q.x - p.x, q.y - p.y);
      const int probes = probeCount(length);
      double worst = kClearanceAllowance, worstT = 0.0;
      for (int k = 1; k < probes; ++k) {
        const double t = static_cast<double>(k) / probes;
        const double excess = heights[firstProbe[move] + static_cast<std::size_t>(k - 1)] - (p.z + t * (q.z - p.z));
        if (excess > worst) worst = excess, worstT = t;
      }
      if (worstT == 0.0) continue;
      CPencilPoint* point = nullptr;
      if (length > kClearanceShortestStep) {
        const double x = p.x + worstT * (q.x - p.x), y = p.y + worstT * (q.y - p.y);
        // A pass move rises only where its corner does: the point goes beside the move, where the cutter
        // stands no higher than the move, on the pencil line; the fillet owners follow the pencil cutter's
        // heights along the move itself.
        if (!pencilHeights)
          point = DropBesideRise(x, y, p.z + worstT * (q.z - p.z), q.y - p.y, p.x - q.x, length / 2.0);
        if (!point) {
          point = AllocatePoint();
          // Dropped where the point will stand, at float positions.
          *point = plan->DropPencilPoint(static_cast<float>(x), static_cast<float>(y));
          point->link = root.points;
          root.points = point;
        }
      } else {
        point = AllocatePoint();
        // A jump: rise above the lower end first. The lifted point is no drop, so no list of drops holds it.
        const CVector3d& low = p.z <= q.z ? p : q;
        *point = plan->DropPencilPoint(low.x, low.y);
        point->x = static_cast<float>(low.x);
        point->y = static_cast<float>(low.y);
        point->z = std::nextafter(static_cast<float>(std::max(p.z, q.z) + worst), 1e30f);
      }
      const auto inserted = chain.links.insert(n, CPencilChainLink{point, point, false, nullptr});
      if (length > kClearanceShortestStep) nextRound.push_back(l);
      nextRound.push_back(inserted);
    }
    round.swap(nextRound);
  }
}

void CPencilNet::AddStepPoints(CPencilChain& chain, CPencilLinkList::iterator from, CPencilLinkList::iterator to,
                               const CStepCriteria& criteria, bool report) {
  int count = 0;
  const CCutterShape& cutter = plan->PencilCutter();
  for (auto l = from; l != to;) {
    const auto n = std::next(l);
    if (n == chain.links.end()) break;
    const CPencilPoint& a = *l->a;
    const CPencilPoint& b = *n->a;
    if (PencilPointStepExceeded(criteria, cutter, a, b, a, b)) {
      const bool apart = a.x != b.x || a.y != b.y;
      const float x = apart ? (a.x + b.x) / 2.0f : a.x;
      const float y = apart ? (a.y + b.y) / 2.0f : a.y;
      CPencilPoint* point = AllocatePoint();
      *point = plan->DropPencilPoint(x, y);
      point->link = root.points;
      root.points = point;
      // Where the corner curves, the midpoint falls on its higher side, touching one face: the point goes
      // beside it onto the corner instead, or every further midpoint between the two sides would too.
      const double chordZ = (static_cast<double>(a.z) + b.z) / 2.0;
      if (apart && point->z > chordZ + kClearanceAllowance)
        if (CPencilPoint* beside = DropBesideRise(x, y, chordZ, static_cast<double>(b.y) - a.y,
                                                  static_cast<double>(a.x) - b.x,
                                                  std::hypot(static_cast<double>(b.x) - a.x, b.y - a.y) / 2.0))
          point = beside;
      chain.links.insert(n, CPencilChainLink{point, nullptr, false, nullptr});
      ++count;
    } else {
      l = n;
    }
  }
  if (count != 0 && report)
    CLogFilePtr(LogSeverity::Warning | LogSeverity::DiagnosticFlag)
        .AppendText(u"Unexpected points required in pencilpath ")
        .AppendInt(count);
}

void CPencilNet::WriteChain(ToolpathBuilder& builder, CPencilChain& chain, float dz, const CStepCriteria* criteria,
                            bool noChecks) {
  if (chain.links.empty()) return;
  if (chain.startKey != -1 && chain.startKey == chain.endKey) chain.links.push_back(chain.links.front());
  if (overthickness == 0.0 && !noChecks && criteria) {
    NarrowLinkBrackets(chain);
    AddStepPoints(chain, chain.links.begin(), std::prev(chain.links.end()), *criteria, true);
    if (chain.startPoint && chain.startPoint != chain.links.front().a) {
      const auto former = chain.links.begin();
      chain.links.push_front({chain.startPoint, chain.startPoint, false, nullptr});
      AddStepPoints(chain, chain.links.begin(), former, *criteria, false);
    }
    if (chain.endPoint && chain.endPoint != chain.links.back().a) {
      const auto former = std::prev(chain.links.end());
      chain.links.push_back({chain.endPoint, chain.endPoint, false, nullptr});
      AddStepPoints(chain, former, std::prev(chain.links.end()), *criteria, false);
    }
  }
  // The fillet owners sweep the pencil cutter along these moves: a chord round a curved corner would cut into
  // the part, so the moves follow the pencil cutter's heights as closely.
  AddClearancePoints(chain, noChecks);
  bool first = true;
  for (const CPencilChainLink& link : chain.links) {
    bool inside = true;
    if (!noChecks) {
      if (link.pair) inside = plan->PencilSampleWithinLimits(link.pair->samples[link.swapped ? 1 : 0]);
      else inside = link.a && plan->PencilPointWithinLimits(*link.a);
    }
    const CVector3d position = LinkPosition(link, dz, noChecks);
    if (first) builder.AddPoint(position, inside, 25, false);
    else builder.AddLineTo(position, inside);
    first = false;
  }
  builder.EndProfile();
}
