// The database-to-macro writer: the exact text of the program for small plan graphs, and programs that
// compile and rebuild the plans they were written from.

#include "MacroWriterFixture.h"

#include <array>
#include <random>

#include "Database/EntityCollection.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Holes/DrillingData.h"

namespace {

constexpr const char* kHeader =
    "// KESTRUM v1,0,0,0\r\n"
    "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\r\n{\r\n";

std::string ProgramText(const std::string& dialogs, const std::string& body, const std::string& returned) {
  return kHeader + ("\tbool bDisplayDialogs = " + dialogs + ";\r\n") + body + "\r\n\treturn [e: " + returned +
         "];\r\n}\r\n";
}

using DatabaseMacroWriter = MacroWriterTest;

TEST_F(DatabaseMacroWriter, StartsWithTheByteOrderMarkAndWritesADefaultPlanAsItsTypeAlone) {
  const EntityList plans = Make("return [e: CreatePlan(5124, [s: ], [e: ], [s: ], [s: ], false)];");
  const WrittenMacro written = Write(plans);
  EXPECT_TRUE(written.result);
  ASSERT_GE(written.bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(written.bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(written.bytes[1]), 0xFE);
  EXPECT_EQ(written.text, ProgramText("false",
                                  "\r\n\t// Raster Passes Plan\r\n"
                                  "\tentity ekPlan0 = CreatePlan(5124, [s: ], [e: ], [s: ], [s: ], bDisplayDialogs);\r\n",
                                  "ekPlan0"));
}

TEST_F(DatabaseMacroWriter, WritesAnInputPlanFirstAndASharedInputOnce) {
  const EntityList plans = Make(
      "entity loader = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"a.stl\\\"\"], false);"
      "entity top = CreatePlan(5155, [s: \"Entities\"], [e: loader], [s: ], [s: ], false);"
      "entity other = CreatePlan(5155, [s: \"Entities\"], [e: loader], [s: ], [s: ], false);"
      "return [e: top, other];");
  const WrittenMacro written = Write(plans, 1);
  EXPECT_TRUE(written.result);
  EXPECT_EQ(written.text,
            ProgramText("false",
                    "\r\n\t// Database Loader Plan\r\n"
                    "\tentity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"a.stl\\\"\"], true);\r\n"
                    "\r\n\t// Detect Top Surfaces Plan\r\n"
                    "\tentity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], bDisplayDialogs);\r\n"
                    "\r\n\t// Detect Top Surfaces Plan\r\n"
                    "\tentity ekPlan2 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], bDisplayDialogs);\r\n",
                    "ekPlan1, ekPlan2"));
}

TEST_F(DatabaseMacroWriter, DialogsOnAreSaidOnceInTheHeader) {
  const EntityList plans = Make("return [e: CreatePlan(5153, [s: ], [e: ], [s: ], [s: ], false)];");
  const WrittenMacro written = Write(plans, 2);
  EXPECT_NE(written.text.find("\tbool bDisplayDialogs = true;\r\n"), std::string::npos);
  EXPECT_NE(written.text.find("[s: ], [s: ], bDisplayDialogs);"), std::string::npos) << written.text;
}

struct EscapeCase {
  const char* name;
  std::string value;     // the parameter's value text
  std::string expected;  // what the written value list holds
};

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST_F(DatabaseMacroWriter, EscapesValuesAndCutsLongOnesBetweenEscapes) {
  const EscapeCase cases[] = {
      {"backslash and quote", R"("a\b"c")", R"("\"a\\b\"c\"")"},
      // 2,500 characters once escaped: pieces of 1020, 1020 and 460.
      {"long", "\"" + Repeat('x', 2496) + "\"",
       "\"\\\"" + Repeat('x', 1018) + "\" + \"" + Repeat('x', 1020) + "\" + \"" + Repeat('x', 458) + "\\\"\""},
      // A doubled backslash that would straddle the cut goes whole into the next piece.
      {"escape at the cut", "\"" + Repeat('x', 1017) + "\\\\" + "\"",
       "\"\\\"" + Repeat('x', 1017) + "\" + \"\\\\\\\\\\\"\""},
  };
  for (const EscapeCase& c : cases) {
    const CString quoted = QuotedMacroText(CString::FromUtf8(c.value));
    EXPECT_EQ(quoted.ToUtf8(), c.expected) << c.name;
  }
}

TEST_F(DatabaseMacroWriter, LongAndEscapedValuesComeBackUnchanged) {
  const std::string values[] = {R"("a\b"c")", "\"" + Repeat('y', 2496) + "\"",
                                "\"" + Repeat('x', 1017) + "\\\\\\\"" + Repeat('z', 1500) + "\""};
  for (const std::string& value : values) {
    testing_support::TestDatabase original;
    original->AttachPlanExecution(std::make_unique<AcceptingExecution>());
    CEntityKey plan;
    {
      CEntityHolderW<CPlanBase> created(original.get(), plan, 5153);
    }
    // Set the text straight on the plan: a macro literal of it would need the escaping under test.
    {
      CEntityHolderW<CPlanBase> writable(original.get(), plan, true);
      writable->FindParameter(ParameterId::FileName).defaultExpression = CString::FromUtf8(value);
    }
    std::swap(database_.database, original.database);
    const WrittenMacro written = Write(EntityList(false, {plan}));
    std::swap(database_.database, original.database);
    EXPECT_TRUE(written.result);
    testing_support::TestDatabase rebuilt;
    rebuilt->AttachPlanExecution(std::make_unique<AcceptingExecution>());
    const EntityList keys = Rebuild(written, rebuilt.get());
    ASSERT_EQ(keys.GetCount(), 1) << written.text.substr(0, 400);
    EXPECT_EQ(Image(*rebuilt, keys[0]), Image(*original, plan)) << value.substr(0, 60);
  }
}

TEST_F(DatabaseMacroWriter, WritesBoundaryCollectionsWithTheirAnglesInDegrees) {
  const EntityList plans = Make(
      "entity boundaries = Create2DBoundaryCollectionEx(90.0, 0.0, 0.0,"
      "  Create2DBoundary([r: 0.0, 0.0, 10.0, 0.0, 10.0, 5.0], [i: 0, 1, 2, 0], true));"
      "return [e: CreatePlan(5124, [s: \"ConstraintBoundaries\"], [e: boundaries], [s: ], [s: ], false)];");
  const WrittenMacro written = Write(plans);
  EXPECT_TRUE(written.result);
  EXPECT_NE(written.text.find("\r\n\t// 2D boundary\r\n\tentity ekBoundary0 = Create2DBoundary([r: 0, 0, 10, 0, 10, 5], [i: "),
            std::string::npos)
      << written.text;
  EXPECT_NE(written.text.find("\r\n\t// collection of 2D boundaries\r\n"
                              "\tentity ekBoundaryCollection1 = Create2DBoundaryCollectionEx(90, 0, 0, [e: ekBoundary0]);\r\n"),
            std::string::npos)
      << written.text;
  EXPECT_NE(written.text.find("[s: \"ConstraintBoundaries\"], [e: ekBoundaryCollection1]"), std::string::npos);

  testing_support::TestDatabase rebuilt;
  rebuilt->AttachPlanExecution(std::make_unique<AcceptingExecution>());
  const EntityList keys = Rebuild(written, rebuilt.get());
  ASSERT_EQ(keys.GetCount(), 1);
  std::swap(database_.database, rebuilt.database);
  const WrittenMacro again = Write(keys);
  std::swap(database_.database, rebuilt.database);
  EXPECT_EQ(again.text, written.text);
}

TEST_F(DatabaseMacroWriter, WritesCollectionsAndFrameWindowsBeforeThePlansThatUseThem) {
  const EntityList plans = Make(
      "entity a = CreatePlan(5155, [s: ], [e: ], [s: ], [s: ], false);"
      "entity b = CreatePlan(5155, [s: ], [e: ], [s: ], [s: ], false);"
      "entity plans = CreateCollectionEx([e: a, b], 5109);"
      "entity window = CreateFrameWindow([e: a]);"
      "return [e: CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: plans], [s: ], [s: ], false), window];");
  const WrittenMacro written = Write(plans);
  EXPECT_TRUE(written.result) << written.text;
  EXPECT_NE(written.text.find("\r\n\t// Collection of plans\r\n\tentity ekCollection2 = CreateCollectionEx([e: ekPlan0, ekPlan1], 5109);\r\n"),
            std::string::npos)
      << written.text;
  EXPECT_NE(written.text.find("\r\n\t// Frame window\r\n\tentity ekFrameWindow4 = CreateFrameWindow([e: ekPlan0]);\r\n"),
            std::string::npos)
      << written.text;
  EXPECT_NE(written.text.find("\r\n\treturn [e: ekPlan3, ekFrameWindow4];\r\n}\r\n"), std::string::npos);
}

TEST_F(DatabaseMacroWriter, FinishFlagsAddTheArchiverAndTheCloser) {
  const EntityList plans = Make("return [e: CreatePlan(5155, [s: ], [e: ], [s: ], [s: ], false)];");
  const std::string archiver =
      "\r\n\tentity ekArchiverBlockingCollection = CreateCollectionEx([e: ekPlan0], 5109);\r\n"
      "\tentity ekArchiverBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekArchiverBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n"
      "\tentity ekArchiverPlan = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekArchiverBlockingPlans, "
      "CreateCollectionEx(CreateFrameWindow([e: ekPlan0]), 5106)], [s: ], [s: ], bDisplayDialogs);\r\n";
  const auto closer = [](const std::string& blocking) {
    return "\r\n\tentity ekCloserBlockingCollection = CreateCollectionEx([e: " + blocking + "], 5109);\r\n"
           "\tentity ekCloserBlockingPlans = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekCloserBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n"
           "\tCreatePlan(5205, [s: \"BlockingPlans\"], [e: ekCloserBlockingPlans], [s: \"CloseApplication\"], [s: \"true\"], bDisplayDialogs);\r\n";
  };
  const std::pair<std::int32_t, std::string> cases[] = {
      {1, archiver}, {2, closer("ekPlan0")}, {3, archiver + closer("ekArchiverPlan")}};
  for (const auto& [flags, tail] : cases) {
    const WrittenMacro written = Write(plans, 0, flags);
    EXPECT_NE(written.text.find(tail + "\r\n\treturn [e: ekPlan0];\r\n}\r\n"), std::string::npos)
        << flags << "\n" << written.text;
    testing_support::TestDatabase rebuilt;
    rebuilt->AttachPlanExecution(std::make_unique<AcceptingExecution>());
    EXPECT_EQ(Rebuild(written, rebuilt.get()).GetCount(), 1) << flags;
  }
}

TEST_F(DatabaseMacroWriter, ProjectSettingsAndSelectedSurfacesOpenTheProgram) {
  const EntityList plans = Make(
      "entity tessellation = CreatePlan(5156, [s: ], [e: ], [s: ], [s: ], false);"
      "return [e: CreatePlan(5157, [s: \"Surfaces\"], [e: tessellation], [s: ], [s: ], false)];");
  const WrittenMacro written = Write(plans, 0, 0, true, true);
  EXPECT_TRUE(written.result);
  EXPECT_NE(written.text.find("\r\n\tentity ekTriangulatedSurfaces = GetSinglet(elSelectedPlans, 0);\r\n"
                              "\r\n\tentity ekProjectSettings = CreatePlan(5201, [s: ], [e: ], [s:], [s:], true);\r\n"),
            std::string::npos);
  EXPECT_NE(written.text.find("[s: \"Surfaces\"], [e: ekTriangulatedSurfaces]"), std::string::npos) << written.text;
  EXPECT_EQ(written.text.find("5156"), std::string::npos);
}

TEST_F(DatabaseMacroWriter, WhatTheLanguageCannotMakeGivesFalseAndACompleteProgram) {
  // A mesh read from a file, and a collection of a kind the writer leaves out.
  CEntityKey mesh, tessellations;
  {
    CEntityHolderW<CEntityBase> made(database_.get(), mesh, 5034);
  }
  {
    CEntityHolderW<CEntityCollection> made(database_.get(), tessellations, 5093);
  }
  const std::pair<CEntityKey, const char*> inputs[] = {{mesh, "mesh"}, {tessellations, "unnamed collection"}};
  for (const auto& [input, name] : inputs) {
    CMacroList key(CMacroType::Entity, false);
    key.AddEntity(input.Value());
    ASSERT_TRUE(Recompile("entity f(entity k) { return CreatePlan(5156, [s: \"Geometry\"], [e: k], [s: ], [s: ], false); }",
                          database_.get()));
    CMacroList result(CMacroType::Entity, false);
    ASSERT_TRUE(Program().CallFunction(u"f", &result, {&key})) << Log();
    const WrittenMacro written = Write(EntityList(false, {CEntityKey(result.GetEntity(0))}));
    EXPECT_FALSE(written.result) << name;
    EXPECT_TRUE(written.text.ends_with("\r\n}\r\n")) << name;
  }
}

// Random plan graphs with quotes, backslashes and long values: the written program compiles and rebuilds
// plans of the same types with the same parameter texts.
TEST_F(DatabaseMacroWriter, RandomPlanGraphsAreRebuiltAsTheyWere) {
  std::mt19937 random(20261217);
  const char* alphabet = "ab\\\"\" x1.";
  for (int round = 0; round < 12; ++round) {
    testing_support::TestDatabase original;
    original->AttachPlanExecution(std::make_unique<AcceptingExecution>());
    std::vector<CEntityKey> made;
    const int count = 2 + static_cast<int>(random() % 5);
    for (int i = 0; i < count; ++i) {
      const bool box = random() % 2 == 0;
      CEntityKey plan;
      {
        CEntityHolderW<CPlanBase> created(original.get(), plan, box ? 5157 : 5155);
      }
      CEntityHolderW<CPlanBase> writable(original.get(), plan, true);
      if (box) {
        std::string text = "\"";
        const std::size_t length = random() % 3 == 0 ? 1500 + random() % 1500 : random() % 30;
        for (std::size_t k = 0; k < length; ++k) text += alphabet[random() % 9];
        text += "\"";
        writable->FindParameter(ParameterId::DefaultEntityLabel).defaultExpression = CString::FromUtf8(text);
      }
      if (!made.empty() && random() % 2 == 0) {
        const CEntityKey input = made[random() % made.size()];
        writable->SetInputKey(writable->Inputs().empty() ? ParameterId{} : writable->Inputs().front().id, input);
      }
      made.push_back(plan);
    }
    EntityList last(false, {made.back()});
    std::swap(database_.database, original.database);
    const WrittenMacro written = Write(last);
    std::swap(database_.database, original.database);
    ASSERT_TRUE(written.result) << round;
    testing_support::TestDatabase rebuilt;
    rebuilt->AttachPlanExecution(std::make_unique<AcceptingExecution>());
    const EntityList keys = Rebuild(written, rebuilt.get());
    ASSERT_EQ(keys.GetCount(), 1) << round;
    std::vector<PlanImage> before, after;
    Images(*original, made.back(), before);
    Images(*rebuilt, keys[0], after);
    EXPECT_EQ(before, after) << round << "\n" << written.text.substr(0, 2000);
  }
}

}  // namespace

namespace {

// Position, direction, depth, diameter and bottom diameter of each datum of a drilling data plan's output.
std::vector<std::array<double, 9>> DrillingRecords(CEntityDatabase& database, CEntityKey plan) {
  CEntityKey output;
  {
    const CEntityHolderR<CPlanBase> p(&database, plan, true);
    output = p->GetOutputKey(ParameterId::DrillingData);
  }
  std::vector<std::array<double, 9>> records;
  const CEntityHolderR<CEntityCollection> collection(&database, output, true);
  for (const CEntityKey member : collection->members) {
    const CTypedDtbObjectPtrR<CDrillingData> datum(&database, member, true);
    const CVector3f& p = datum->GetPosition();
    const CVector3f& d = datum->GetDirection();
    records.push_back({p.x, p.y, p.z, d.x, d.y, d.z, datum->GetDepth(), datum->GetDiameter(), datum->GetBottomDiameter()});
  }
  return records;
}

}  // namespace

// A datum made from a point has no direction, which the function reading the records back refuses: it goes out
// with the plan's tool axis, along which it is drilled.
TEST_F(DatabaseMacroWriter, ADatumWithoutADirectionComesBackAlongTheToolAxis) {
  const EntityList plans = Make(
      "entity drill = CreatePlan(5221, [s: ], [e: ], [s: ], [s: ], false);"
      "AddDrillingDataToPlan(drill, [r: 10, 20, 0]);"
      "return [e: drill];");
  ASSERT_EQ(plans.GetCount(), 1);
  const WrittenMacro written = Write(plans);
  EXPECT_TRUE(written.result);
  EXPECT_NE(written.text.find("AddNewFormatDrillingDataToPlan([e: ekPlan0], [r: 10, 20, 0, 0, 0, 1, 0, 0, 0]);"),
            std::string::npos)
      << written.text;
  testing_support::TestDatabase second;
  second->AttachPlanExecution(std::make_unique<AcceptingExecution>());
  const EntityList rebuilt = Rebuild(written, second.get());
  ASSERT_EQ(rebuilt.GetCount(), 1);
  const std::vector<std::array<double, 9>> records = DrillingRecords(*second, rebuilt[0]);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], (std::array<double, 9>{10, 20, 0, 0, 0, 1, 0, 0, 0}));
}

// Each datum goes out as the nine values the macro function reads back, so a second datum is not shifted.
TEST_F(DatabaseMacroWriter, DrillingDataComeBackWholeRecordForRecord) {
  const EntityList plans = Make(
      "entity drill = CreatePlan(5221, [s: ], [e: ], [s: ], [s: ], false);"
      "AddNewFormatDrillingDataToPlan(drill, [r: 10, 10, 40, 0, 0, 1, 5, 6, 6, 30.5, 20, 40, 0, 1, 0, 7.5, 8, 4]);"
      "return [e: drill];");
  ASSERT_EQ(plans.GetCount(), 1);
  const std::vector<std::array<double, 9>> before = DrillingRecords(*database_, plans[0]);
  ASSERT_EQ(before.size(), 2u);
  const WrittenMacro written = Write(plans);
  EXPECT_TRUE(written.result);
  EXPECT_NE(written.text.find("AddNewFormatDrillingDataToPlan([e: ekPlan0], [r: 10, 10, 40, 0, 0, 1, 5, 6, 6, 30.5, "
                              "20, 40, 0, 1, 0, 7.5, 8, 4]);"),
            std::string::npos)
      << written.text;
  testing_support::TestDatabase second;
  second->AttachPlanExecution(std::make_unique<AcceptingExecution>());
  const EntityList rebuilt = Rebuild(written, second.get());
  ASSERT_EQ(rebuilt.GetCount(), 1);
  EXPECT_EQ(DrillingRecords(*second, rebuilt[0]), before);
}
