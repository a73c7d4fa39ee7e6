// The horizontal area passes plan: its entity (record, catalogue block and defaults evaluated on a model),
// the attaching of region toolpaths to pass toolpaths, and runs over flat steps.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tests/Plans/MachiningBaseFixture.h"
#include "tests/Plans/MemoryArchive.h"
#include "Plans/ZLevel/HorizontalAreaPasses.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

std::int32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
  std::int32_t word = 0;
  std::memcpy(&word, bytes.data() + 4 * index, 4);
  return word;
}

class HorizontalAreaPasses : public MachiningBaseTest {
protected:
  HorizontalAreaPasses() {
    RegisterZProfilePlans();
    RegisterHorizontalAreaPassesPlan();
  }

  CEntityKey Plan() {
    const CEntityKey plan = MachiningPlan(CHorizontalAreaPassesPlan::kTypeNumber);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries, ParameterId::ShaftProfileEnable})
      Set(plan, id, u"false");
    return plan;
  }
};

TEST_F(HorizontalAreaPasses, EntityDeclaresTheHorizontalBlock) {
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(CHorizontalAreaPassesPlan::kTypeNumber)));
  ASSERT_TRUE(dynamic_cast<CHorizontalAreaPassesPlan*>(plan.get()));
  ASSERT_EQ(plan->Inputs().size(), 3u);
  for (ParameterId id : {ParameterId::HorizontalInflexionGradient, ParameterId::HorizontalFlatAreaSize,
                         ParameterId::HorizontalZEpsilonMerge, ParameterId::HorizontalZEpsilonAbove,
                         ParameterId::HorizontalZEpsilonBelow, ParameterId::HorizontalWallEdgeOffsetOut}) {
    ASSERT_TRUE(plan->HasParameter(id)) << id;
    EXPECT_EQ(plan->FindParameter(id).validationExpression,
              CString(u"DDV_MinDistance(") + LoadResourceString(id) + CString(u"(), 0)"))
        << id;
  }
  // The tip offset may be negative: no distance validation.
  ASSERT_TRUE(plan->HasParameter(ParameterId::HorizontalTipEdgeOffsetIn));
  EXPECT_EQ(plan->FindParameter(ParameterId::HorizontalTipEdgeOffsetIn).validationExpression.Find(u"DDV"), -1);
  EXPECT_EQ(plan->FindParameter(ParameterId::HorizontalZEpsilonMerge).defaultExpression,
            CString(u"0.75 * (HorizontalZEpsilonAbove() + HorizontalZEpsilonBelow())"));
  EXPECT_EQ(plan->FindParameter(ParameterId::ProfileRemoveUndercuts).defaultExpression, CString(u"false"));
  EXPECT_EQ(plan->FindParameter(ParameterId::CheckAreaClearanceStockShaft).defaultExpression, CString(u"false"));
}

TEST_F(HorizontalAreaPasses, RecordCarriesTwoVersionWordsAndRefusesAFirstWordOfTwo) {
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(CHorizontalAreaPassesPlan::kTypeNumber)));
  PlanMemoryArchive archive;
  plan->Write(archive);
  EXPECT_EQ(WordAt(archive.data, 0), 1);
  EXPECT_EQ(WordAt(archive.data, 1), 1);
  EXPECT_EQ(WordAt(archive.data, 2), 5);
  const std::int32_t two = 2;
  std::memcpy(archive.data.data(), &two, 4);
  archive.StartReading();
  const std::unique_ptr<CPlanBase> read(dynamic_cast<CPlanBase*>(CreateEntityObject(CHorizontalAreaPassesPlan::kTypeNumber)));
  try {
    read->Read(archive);
    ADD_FAILURE() << "a first word of 2 was read";
  } catch (const CEntityArchiveException& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
  }
}

// The defaults as the plan evaluates them for a tool: epsilons from the machining tolerance, the merge gap
// from them, the tip offset by whether the weave's tip is flat.
TEST_F(HorizontalAreaPasses, DefaultsTable) {
  struct Case {
    const char* name;
    const char16_t* shaft;
    const char16_t* corner;
    const char16_t* tolerance;
    double r, c, t;
  };
  const Case cases[] = {
      {"flat cutter, fine tolerance", u"6", u"0", u"0.5", 6, 0, 0.5},
      {"flat cutter, coarse tolerance", u"6", u"0", u"2", 6, 0, 2},
      {"bull nose", u"5", u"1", u"0.1", 5, 1, 0.1},
      {"ball nose", u"4", u"4", u"0.02", 4, 4, 0.02},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CEntityKey plan = Plan();
    Set(plan, ParameterId::ToolShaftRadius, k.shaft);
    Set(plan, ParameterId::ToolCornerRadius, k.corner);
    Set(plan, ParameterId::ToolThicknessZ, u"0");
    Set(plan, ParameterId::StepMachTolerance, k.tolerance);
    EvaHorizontalAreaClearancePlan eva(&db, plan, nullptr);
    const double epsilon = std::min(0.015, 0.01 * k.t);
    EXPECT_DOUBLE_EQ(eva.ReadReal(ParameterId::HorizontalZEpsilonAbove), epsilon);
    EXPECT_DOUBLE_EQ(eva.ReadReal(ParameterId::HorizontalZEpsilonBelow), epsilon);
    EXPECT_DOUBLE_EQ(eva.ReadReal(ParameterId::HorizontalZEpsilonMerge), 0.75 * 2 * epsilon);
    EXPECT_DOUBLE_EQ(eva.ReadReal(ParameterId::HorizontalInflexionGradient), 0.0001);
    EXPECT_DOUBLE_EQ(eva.ReadReal(ParameterId::HorizontalFlatAreaSize), 1.0);
    EXPECT_DOUBLE_EQ(eva.ReadReal(ParameterId::HorizontalWallEdgeOffsetOut), 1.0);
    const bool flatTip = k.c <= 0;
    EXPECT_EQ(eva.ReadBool(ParameterId::WeaveFlatTip), flatTip);
    const double flatRadius = flatTip ? 0.0 : k.r - k.c;
    const double weaveRadius = k.r - flatRadius;
    const double resolution =
        1.414 * std::sqrt(weaveRadius * weaveRadius - std::pow(std::max(weaveRadius - k.t, 0.0), 2));
    const double tip = flatTip ? -resolution - std::min(0.5, weaveRadius * 0.8) : flatRadius + 1.0;
    EXPECT_NEAR(eva.ReadReal(ParameterId::HorizontalTipEdgeOffsetIn), tip, 1e-12);
  }
}

// The evaluator's inflexion tolerance is a hundredth of the stepdown rule's.
TEST_F(HorizontalAreaPasses, InflexionToleranceIsAHundredthOfTheUsualOne) {
  struct Case {
    const char16_t* stepdown;
    double expected;
  };
  for (const Case& k : {Case{u"0.5", 0.0001 * 0.5}, Case{u"4", 0.01 * 0.01}}) {
    const CEntityKey plan = Plan();
    Set(plan, ParameterId::Stepdown, k.stepdown);
    EvaHorizontalAreaClearancePlan eva(&db, plan, nullptr);
    EXPECT_NEAR(eva.stack.inflexionTolerance, k.expected, 1e-15);
    EXPECT_NEAR(eva.stack.scannerMargin, std::min(0.5 * k.expected, 0.005), 1e-15);
  }
}

class HorizontalAreaAttach : public HorizontalAreaPasses {
protected:
  // A closed square record of half side h about (cx, cy) at z, stored as the type.
  static ZPocketResult Record(float cx, float cy, float h, std::int32_t type) {
    ZPocketResult r;
    r.geometry.planar = true;
    r.geometry.offset = 5;
    WorkGridC polyline(30);
    const int first = r.geometry.Count();
    for (const auto& [dx, dy] : {std::pair{-h, -h}, {h, -h}, {h, h}, {-h, h}}) {
      r.geometry.Append(CVector3f(cx + dx, cy + dy, 0));
      polyline.Append(GridVal::Make(r.geometry.Count() - 1));
    }
    polyline.Append(GridVal::Make(first));
    polyline.closed = true;
    r.codes.push_back(polyline);
    r.secondCodes.push_back(polyline);
    r.entityType = type;
    r.peakX = cx;
    r.peakY = cy;
    return r;
  }
};

// Each region joins the pass record whose outlines hold its reference point most deeply: it takes that pass's
// key as parent and its number, gets its frags, and the pass lists it and its frags.
TEST_F(HorizontalAreaAttach, RegionsGoToTheEnclosingPassWithNumberAndParentKey) {
  EvaHorizontalAreaClearancePlan eva(&db, Plan(), nullptr);
  eva.stack.levels.emplace_back();
  eva.stack.currentLevel = eva.stack.levels.begin();
  WeaveStackEntry& entry = eva.stack.levels.front();
  entry.pocketResults = {{Record(20, 20, 10, ToolpathType::AreaClear)}, {Record(60, 20, 10, ToolpathType::AreaClear)}};
  for (auto& pocket : entry.pocketResults)
    for (ZPocketResult& pass : pocket) pass.status = pass.StoreNumberedToolpath(&db, eva.trimCounter, true).Value();
  std::vector<ZPocketResult> regions = {Record(62, 18, 4, ToolpathType::HorizontalArea),
                                        Record(21, 22, 4, ToolpathType::HorizontalArea),
                                        // Outside both: it still goes to the nearer one.
                                        Record(90, 20, 2, ToolpathType::HorizontalArea)};
  for (ZPocketResult& region : regions)
    region.status = region.StoreToolpath(&db, -1, region.geometry, region.codes, region.secondCodes, {}, true).Value();
  eva.MatchRegionsToPasses(regions);
  const ZPocketResult& left = entry.pocketResults[0][0];
  const ZPocketResult& right = entry.pocketResults[1][0];
  const std::int32_t parents[] = {right.status, left.status, right.status};
  for (std::size_t i = 0; i < regions.size(); ++i) {
    SCOPED_TRACE(i);
    const CEntityHolderR<CTessToolpathHorizontalArea> stored(&db, regions[i].status, true);
    EXPECT_EQ(stored->GetTypeNumber(), ToolpathType::HorizontalArea);
    EXPECT_EQ(stored->regionKey, CEntityKey(parents[i]));
    EXPECT_EQ(stored->toolpathValue, parents[i] == left.status ? 0 : 1);
  }
  EXPECT_EQ(right.keys2.GetCount(), 2);
  EXPECT_TRUE(left.keys2.Contains(regions[1].status));
  // The regions' frags are what the level machines: each pass gathers those of its regions, for the passes
  // collection and so the linking plan.
  for (const ZPocketResult& region : regions) {
    ASSERT_FALSE(region.keys1.IsEmpty());
    const ZPocketResult& parent = region.status == regions[1].status ? left : right;
    for (const CEntityKey& frag : region.keys1) EXPECT_TRUE(parent.keys3.Contains(frag));
  }
}

// A region whose profile had no passes was never stored: it is left out with a warning instead of ending the
// run; without any pass record a stored region still ends it.
TEST_F(HorizontalAreaAttach, UnstoredRegionIsSkippedWithAWarning) {
  EvaHorizontalAreaClearancePlan eva(&db, Plan(), nullptr);
  eva.stack.levels.emplace_back();
  eva.stack.currentLevel = eva.stack.levels.begin();
  WeaveStackEntry& entry = eva.stack.levels.front();
  entry.pocketResults = {{Record(20, 20, 10, ToolpathType::AreaClear)}};
  ZPocketResult& pass = entry.pocketResults[0][0];
  pass.status = pass.StoreNumberedToolpath(&db, eva.trimCounter, true).Value();
  ZPocketResult unstored = Record(20, 20, 4, ToolpathType::HorizontalArea);
  unstored.codes.clear();
  std::vector<ZPocketResult> regions = {unstored};
  eva.MatchRegionsToPasses(regions);
  EXPECT_TRUE(pass.keys2.IsEmpty());
  bool warned = false;
  for (const auto& line : log.Lines()) warned |= line.text.Find(u"has no toolpath") >= 0;
  EXPECT_TRUE(warned);

  entry.pocketResults = {{}};
  ZPocketResult stored = Record(20, 20, 4, ToolpathType::HorizontalArea);
  stored.status = stored.StoreToolpath(&db, -1, stored.geometry, stored.codes, stored.secondCodes, {}, true).Value();
  std::vector<ZPocketResult> alone = {stored};
  EXPECT_NE(FailureText([&] { eva.MatchRegionsToPasses(alone); }).Find(u"Generic algorithm failure."), -1);
}

}  // namespace
}  // namespace machining_base_test

