// An IGES file of every curve kind, in millimetres and in inches, loaded by a macro through the kernel's
// entry (kernel-run) and archived there; the archive read back here holds one entity per directory entry
// with its type, colour, level and transformation chain, and every curve samples onto its closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "IGESCurveFile.h"
#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/SourceEntity.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/IGESBase.h"
#include "Entry/IGESDatabaseReader.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "support/ToolRun.h"

using iges_testing::CurveFile;
using iges_testing::File;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A closed form in file units of each curve entity, by directory number, before its transformation.
struct ClosedForm {
  std::function<CVector3d(double)> point;
};

std::map<int, ClosedForm> ClosedForms() {
  std::map<int, ClosedForm> forms;
  forms[1] = {[](double t) { return CVector3d{10 * t, 5 * t, 0}; }};
  forms[3] = {[](double t) { return CVector3d{10 * std::cos(t), 10 * std::sin(t), 2}; }};
  forms[5] = {[](double t) { return CVector3d{5 * std::cos(t), 3 * std::sin(t), 1}; }};
  forms[7] = {[](double t) { return CVector3d{1 / std::cos(t), std::tan(t), 0}; }};
  forms[9] = {[](double t) { return CVector3d{t, 2 * t * t, 0}; }};
  forms[13] = {[](double t) { return CVector3d{t, t * t, 0}; }};
  forms[37] = {[](double t) { return CVector3d{-6, 5 + t, 7}; }};  // moved by (5, 6, 7), turned about Z
  return forms;
}

class IGESEndToEndTest : public plan_test::PlanDatabaseTest {
protected:
  IGESEndToEndTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterIGESGeometryClasses();
    RegisterIGESDatabaseReader();
  }

  // Runs loader and archiver through the entry; the archived geometry loaded back into this database.
  EntityList RunThroughEntry(const File& file, const std::string& name) {
    const auto model = folder / (name + ".igs");
    std::ofstream(model, std::ios::binary) << file.Text();
    const auto archive = folder / (name + ".kra");
    const std::string macro =
        "// KESTRUM v5.0.14\n"
        "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
        "bool bDisplayDialogs = false;\n"
        "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + model.string() +
        "\\\"\"], bDisplayDialogs);\n"
        "entity ekPlan1 = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekPlan0, "
        "GetPlanOutputByIndex(ekPlan0, 0)], [s: \"FileName\"], [s: \"\\\"" + archive.string() +
        "\\\"\"], bDisplayDialogs);\n"
        // The entry answers for a plan that streams something: the box of the model, after the tessellation.
        "entity ekPlan2 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], bDisplayDialogs);\n"
        "entity ekPlan3 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan2], [s: ], [s: ], bDisplayDialogs);\n"
        "entity ekPlan4 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan3], [s: \"XMin\", \"XMax\", \"YMin\", "
        "\"YMax\"], [s: \"0.0000\", \"10.0000\", \"0.0000\", \"10.0000\"], bDisplayDialogs);\n"
        "return ekPlan4;\n}\n";
    std::ofstream(folder / (name + ".mco")) << macro;
    const testing_support::ToolRun run =
        testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / (name + ".mco")).string()});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find("loading them is not supported yet"), std::string::npos) << run.out;
    const CEntityKey loader = plan_test::MakeLoader(db, plan_test::Quoted(archive));
    EvaDatabaseLoaderPlan evaluator(&db, loader);
    EXPECT_TRUE(evaluator.Run(nullptr)) << run.out;
    const EntityList archived = plan_test::MembersOf(db, plan_test::GeometryOf(db, loader));
    // The archiver stores the loader's output collection; its members are the loaded entities.
    EntityList geometry;
    for (CEntityKey key : archived) {
      if (db.GetEntityTypeNumber(key) == 5106)
        for (CEntityKey member : plan_test::MembersOf(db, key)) geometry.Append(member);
      else
        geometry.Append(key);
    }
    return geometry;
  }

  std::unique_ptr<EvaCurve> Evaluate(CEntityKey key) {
    EvaluatorHolder<EvaSurface> noSurface;
    std::unique_ptr<EvaBase> evaluator(CreateGeometryEvaluator(&db, key, CEntityKey(), 0, 0, noSurface, -1, CEntityKey()));
    auto* curve = dynamic_cast<EvaCurve*>(evaluator.get());
    if (curve) evaluator.release();
    return std::unique_ptr<EvaCurve>(curve);
  }
};

TEST_F(IGESEndToEndTest, CurveFilesLoadThroughTheEntryInMillimetresAndInches) {
  const std::map<int, int> kTypes = {{1, 110}, {3, 100}, {5, 104}, {7, 104}, {9, 104}, {11, 106}, {13, 112},
                                     {15, 126}, {17, 130}, {19, 102}, {21, 116}, {23, 123}, {25, 314}, {27, 124},
                                     {29, 124}, {31, 124}, {33, 124}, {35, 124}, {37, 110}};
  for (const int unitFlag : {2, 1}) {
    SCOPED_TRACE(unitFlag == 2 ? "millimetres" : "inches");
    const File file = CurveFile(unitFlag);
    const EntityList geometry = RunThroughEntry(file, unitFlag == 2 ? "mm" : "inch");
    std::map<int, CEntityKey> byNumber;
    for (CEntityKey key : geometry) {
      CDtbObjectPtrR<CEntityBase> entity(db.AcquireEntity(key, AccessMode::Read, true));
      // The archive also brings back what the entities reference (their source, their colours).
      const auto* iges = dynamic_cast<const IGESBase*>(entity.get());
      if (!iges) continue;
      EXPECT_EQ(byNumber.count(iges->GetDirectorySequenceNumber()), 0u);
      byNumber[iges->GetDirectorySequenceNumber()] = key;
    }
    ASSERT_EQ(byNumber.size(), file.entities.size());
    for (const auto& [number, type] : kTypes) EXPECT_EQ(db.GetEntityTypeNumber(byNumber[number]), type) << number;

    // The units scale is kept in single precision.
    const double scale = unitFlag == 1 ? static_cast<double>(25.4f) : 1.0;
    {
      CEntityAttributesHolderR line(&db, byNumber[1], true);
      EXPECT_EQ(line->GetLevel(), 1);
      CEntityAttributesHolderR colour(&db, line->GetColourAt(0), true);
      EXPECT_EQ(colour->GetName().ToUtf8(), "IGES Predefined Colour");
      EXPECT_EQ(colour->GetNumber(), 2);
      CEntityAttributesHolderR moved(&db, byNumber[37], true);
      EXPECT_EQ(moved->GetLevel(), 4);
      CEntityAttributesHolderR custom(&db, moved->GetColourAt(0), true);
      EXPECT_EQ(custom->GetName().ToUtf8(), "IGES Custom Colour");
      const CEntityHolderR<CGeometryBase> geometryBase(&db, byNumber[37], true);
      const CEntityHolderR<CSourceEntity> source(&db, geometryBase->GetSourceReference(), true);
      EXPECT_EQ(source->GetUnitScale(), static_cast<float>(scale));
    }
    for (const auto& [number, form] : ClosedForms()) {
      SCOPED_TRACE(number);
      const auto curve = Evaluate(byNumber[number]);
      ASSERT_TRUE(curve);
      const CInterval range = curve->ParameterRange();
      std::vector<CVector3f> points;
      std::vector<std::uint32_t> words;
      curve->SamplePolyline(points, words);
      ASSERT_GE(points.size(), 2u);
      for (int i = 0; i <= 20; ++i) {
        const double t = range.lo + (range.hi - range.lo) * i / 20.0;
        const CVector3d expected = form.point(t) * scale;
        const CVector3d model = curve->ToModelCoordinates(curve->PointAt(t));
        EXPECT_NEAR(model.x, expected.x, 1e-9 * scale);
        EXPECT_NEAR(model.y, expected.y, 1e-9 * scale);
        EXPECT_NEAR(model.z, expected.z, 1e-9 * scale);
      }
    }
    // The offset curve is kept but has no evaluator.
    EXPECT_FALSE(Evaluate(byNumber[17]));
  }
}

}  // namespace
