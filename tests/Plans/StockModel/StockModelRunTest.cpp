// The stock model evaluator run on the bundled stepped block under a raster toolpath of a 10 mm ball: one or
// four carving threads give the same model byte for byte; the stock's floor clamps with the upward normal; a
// toolpath above the stock leaves it uncut and sharpens only the region's border, as the statistics line
// counts; a tool axis other than the boundaries' ends
// the run with its log line; an empty stock region succeeds without a model.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "PlanFramework/PlanEditor.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/StockModel/EvaStockModelPlan.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/TimerCategory.h"
#include "Templates/DtbObjectPtr.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/StockModel/StockModel.h"
#include "support/TempFolder.h"

namespace {

// The path comes from a macro the build defines, so the example file is found whatever folder the
// tests are started in.
const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

// The toolpaths are costly to make, so they are built once for the suite and kept in static
// members. A test then makes its own stock plan in the shared database and must leave the shared
// plans as they are, since the tests may run in any order.
class StockModelRun : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    CEntityDatabaseOptions options;
    // Periods of an hour are far longer than the suite should take, so neither timer is expected
    // to come due while the tests run.
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = folder_->path().string();
    RegisterKernelClasses();
    db_ = new CEntityDatabase(options);
    auto sink = std::make_unique<CLogSink>();
    // The sink goes to the database, but the collector stays with the fixture: the raw pointer is
    // how the tests read the lines, and TearDownTestSuite deletes it.
    log_ = new CLogLineCollector();
    sink->AttachReceiver(log_);
    db_->SetLogSink(std::move(sink));
    SetThreadDatabase(db_);
    // The file name is passed as an expression, so the path is wrapped in quotation marks to make
    // it a string literal.
    const CString stl = u"\"" + CString::FromUtf8((kSource / "examples" / "stepped_block.stl").string()) + u"\"";
    // From here each plan takes the key of one made before it. Make runs a plan before returning,
    // so its results exist when the next one reads them; the order of these calls matters.
    const CEntityKey loader = Make(5153, {}, {}, {u"FileName"}, {stl});
    const CEntityKey top = Make(5155, {u"Entities"}, {loader}, {}, {});
    const CEntityKey surfaces = Make(5156, {u"Geometry"}, {top}, {}, {});
    box_ = Make(5157, {u"Surfaces"}, {surfaces}, {u"XMin", u"XMax", u"YMin", u"YMax"},
                {u"0.0000", u"100.0000", u"0.0000", u"60.0000"});
    passes_ = Passes(Raster(surfaces, u"0"));
    // The same raster with the tool turned by 90 about A, kept for the test of mismatched axes.
    turnedPasses_ = Passes(Raster(surfaces, u"90"));
  }
  static void TearDownTestSuite() {
    // The thread lets go of the database before it is deleted. The collector goes after the
    // database, whose sink still points to it.
    SetThreadDatabase(nullptr);
    delete db_;
    delete log_;
    delete folder_;
  }

  // Names and texts are matched by position, so a parameter added to one list needs its text at
  // the same place in the other. A corner radius of 5 on a cutter diameter of 10 makes the ball.
  static CEntityKey Raster(CEntityKey surfaces, const char16_t* rotation) {
    return Make(5124, {u"ConstraintBoundaries", u"Surfaces"}, {box_, surfaces},
                {u"ToolCornerRadius", u"PosZLo", u"PosZHi", u"RasterAngle", u"MachStepover", u"ToolFluteLength",
                 u"ToolShankDiameter", u"ToolCutterDiameter", u"ToolThickness", u"ToolARotation"},
                {u"5.0000", u"-1.0000", u"60.0000", u"0", u"4.0000", u"55", u"10.0000", u"10.0000", u"0.0000", rotation});
  }
  static CEntityKey Passes(CEntityKey machining) {
    CEntityKey collection;
    EXPECT_TRUE(db_->CreateEntity(CPlanCollection::kTypeNumber, collection));
    {
      // The inner braces end the write access before Make runs a plan that takes the collection as
      // its input.
      CDtbObjectPtrW<CPlanCollection> c(db_->AcquireEntity(collection, AccessMode::Write, true));
      c->members.Add(machining);
    }
    return Make(5175, {u"CollectionOfPlansIn"}, {collection}, {}, {});
  }
  // Creates a plan through the editor, with inputs paired to keys and parameters to texts by
  // position. With `run` false the plan is left unrun, which RunStock needs because it brings its
  // own evaluator.
  static CEntityKey Make(std::int32_t type, std::vector<CString> inputs, std::vector<CEntityKey> keys,
                         std::vector<CString> parameters, std::vector<CString> texts, bool run = true) {
    CEntityKey plan;
    {
      CPlanEditor editor(db_, db_->GetSingletonEntity(type));
      editor.ApplyInputs({std::move(inputs)}, keys);
      editor.ApplyParameters({std::move(parameters)}, texts);
      plan = editor.CreatePlan(true);
    }
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    if (run) {
      // A failed run is reported with the plan's type number but does not stop the setup: the key
      // is returned all the same. When several types are listed, the first is the one to look at.
      EXPECT_TRUE(CreatePlanEvaluator(db_, plan)->Run(&progress)) << type;
    }
    return plan;
  }

  // Success and the model are kept apart because a run may succeed and still have a null model
  // key, as it does for an empty stock region.
  struct Result {
    bool ok = false;
    CEntityKey model;
  };
  // A null `boundaries` means the shared box, so a test of an empty region must pass the key of a
  // real plan without members.
  static Result RunStock(CEntityKey passes, std::vector<CString> names, std::vector<CString> texts, int threads,
                         CEntityKey boundaries = {}) {
    // The resolution goes to the front of both lists, which keeps names and texts paired. The
    // lists are taken by value, so the caller's stay as they were.
    names.insert(names.begin(), u"MachWeaveResolution");
    texts.insert(texts.begin(), u"1.0");
    const CEntityKey plan = Make(5141, {u"ConstraintBoundaries", u"MachiningPassesIn"},
                                 {boundaries.IsNull() ? box_ : boundaries, passes}, names, texts, false);
    // The evaluator is built by its concrete class, not through CreatePlanEvaluator, because the
    // test has to set `carvingThreads` before Execute and read `modelKey` after it.
    EvaStockModelPlan evaluator(db_, plan, nullptr);
    evaluator.carvingThreads = threads;
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    Result r;
    r.ok = evaluator.Execute(&progress);
    r.model = evaluator.modelKey;
    return r;
  }

  static TempFolder* folder_;
  static CEntityDatabase* db_;
  static CLogLineCollector* log_;
  static CEntityKey box_, passes_, turnedPasses_;
};
TempFolder* StockModelRun::folder_ = nullptr;
CEntityDatabase* StockModelRun::db_ = nullptr;
CLogLineCollector* StockModelRun::log_ = nullptr;
CEntityKey StockModelRun::box_, StockModelRun::passes_, StockModelRun::turnedPasses_;

TEST_F(StockModelRun, OneOrFourThreadsGiveTheSameModelByteForByte) {
  const Result one = RunStock(passes_, {}, {}, 1);
  const Result four = RunStock(passes_, {}, {}, 4);
  ASSERT_TRUE(one.ok && four.ok);
  CEntityHolderR<CStockModel> a(db_, one.model, true), b(db_, four.model, true);
  // The equal size must be certain before the next line, which reads as many bytes from `b` as `a`
  // has.
  ASSERT_EQ(a->nodes.size(), b->nodes.size());
  // Comparing bytes is stricter than comparing values: 0.0 and -0.0 would count as different. A
  // result that depended on the order in which threads finish would show up here.
  EXPECT_EQ(std::memcmp(a->nodes.data(), b->nodes.data(), a->nodes.size() * sizeof(CStockNode)), 0);
  ASSERT_EQ(a->complexCells.size(), b->complexCells.size());
  for (std::size_t k = 0; k < a->complexCells.size(); ++k) {
    const auto same = [](const std::vector<CStockEdgeSample>& p, const std::vector<CStockEdgeSample>& q) {
      // Empty lists have no data pointer to compare.
      return p.size() == q.size() &&
             (p.empty() || std::memcmp(p.data(), q.data(), p.size() * sizeof(CStockEdgeSample)) == 0);
    };
    EXPECT_TRUE(same(a->complexCells[k].xEdge, b->complexCells[k].xEdge)) << k;
    EXPECT_TRUE(same(a->complexCells[k].yEdge, b->complexCells[k].yEdge)) << k;
  }
  EXPECT_EQ(a->complexIndexCount, b->complexIndexCount);
  EXPECT_TRUE(a->finished);
  // Without a complex cell the loop above would compare nothing and still pass.
  EXPECT_GT(a->complexCells.size(), 0u);
}

TEST_F(StockModelRun, TheFloorClampsWithTheUpwardNormal) {
  // The ball goes down to 20; a floor at 30 takes every deeper cut.
  const Result r = RunStock(passes_, {u"PosZLo", u"PosZHi"}, {u"30", u"55"}, 2);
  ASSERT_TRUE(r.ok);
  CEntityHolderR<CStockModel> m(db_, r.model, true);
  int clamped = 0;
  for (const CStockNode& n : m->nodes) {
    // These nodes lie outside the stock region, where the floor sets no bound on the height.
    if (n.ToolId() == kStockUncutToolId) continue;
    EXPECT_GE(n.z, 30.0f);
    // Exact comparison works because 30 has an exact float form and a clamped node gets the
    // floor's own height. Nodes above it keep the ball's normal and are not checked further.
    if (n.z != 30.0f) continue;
    ++clamped;
    // Clamping replaces the height and the normal, not the tool: the node still belongs to tool
    // group 1, which cut deeper there.
    EXPECT_EQ(n.ToolId(), 1);
    EXPECT_EQ(n.normal[0], 128);
    EXPECT_EQ(n.normal[1], 128);
    EXPECT_EQ(n.normal[2], 255);
  }
  // Makes sure the checks inside the loop ran on a good number of nodes; a model that never
  // reached the floor would otherwise pass.
  EXPECT_GT(clamped, 100);
}

TEST_F(StockModelRun, AToolpathAboveTheStockLeavesItUncutAndSharpensOnlyTheBorder) {
  // Drops the lines of earlier runs, so a match below can come only from this one.
  log_->Clear();
  // The ball's lowest cut is at 20, above the stock's top of 10, so no node can be carved.
  const Result r = RunStock(passes_, {u"PosZLo", u"PosZHi"}, {u"0", u"10"}, 2);
  ASSERT_TRUE(r.ok);
  CEntityHolderR<CStockModel> m(db_, r.model, true);
  for (const CStockNode& n : m->nodes) {
    // Two ids mean no cut: `kStockUncutToolId` marks a node outside the region, 0 a node inside it
    // that no tool reached. The latter must keep the stock's top, 10, in both heights.
    if (n.ToolId() == kStockUncutToolId) continue;
    EXPECT_EQ(n.ToolId(), 0);
    EXPECT_EQ(n.z, 10.0f);
    EXPECT_EQ(n.z2, 10.0f);
  }
  // Only the stock region's border changes along the grid: its samples are uncut or outside.
  std::size_t samples = 0;
  for (const CStockComplexCell& cell : m->complexCells)
    for (const auto* edge : {&cell.xEdge, &cell.yEdge})
      for (const CStockEdgeSample& sample : *edge) {
        ++samples;
        EXPECT_TRUE(sample.ToolId() == 0 || sample.ToolId() == kStockUncutToolId);
      }
  // The whole line has to match, its newline included. The complex cell count printed is one below
  // the list's size; the cast to int comes first, so an empty list would give -1 and not a huge
  // unsigned number.
  const std::string expected = "information: Total cells: " + std::to_string(m->nodes.size()) +
                               "  Complex cells: " + std::to_string(static_cast<int>(m->complexCells.size()) - 1) +
                               "  Split Cells " + std::to_string(m->complexIndexCount) +
                               "  Sharpen samples: " + std::to_string(samples) + "\n";
  bool logged = false;
  for (const auto& line : log_->Lines()) logged = logged || line.text.ToUtf8() == expected;
  EXPECT_TRUE(logged) << expected;
}

TEST_F(StockModelRun, AToolAxisOtherThanTheBoundariesEndsTheRunWithItsLine) {
  log_->Clear();
  // The passes are turned by 90 about A while the boundary is still the shared box, made without a
  // rotation.
  const Result r = RunStock(turnedPasses_, {}, {}, 2);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.model.IsNull());
  bool logged = false;
  for (const auto& line : log_->Lines())
    logged = logged || line.text.ToUtf8().find("Stock model abort: mismatch between toolpath toolaxis and boundary "
                                               "toolaxis") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(StockModelRun, AnEmptyStockRegionSucceedsWithoutAModel) {
  // A bounding box plan made but never run: its boundary collection has no members.
  CEntityKey boundaries;
  {
    CPlanEditor editor(db_, db_->GetSingletonEntity(5157));
    editor.ApplyInputs({{u"Surfaces"}}, {box_});
    boundaries = editor.CreatePlan(true);
  }
  const Result r = RunStock(passes_, {}, {}, 1, boundaries);
  // Having nothing to carve is not an error. The null model key is the same as after the axis
  // mismatch, so a caller needs `ok` to tell the two apart.
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.model.IsNull());
}

}  // namespace
