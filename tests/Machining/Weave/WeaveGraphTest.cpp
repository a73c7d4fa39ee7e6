// The repair, the crossing graph and the profiles against a plain rendering of the same steps: passes through
// the public single-pass call (each with storage of its own), nodes collected family by family and put in
// out-key order by one stable sort of the whole list, loops gathered point by point and then written into a
// builder. Weaves, nodes, ambiguous cells, loops and profiles must come out identical.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/Exceptions.h"

namespace {

// Random discs and triangles over a grid whose families differ in count and spacing; inverted or not.
CWeave RandomFill(std::mt19937& random, bool invert) {
  std::uniform_real_distribution<float> spacing(0.05f, 0.4f), size(0.1f, 2.5f), unit(0.0f, 1.0f);
  CWeave weave;
  const float w = 6.0f + 10.0f * unit(random), h = 4.0f + 10.0f * unit(random);
  weave.ConstructOverRect(CBox3f(CVector3f(0, 0, 0), CVector3f(w, h, 0)), -1.0f, spacing(random));
  weave.cutter = CCutterShape(0.5, 0);
  weave.box = CBox3f(CVector3f(-100, -100, -1e6f), CVector3f(w + 100, h + 100, 1e6f));
  const int discs = 1 + static_cast<int>(unit(random) * 40);
  for (int k = 0; k < discs; ++k) {
    // Clear of the border, so that every boundary closes inside the grid.
    const float r = std::min(size(random), 0.5f * std::min(w, h) - 1.5f);
    const float cx = 1 + r + (w - 2 - 2 * r) * unit(random), cy = 1 + r + (h - 2 - 2 * r) * unit(random);
    for (CWeaveFibreSet& set : weave.families) {
      const float centre = set.orientation == 0 ? cx : cy, mid = set.orientation == 0 ? cy : cx;
      for (int i = 0; i < set.count; ++i) {
        const float d = set[i].coordinate - centre, w2 = r * r - d * d;
        // Now and then one family leaves a chord out, so that the repair has points to add and ends to move.
        if (w2 > 0 && unit(random) > 0.03f)
          set[i].AddInterval(CWeaveInterval::Plain(mid - std::sqrt(w2), mid + std::sqrt(w2)));
      }
    }
  }
  const int triangles = static_cast<int>(unit(random) * 10);
  for (int k = 0; k < triangles; ++k) {
    const float s = std::min(size(random), std::min(w, h) - 4.0f);
    const float x = 1.5f + (w - 3 - s) * unit(random), y = 1.5f + (h - 3 - s) * unit(random);
    weave.AddTriangle({x, y, 1}, {x + s, y + 0.3f * s, 1}, {x + 0.2f * s, y + s, 1});
  }
  weave.Normalise();
  if (invert) weave.Invert(false);
  return weave;
}

void ExpectSameWeave(const CWeave& a, const CWeave& b) {
  for (int f = 0; f < 2; ++f) {
    ASSERT_EQ(a.families[f].count, b.families[f].count);
    for (int i = 0; i < a.families[f].count; ++i) {
      const CWeaveFibre& x = a.families[f][i];
      const CWeaveFibre& y = b.families[f][i];
      ASSERT_EQ(x.intervals.size(), y.intervals.size()) << f << " " << i;
      // Intervals are 4-byte fields without padding: compared bit for bit (an empty fibre may have no storage).
      EXPECT_TRUE(x.intervals.empty() ||
                  std::memcmp(x.intervals.data(), y.intervals.data(), x.intervals.size() * sizeof(CWeaveInterval)) == 0)
          << f << " " << i;
      EXPECT_EQ(x.firstLoMark, y.firstLoMark);
      EXPECT_EQ(x.lastHiMark, y.lastHiMark);
    }
  }
}

void ExpectSameNodes(const std::vector<CWeaveNode>& a, const std::vector<CWeaveNode>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t k = 0; k < a.size(); ++k) {
    const CWeaveNode &x = a[k], &y = b[k];
    ASSERT_TRUE(x.familyZero == y.familyZero && x.isHighEnd == y.isHighEnd && x.fibre == y.fibre &&
                x.interval == y.interval && x.cell == y.cell && x.next == y.next && x.bridge == y.bridge &&
                x.keepFlag == y.keepFlag)
        << "node " << k;
  }
}

void ExpectSameProfiles(const ToolpathBuilder& a, const ToolpathBuilder& b) {
  EXPECT_EQ(a.ProfileCodes(), b.ProfileCodes());
  ASSERT_EQ(a.FirstSet().size(), b.FirstSet().size());
  for (size_t p = 0; p < a.FirstSet().size(); ++p) {
    ASSERT_EQ(a.FirstSet()[p].size(), b.FirstSet()[p].size()) << "profile " << p;
    auto y = b.FirstSet()[p].begin();
    for (const BuilderEntry& x : a.FirstSet()[p]) {
      const ToolpathMove &m = x.head, &n = y->head;
      ASSERT_TRUE(m.kind == n.kind && m.direction == n.direction && m.moveClass == n.moveClass &&
                  m.pointCount == n.pointCount && m.points == n.points && m.markerTag == n.markerTag &&
                  m.squaredLength == n.squaredLength && x.moves.size() == y->moves.size())
          << "profile " << p;
      ++y;
    }
  }
}

// The repair as consecutive single passes, each with storage of its own.
void PlainRepair(CWeave& weave, bool mergeAcrossCells) {
  int lastChange = -1;
  for (int i = 0;; ++i) {
    const bool settled = i % 2 == 0 ? CWeave::RepairPass(weave.families[0], weave.families[1], mergeAcrossCells)
                                    : CWeave::RepairPass(weave.families[1], weave.families[0], mergeAcrossCells);
    if (!settled) lastChange = i;
    if (i == 10) ThrowAtSourceLocation(kWeaveSourceFile, kWeaveRepairLine, MessageId::GenericAlgorithmFailure);
    if (i >= lastChange + 2) return;
  }
}

// The crossing graph: the whole node list sorted by out key (equal keys in collection order), each in key looked
// up by binary search over all nodes.
void PlainCrossingGraph(CWeave& weave, std::vector<CWeaveNode>& nodes, std::vector<int32_t>& ambiguous,
                        bool mergeAcrossCells) {
  PlainRepair(weave, mergeAcrossCells);
  nodes.clear();
  weave.families[0].CollectNodes(nodes, weave.families[1].count - 1);
  weave.families[1].CollectNodes(nodes, weave.families[0].count - 1);
  for (const CWeaveNode& n : nodes) {
    const CWeaveNode::Key key = CWeaveNode::OutKey(n);
    if (key.column < 0 || key.row < 0)
      ThrowAtSourceLocation(kWeaveSourceFile, kWeaveLoopLine, MessageId::GenericAlgorithmFailure);
  }
  std::stable_sort(nodes.begin(), nodes.end(), [](const CWeaveNode& a, const CWeaveNode& b) {
    return CWeaveNode::OutKey(a) < CWeaveNode::OutKey(b);
  });
  const int count = static_cast<int>(nodes.size());
  for (int f = 0; f < count; ++f) {
    const CWeaveNode::Key in = CWeaveNode::InKey(nodes[static_cast<size_t>(f)]);
    const int at = static_cast<int>(
        std::lower_bound(nodes.begin(), nodes.end(), in,
                         [](const CWeaveNode& n, const CWeaveNode::Key& k) { return CWeaveNode::OutKey(n) < k; }) -
        nodes.begin());
    const int i = at == count ? count - 1 : at;
    if (nodes[static_cast<size_t>(i)].next == -1) {
      nodes[static_cast<size_t>(i)].next = f;
    } else if (i + 1 < count && nodes[static_cast<size_t>(i) + 1].next == -1) {
      ambiguous.push_back(i);
      nodes[static_cast<size_t>(i) + 1].next = f;
    } else {
      for (int k = i + 2; k < count; ++k)
        if (nodes[static_cast<size_t>(k)].next == -1) {
          nodes[static_cast<size_t>(k)].next = f;
          break;
        }
    }
  }
}

TEST(WeaveGraph, RepairAndGraphMatchThePlainStepsOnRandomFills) {
  std::mt19937 random(97);
  int ambiguousSeen = 0, pointsAdded = 0;
  for (int trial = 0; trial < 60; ++trial) {
    SCOPED_TRACE(trial);
    const bool merge = trial % 3 != 0;
    const CWeave filled = RandomFill(random, trial % 2 == 1);
    CWeave fast = filled, plain = filled;
    std::vector<CWeaveNode> fastNodes, plainNodes;
    std::vector<int32_t> fastAmbiguous, plainAmbiguous;
    fast.BuildCrossingGraph(fastNodes, fastAmbiguous, merge);
    PlainCrossingGraph(plain, plainNodes, plainAmbiguous, merge);
    ExpectSameWeave(fast, plain);
    ExpectSameNodes(fastNodes, plainNodes);
    EXPECT_EQ(fastAmbiguous, plainAmbiguous);
    ambiguousSeen += fastAmbiguous.empty() ? 0 : 1;
    for (int f = 0; f < 2; ++f)
      for (int i = 0; i < filled.families[f].count; ++i)
        pointsAdded += fast.families[f][i].intervals.size() != filled.families[f][i].intervals.size();
    // What follows the graph reads it through the same calls: the loops and their marks agree too.
    std::vector<CWeaveLinkPair> bridges;
    for (const int32_t first : fastAmbiguous) fast.ResolveCell(fastNodes, first, bridges, nullptr, {}, false);
    for (const int32_t first : plainAmbiguous) plain.ResolveCell(plainNodes, first, bridges, nullptr, {}, false);
    std::vector<CWeaveLoopGroup> fastGroups, plainGroups;
    EXPECT_EQ(fast.CollectLoops(fastGroups, fastNodes), plain.CollectLoops(plainGroups, plainNodes));
    EXPECT_EQ(fastGroups, plainGroups);
    ExpectSameNodes(fastNodes, plainNodes);
    ExpectSameWeave(fast, plain);
    // The profiles (which merge across cells): every loop's points gathered first, then written closed, group
    // by group.
    if (!merge) continue;
    std::vector<std::vector<CVector2f>> loops;
    for (const CWeaveLoopGroup& group : plainGroups)
      for (const auto& [loop, start] : group) {
        std::vector<CVector2f>& points = loops.emplace_back();
        points.push_back(CWeaveNode::Point(plainNodes[static_cast<size_t>(start)], plain));
        for (int k = plainNodes[static_cast<size_t>(start)].next;; k = plainNodes[static_cast<size_t>(k)].next) {
          points.push_back(CWeaveNode::Point(plainNodes[static_cast<size_t>(k)], plain));
          if (k == start) break;
        }
      }
    ToolpathBuilder written, gathered;
    written.Setup(ToolpathBuilderParameters(), 0, 0.0003);
    gathered.Setup(ToolpathBuilderParameters(), 0, 0.0003);
    CWeave profiled = filled;
    profiled.ToProfiles(written, 1.5);
    for (const std::vector<CVector2f>& loop : loops) {
      gathered.AddPoint(CVector3d(loop[0].x, loop[0].y, 1.5), true, 13, false);
      for (size_t k = 1; k < loop.size(); ++k) gathered.AddLineTo(CVector3d(loop[k].x, loop[k].y, 1.5), true);
      gathered.EndProfile();
    }
    ExpectSameProfiles(written, gathered);
    CWeave listed = filled;
    EXPECT_EQ(listed.ProfileLoops(), loops);
  }
  // The fills reach the cases that matter: cells crossed more than once, fibres the repair changes.
  EXPECT_GT(ambiguousSeen, 10);
  EXPECT_GT(pointsAdded, 10);
}

}  // namespace
