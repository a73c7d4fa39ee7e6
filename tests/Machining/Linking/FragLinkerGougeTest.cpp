// Linking whole pass sets over small parts: raster rows, closed loops and short pencil-like passes on the
// step and the hemisphere, with scripted link records of kinds 1, 2 and 3, under each retract and trimming
// style and with the rapid heights above and below the part's top. What the linker writes is checked
// independently: the order of toolpath types in every chain, every toolpath starting where the one before it
// ended, every fragment once and in order and never trimmed beyond the allowed length (closed ones never),
// and every link, lead, rapid and traverse between chains reaching no deeper into the part than the tolerance,
// by the brute-force drop of the plan's cutter (and of that cutter shrunk by the tolerance) over every triangle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Machining/FragLinkerMeshHost.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"

using namespace toolpath_testing;
using linker_testing::MeshLinkerHost;

namespace {

enum class Passes { Raster, Loops, Pencil };

struct LinkCase {
  const char* name;
  Passes passes;
  int retractStyle;
  int trimmingStyle;
  bool lowClearance;  // LinkZClearance and LinkSafeZ below the part's top
  bool everyPassAChain = false;  // a Z clearance before every pass, as a tiny MaxCuttingDist asks
  double horizontalRadius = 0.0;  // HorizontalLeadInRadius and HorizontalLeadOutRadius
};

const LinkCase kCases[] = {
    {"raster, curl links, trimming style 1", Passes::Raster, 0, 1, false},
    {"raster, retract links, no trimming", Passes::Raster, 1, 0, false},
    {"raster, retract at the safe height, trimming style 2", Passes::Raster, 2, 2, false},
    {"raster, curl links, low rapid heights", Passes::Raster, 0, 1, true},
    {"raster, retract links, low rapid heights", Passes::Raster, 1, 2, true},
    {"raster, one pass per chain", Passes::Raster, 0, 1, false, true},
    {"raster, one pass per chain, low rapid heights", Passes::Raster, 0, 1, true, true},
    {"raster, horizontal leads, curl links", Passes::Raster, 0, 1, false, false, 3.0},
    {"raster, horizontal leads, retract links, one pass per chain", Passes::Raster, 1, 1, false, true, 3.0},
    {"loops, horizontal leads, retract links", Passes::Loops, 1, 0, false, false, 2.0},
    {"loops, curl links, trimming style 2", Passes::Loops, 0, 2, false},
    {"loops, retract links, low rapid heights", Passes::Loops, 1, 1, true},
    {"pencil, curl links, trimming style 1", Passes::Pencil, 0, 1, false},
    {"pencil, retract links, low rapid heights", Passes::Pencil, 1, 2, true},
    {"pencil, one pass per chain, low rapid heights", Passes::Pencil, 1, 1, true, true},
};

struct MeshCase {
  const char* name;
  std::vector<drop_oracle::Triangle> triangles;
};

class LinkedPasses : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    RegisterCollectionClasses();
    RegisterTriangulatedSurfaceEvaluators();
  }

  // A pass through the points, each at the plan cutter's brute-force height, as its own toolpath.
  CEntityKey Pass(const link_testing::LinkPart& part, const std::vector<CVector2d>& xy, bool closed) {
    Subpath s;
    for (const CVector2d& p : xy) s.vertices.push_back(V(p.x, p.y, part.PlanHeight(p.x, p.y)));
    if (closed) s.vertices.push_back(s.vertices.front());
    s.closed = closed;
    const EntityList frags = CutIntoFrags(MakeToolpath({s}, ToolpathType::Mill));
    return frags[0];
  }

  void LinkAndCheck(const std::vector<MeshCase>& meshes, const Passes* only, const Passes* skip);

  EntityList MakePasses(const link_testing::LinkPart& part, Passes passes) {
    EntityList keys(false);
    if (passes == Passes::Raster) {
      for (int row = 0; row < 7; ++row) {
        std::vector<CVector2d> xy;
        const double y = 5.0 + 5.0 * row;
        for (int i = 0; i <= 60; ++i) xy.push_back({2.0 + 0.6 * i, y});
        if (row % 2 == 1) std::reverse(xy.begin(), xy.end());
        keys.Append(Pass(part, xy, false));
      }
    } else if (passes == Passes::Loops) {
      for (const double r : {16.0, 12.0, 8.0}) {
        std::vector<CVector2d> xy;
        for (int i = 0; i < 72; ++i) xy.push_back({20.0 + r * std::cos(i * M_PI / 36.0), 20.0 + r * std::sin(i * M_PI / 36.0)});
        keys.Append(Pass(part, xy, true));
      }
    } else {
      for (int k = 0; k < 6; ++k) {
        std::vector<CVector2d> xy;
        const double x0 = 4.0 + 5.5 * k, y0 = 6.0 + 4.0 * (k % 3);
        for (int i = 0; i <= 20; ++i) xy.push_back({x0 + 0.3 * i, y0 + 0.9 * i});
        keys.Append(Pass(part, xy, false));
      }
    }
    return keys;
  }
};

LinkParameters Parameters(const LinkCase& c) {
  LinkParameters p = link_testing::TypicalLinkParameters();
  p.retractStyleNonZero = c.retractStyle != 0;
  p.retractStyleTwo = c.retractStyle == 2;
  if (p.retractStyleNonZero) p.linkSmoothingRadius = 0.0;
  p.linkTrimmingStyle = c.trimmingStyle;
  p.linkMaxAllowedTrimming = 2.0;
  p.liftAngle = 10.0 * M_PI / 180.0;
  p.maxRampAngle = 10.0 * M_PI / 180.0;
  p.surfaceRampMaxDeviation = 0.1;
  p.horizontalLeadInRadius = p.horizontalLeadOutRadius = c.horizontalRadius;
  return p;
}

char Symbol(std::int32_t type, bool pass) {
  if (pass) return 'F';
  switch (type) {
    case ToolpathType::Rapid: return 'R';
    case ToolpathType::RapidBreak: return 'B';
    case ToolpathType::RampUp: return 'U';
    case ToolpathType::RampDown: return 'D';
    default: return '?';
  }
}

bool Near(const CVector3d& a, const CVector3d& b, double tolerance) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d)) <= tolerance;
}

// Links the pass sets of the table over each mesh and checks what was written: only the pass kind `only`
// names and none that `skip` names, when they are given.
void LinkedPasses::LinkAndCheck(const std::vector<MeshCase>& meshes, const Passes* only, const Passes* skip) {
  for (const MeshCase& mesh : meshes) {
    for (const LinkCase& c : kCases) {
      if ((only && c.passes != *only) || (skip && c.passes == *skip)) continue;
      const std::string what = std::string(mesh.name) + ", " + c.name;
      const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
      const auto caseFailed = [&] {
        return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count() > failuresBefore;
      };
      SCOPED_TRACE(what);
      const LinkParameters p = Parameters(c);
      link_testing::LinkPart part(db, mesh.triangles, 3.0, 3.0, p);
      MeshLinkerHost host(part, p);
      host.passKind = c.passes == Passes::Raster  ? LinkPassKind::Raster
                      : c.passes == Passes::Loops ? LinkPassKind::BoundaryPasses
                                                  : LinkPassKind::Pencil;
      host.link.linkTrimmingStyle = c.trimmingStyle;
      host.linker.linkZClearance = c.lowClearance ? 1.0 : 25.0;
      host.linker.linkSafeZ = c.lowClearance ? 0.5 : 20.0;
      host.linker.surfaceRampMaxVerticalChange = 4.0;
      const EntityList frags = MakePasses(part, c.passes);
      std::map<CEntityKey, int> passIndex;
      std::vector<double> passLength;
      for (int i = 0; i < frags.GetCount(); ++i) {
        passIndex[Frag(frags[i])->sourceKey] = i;
        passLength.push_back(Evaluator(frags[i])->GetLength());
      }

      std::shared_ptr<EvaBoxSet> model;
      FragLinker linker(&host, Db(), model, part.Criteria());
      CProgressScope progress = CProgressScope::ConstructSilent();
      try {
      linker.Run(frags, nullptr);
      std::vector<LinkRecord> records;
      for (int i = 0; i < frags.GetCount(); ++i) {
        LinkRecord r(1 + i % 3);
        if (r.Kind == 3 && i > 0) {
          // A curve-following link between the two passes it joins, without guide pieces (open passes).
          r.PrevFrag = frags[i - 1];
          r.NewFrag = frags[i];
        }
        records.push_back(r);
      }
      for (int i = 0; i < frags.GetCount(); ++i) {
        if (c.everyPassAChain) linker.FinishChain(LinkRecord(2), true, progress);
        linker.AddFrag(frags[i], records[i], progress);
      }
      linker.FinishChain(records.back(), false, progress);
      } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": " << e.what();
        continue;
      }
      ASSERT_FALSE(host.output.empty());

      const double tolerance = part.Criteria().machTolerance + double(p.linkMinThinningTolerance) + 1e-4;
      std::string types;
      std::vector<int> passesSeen;
      CVector3d previousEnd;
      int planarArcs = 0;
      std::vector<std::size_t> chainStarts = {0};
      for (const std::size_t end : host.batchEnds) chainStarts.push_back(end);
      auto checkPoint = [&](const CVector3d& q, const std::string& where) {
        if (!part.PlanCutterWithin(q, tolerance)) {
          ADD_FAILURE() << where << " at " << q.x << ", " << q.y << ", " << q.z << " reaches "
                        << part.PlanCutterDepth(q) << " into the part (the plan cutter's drop height there is "
                        << part.PlanHeight(q.x, q.y) << ")";
          return false;
        }
        return true;
      };
      for (std::size_t k = 0; k < host.output.size(); ++k) {
        const CEntityKey key = host.output[k];
        auto frag = Evaluator(key);
        const CToolpathFrag& f = frag->Frag();
        const auto pass = passIndex.find(f.sourceKey);
        const bool isPass = pass != passIndex.end();
        const char symbol = Symbol(Db()->GetEntityTypeNumber(f.sourceKey), isPass);
        types += symbol;
        const std::string where = what + ": toolpath " + std::to_string(k) + " (" + symbol + ")";
        const bool chainStart = std::find(chainStarts.begin(), chainStarts.end(), k) != chainStarts.end();
        if (!chainStart) {
          EXPECT_TRUE(Near(f.GetStartPoint(), previousEnd, 1e-4))
              << where << " starts at " << f.GetStartPoint().x << ", " << f.GetStartPoint().y << ", "
              << f.GetStartPoint().z << " away from the end before it " << previousEnd.x << ", " << previousEnd.y
              << ", " << previousEnd.z;
        } else if (k > 0) {
          // The traverse from the last chain's retract to this chain's approach.
          const CVector3d a = previousEnd, b = f.GetStartPoint();
          const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt((b - a).Dot(b - a)) / 0.05)));
          for (int i = 0; i <= n; ++i) {
            if (!checkPoint(a + (b - a) * (double(i) / n), where + " traverse")) break;
          }
        }
        if (isPass) {
          passesSeen.push_back(pass->second);
          const CToolpathFrag& original = *Frag(frags[pass->second]);
          if (original.closed) {
            EXPECT_EQ(key, frags[pass->second]) << where << ": a closed pass was trimmed";
          } else {
            const double lost = passLength[std::size_t(pass->second)] - frag->GetLength();
            EXPECT_LE(lost, 2.0 * p.linkMaxAllowedTrimming + 1e-9) << where;
            EXPECT_LE(Distance(f.GetStartPoint(), original.GetStartPoint()), p.linkMaxAllowedTrimming + 1e-6) << where;
            EXPECT_LE(Distance(f.GetEndPoint(), original.GetEndPoint()), p.linkMaxAllowedTrimming + 1e-6) << where;
          }
        } else {
          std::vector<CVector3d> points;
          for (const FragMove& m : linker_testing::FragMoves(*frag)) {
            linker_testing::SampleFragMove(m, 0.05, points);
            if (m.planarArc) ++planarArcs;
          }
          for (const CVector3d& q : points) {
            if (!checkPoint(q, where)) break;
          }
        }
        previousEnd = f.GetEndPoint();
        if (caseFailed()) break;
      }
      // Horizontal leads turn off the passes on their lead circles.
      if (c.horizontalRadius > 0.0) {
        EXPECT_GT(planarArcs, 0) << types;
      }
      std::vector<int> expected(static_cast<std::size_t>(frags.GetCount()));
      for (int i = 0; i < frags.GetCount(); ++i) expected[std::size_t(i)] = i;
      EXPECT_EQ(passesSeen, expected) << types;
      // Per chain: the approach rapid, lead-ins, the passes joined by their links, lead-outs, the retract (a
      // rapid break between chains, a rapid after the last). Rapids that would not rise are left out, which
      // low rapid heights allow.
      ASSERT_EQ(host.batchEnds.back(), host.output.size());
      EXPECT_EQ(host.batchEnds.size(), c.everyPassAChain ? std::size_t(frags.GetCount()) : 1u) << types;
      for (std::size_t i = 0; i < host.batchEnds.size(); ++i) {
        const std::size_t from = i == 0 ? 0 : host.batchEnds[i - 1];
        std::string chain = types.substr(from, host.batchEnds[i] - from);
        const char retract = i + 1 == host.batchEnds.size() ? 'R' : 'B';
        if (c.lowClearance) {
          if (chain.front() != 'R') chain.insert(chain.begin(), 'R');
          if (chain.back() != retract) chain.push_back(retract);
        }
        EXPECT_EQ(chain.front(), 'R') << types;
        EXPECT_EQ(chain.back(), retract) << types;
        const std::size_t firstPass = chain.find('F'), lastPass = chain.rfind('F');
        ASSERT_NE(firstPass, std::string::npos) << types;
        for (std::size_t j = 1; j < firstPass; ++j) EXPECT_EQ(chain[j], 'D') << types;
        for (std::size_t j = lastPass + 1; j + 1 < chain.size(); ++j) EXPECT_EQ(chain[j], 'U') << types;
        if (c.everyPassAChain) {
          EXPECT_EQ(firstPass, lastPass) << types;
        }
      }
    }
  }
}


TEST_F(LinkedPasses, LinkedPassSetsKeepOrderJoinUpAndNeverGouge) {
  LinkAndCheck({{"step", link_testing::Step()}}, nullptr, nullptr);
  const Passes pencil = Passes::Pencil;
  LinkAndCheck({{"hemisphere", link_testing::Hemisphere()}}, nullptr, &pencil);
}

// Pencil-like passes end and start on the hemisphere's flank near its rim, where it rises at about 74 degrees:
// the curve-following connect and the leads there pass 0.03 to 0.04 below the drop height and reach about 0.01
// into the part.
TEST_F(LinkedPasses, PencilPassesOverTheHemisphere) {
  const Passes pencil = Passes::Pencil;
  LinkAndCheck({{"hemisphere", link_testing::Hemisphere()}}, &pencil, nullptr);
}

}  // namespace
