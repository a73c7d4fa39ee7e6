// The plans that edit or re-expose other plans' passes and describe toolpaths, as entities: what they report
// as their type and strategy, the outputs they declare, what their runs add, and their records.

#include <gtest/gtest.h>

#include <cstring>

#include "../MemoryArchive.h"
#include "../Utility/UtilityPlanFixture.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Plans/Editing/CuttingParametersPlan.h"
#include "Plans/Editing/EditTrimSurfacesPlan.h"
#include "Plans/Editing/EditingPlanDialogs.h"
#include "Plans/Editing/PrimaryOutputPlans.h"
#include "Plans/Editing/TrimPassesPlans.h"
#include "Plans/Tools/CutterPage.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Tessellation/Entities/TriangulatedSurface.h"

namespace {

using namespace utility_test;


class EditingPlansTest : public UtilityPlanTest {
protected:
  // The plan fixture stands a bare plan in for Edited Passes; these tests want the real one.
  EditingPlansTest() {
    RegisterEntityClass(CEditedPassesPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CEditedPassesPlan(); });
  }
  CEntityKey Raster() { return CreateLikeMacro(5124, {}, {}); }
  CEntityKey EditOf(std::int32_t type, CEntityKey source) {
    return CreateLikeMacro(type, {{u"MachiningPassesIn", source}}, {});
  }
  CEntityKey MoveToPrimary(CEntityKey source, ParameterId output) {
    // The output is chosen by a parameter text, so the id is written out as a decimal number.
    return CreateLikeMacro(5208, {{u"SourcePlan", source}}, {{u"OutputID", IntToString(ToInt(output))}});
  }
  // Asks the stored entity, not a loose object, because an edit finds its type by way of its
  // source in the database. For an edit without a source this throws.
  std::int32_t PlanType(CEntityKey plan) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetPlanType();
  }
  CString Strategy(CEntityKey plan) { return EvaPlan(&db, plan).GetStringParameter(ParameterId::Strategy); }
};

// An edit reports the type and strategy of the passes it edits, through any chain of edits and moves.
TEST_F(EditingPlansTest, EditsReportTheTypeAndStrategyOfTheInnermostPasses) {
  // The chain is raster, surface trim 5151, holder trim 5209, boundary trim 5142, then a move to
  // primary 5208. The last one has to pass through four links to reach 5124.
  const CEntityKey raster = Raster();
  const CEntityKey surfaces = EditOf(5151, raster);
  const CEntityKey holder = EditOf(5209, surfaces);
  const CEntityKey boundaries = EditOf(5142, holder);
  const CEntityKey moved = MoveToPrimary(boundaries, ParameterId::MachiningPasses);
  for (CEntityKey plan : {surfaces, holder, boundaries, moved}) {
    EXPECT_EQ(PlanType(plan), 5124);
    EXPECT_EQ(Strategy(plan), Strategy(raster));
  }
  CEntityHolderR<CPlanBase> stored(&db, holder, true);
  // The stored type stays the edit's own, 5209, although GetPlanType answers 5124 for the same
  // entity. Code that needs to know which class it holds must ask for the stored type.
  EXPECT_EQ(stored->GetStoredType(), 5209);
  // The defaults are expressions on MachiningPassesIn, so an edit takes its surfaces and
  // boundaries from the passes it is given.
  EXPECT_EQ(stored->FindParameter(ParameterId::Surfaces).defaultExpression,
            CString(u"EvaluateE(MachiningPassesIn(), 6831)"));
  EXPECT_EQ(stored->FindParameter(ParameterId::ConstraintBoundaries).defaultExpression,
            CString(u"EvaluateE(MachiningPassesIn(), 6977)"));
}

TEST_F(EditingPlansTest, EditOutputsAndAnUnboundSourceIsRefused) {
  const CEntityKey raster = Raster();
  const CEntityKey surfaces = EditOf(5151, raster);
  const CEntityKey boundaries = EditOf(5142, raster);
  // Trimming to surfaces declares the passes that were cut away as a second output, of the same
  // collection type as those kept. Trimming to boundaries declares only the kept ones, so its
  // TrimmedOutPasses key is null.
  EXPECT_EQ(db.GetEntityTypeNumber(OutputOf(surfaces, ParameterId::MachiningPasses)), CollectionType::MachiningPasses);
  EXPECT_EQ(db.GetEntityTypeNumber(OutputOf(surfaces, ParameterId::TrimmedOutPasses)), CollectionType::MachiningPasses);
  EXPECT_FALSE(OutputOf(boundaries, ParameterId::MachiningPasses).IsNull());
  EXPECT_TRUE(OutputOf(boundaries, ParameterId::TrimmedOutPasses).IsNull());
  // Outside a database an edit is only what it is stored as; inside one it needs the passes it edits.
  EXPECT_EQ(CTrimPassesToSurfacePlan().GetPlanType(), 5151);
  CEntityKey unbound;
  // CreateEntity makes the entity without setting inputs, which leaves MachiningPassesIn unbound.
  ASSERT_TRUE(db.CreateEntity(5151, unbound));
  EXPECT_THROW(PlanType(unbound), CException);
}

// The chosen output becomes the primary one: under the first output's id when it has that output's type.
TEST_F(EditingPlansTest, MoveToPrimaryOutputReexposesTheChosenOutput) {
  const CEntityKey surfaces = EditOf(5151, Raster());
  // Trimmed-out passes have the type of the first output, so they appear under MachiningPasses. Id
  // 4711 names no output of the source: the move then exposes nothing, yet the plan itself is
  // still created.
  const struct {
    ParameterId outputId;
    ParameterId exposedId;
    ParameterId sourceId;
  } cases[] = {{ParameterId::TrimmedOutPasses, ParameterId::MachiningPasses, ParameterId::TrimmedOutPasses},
               {ParameterId::MachiningPasses, ParameterId::MachiningPasses, ParameterId::MachiningPasses},
               {ParameterId{4711}, ParameterId{}, ParameterId{}}};
  for (const auto& c : cases) {
    const CEntityKey moved = MoveToPrimary(surfaces, c.outputId);
    CEntityHolderR<CPlanBase> p(&db, moved, true);
    // A default ParameterId in the table marks a row that expects no output, and there is nothing
    // further to compare for it.
    if (c.exposedId == ParameterId{}) {
      EXPECT_TRUE(p->Outputs().empty()) << c.outputId;
      continue;
    }
    ASSERT_EQ(p->Outputs().size(), 1u) << c.outputId;
    EXPECT_EQ(p->Outputs()[0].id, c.exposedId);
    // The key is that of the source's own output, so the move points at the existing entity and
    // makes no copy.
    EXPECT_EQ(p->Outputs()[0].key, OutputOf(surfaces, c.sourceId));
    EXPECT_TRUE(Run(moved));
  }
  // Edited passes carry the tool of the plan the source edited.
  const CEntityKey edited = CreateLikeMacro(5210, {{u"SourcePlan", surfaces}}, {{u"OutputID", u"6832"}});
  CEntityHolderR<CPlanBase> p(&db, edited, true);
  // The expression goes through two plans: the inner part asks the source for the plan it edited,
  // the outer part reads the radius from that plan.
  EXPECT_EQ(p->FindParameter(ParameterId::ToolCornerRadius).defaultExpression,
            CString(u"EvaluateR((EvaluateE(SourcePlan(), 7088)), 6845)"));
  // The lower bound for the thickness is the negative corner radius, so it follows the tool: a
  // radius of 3 gives a bound of -3.
  EXPECT_EQ(p->FindParameter(ParameterId::ToolThicknessZ).validationExpression,
            CString(u"DDV_MinDistance(ToolThicknessZ(), -ToolCornerRadius())"));
}

TEST_F(EditingPlansTest, CuttingParametersShareTheirInputsToolpathAndFixTheFeedCeiling) {
  const CEntityKey linking = CreateLikeMacro(5163, {{u"MachiningPasses", Raster()}}, {});
  const CEntityKey parameters = CreateLikeMacro(5194, {{u"ToolpathIn", linking}}, {});
  // Checked first because two null keys would also compare equal in the next line.
  ASSERT_FALSE(OutputOf(linking, ParameterId::Toolpath).IsNull());
  EXPECT_EQ(OutputOf(parameters, ParameterId::Toolpath), OutputOf(linking, ParameterId::Toolpath));
  // Nothing but the input was set on this plan, so the values read below are its defaults.
  EvaPlan evaluator(&db, parameters);
  double ceiling = 0.0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::FeedrateControlMax, ceiling));
  EXPECT_EQ(ceiling, 100.0);
  std::int32_t tool = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::ToolpathToolNumber, tool));
  EXPECT_EQ(tool, 1);
  RealList feeds;
  ASSERT_TRUE(evaluator.GetListParameter(ParameterId::ToolpathFeedrates, feeds));
  EXPECT_EQ(feeds.Elements(), (std::vector<double>{10000, 2000, 4000, 6000}));
  EXPECT_TRUE(Run(parameters));
  CEntityKey unbound;
  ASSERT_TRUE(db.CreateEntity(5194, unbound));
  EvaPlan helper(&db, unbound);
  // The evaluator stands on an entity without ToolpathIn. As the toolpath output is the input's
  // own, there is nothing to share and creating the outputs throws.
  EXPECT_THROW(CCuttingParametersPlan().CreateOutputs(helper), CException);
}

// Over a plan that carries its own cutting data the sheet goes back to the expressions that read it; over any
// other plan the texts stay as they were stored.
TEST_F(EditingPlansTest, CuttingParametersSheetReadsTheCuttingDataOfItsInput) {
  const CEntityKey uv = CreateLikeMacro(5224, {}, {});
  const CEntityKey linking = CreateLikeMacro(5163, {{u"MachiningPasses", Raster()}}, {});
  // These are the seven parameters whose stored texts give way to the default expressions when the
  // input has cutting data. ToolpathComment is left out and must survive in both rounds.
  const ParameterId swapped[] = {ParameterId::ToolpathToolNumber, ParameterId::ToolpathSpindleSpeed,
                                 ParameterId::ToolpathCoolant,    ParameterId::FeedrateRapid,
                                 ParameterId::FeedrateRampDown,   ParameterId::FeedrateCutting,
                                 ParameterId::FeedrateRampUp};
  for (const CEntityKey input : {uv, linking}) {
    // Both inputs get a plan with the same stored texts, so a difference in what the sheet shows
    // comes from the input alone. Over the first, "1234" gives way to the default expression; over
    // the second it stays.
    const CEntityKey stored = CreateLikeMacro(5194, {{u"ToolpathIn", input}},
                                              {{u"FeedrateCutting", u"1234"}, {u"ToolpathToolNumber", u"7"},
                                               {u"ToolpathComment", u"\"kept\""}});
    CCuttingParametersDlg sheet(&db, stored);
    // The texts are settled while the dialog initialises, so they are read only after this call.
    ASSERT_TRUE(sheet.OnInitDialog());
    // The singleton of the type supplies the default expressions to compare with, which keeps
    // their wording out of this test.
    EvaPlan defaults(&db, db.GetSingletonEntity(5194));
    if (input == uv) {
      for (const ParameterId id : swapped) {
        EXPECT_EQ(sheet.GetParameterText(id), defaults.FindParameter(id).defaultExpression) << id;
      }
    }
    if (input == linking) {
      EXPECT_EQ(sheet.GetParameterText(ParameterId::FeedrateCutting), u"1234");
      EXPECT_EQ(sheet.GetParameterText(ParameterId::ToolpathToolNumber), u"7");
    }
    // What no cutting data holds stays the user's.
    EXPECT_EQ(sheet.GetParameterText(ParameterId::ToolpathComment), u"\"kept\"");
  }
}

TEST(FeedrateIndex, EachToolpathKindFeedsAtItsIndex) {
  // The kinds that feed have an index from 0 to 3. The last two rows give -1, which is no position
  // in a list, so a caller must test for it before using the result as an index.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {5037, 0}, {5072, 0}, {5073, 0}, {5078, 1}, {5036, 2}, {5076, 2}, {5088, 2}, {5089, 2},
      {5113, 2}, {5114, 2}, {5115, 2}, {5117, 2}, {5077, 3}, {5070, -1}, {5087, -1}};
  for (auto [type, index] : cases) EXPECT_EQ(FeedrateIndexOfToolpathType(type), index) << type;
}

// Tessellated surfaces list the surface they came from, meshes themselves, other kinds nothing.
TEST_F(EditingPlansTest, EditTrimSurfacesListsWhatTheTessellationsWereMadeFrom) {
  const CEntityKey cadSurface = Create(CollectionType::Entity);
  CEntityKey tessellated;
  {
    // The holder creates the surface and fills in `tessellated`; the braces end the write access
    // before the key is used further on.
    CEntityHolderW<CTriangulatedSurface> s(&db, tessellated, TriangulatedSurfaceType::Plain);
    s->sourceKey = cadSurface;
  }
  const CEntityKey mesh = Create(5034), other = Create(CollectionType::Entity);
  const CEntityKey tessellations = Create(CollectionType::Surface);
  {
    CEntityHolderW<CEntityCollection> c(&db, tessellations, true);
    for (CEntityKey k : {tessellated, mesh, other}) c->Add(k);
  }
  const CEntityKey source = Create(plan_test::kBarePlanType);
  // The plan under test takes a plan as its input, not a collection, so a bare plan is made to
  // offer the collection as its Tessellations output.
  Edit(source, [&](CPlanBase& p) { EXPECT_TRUE(p.AddExistingOutput(ParameterId::Tessellations, tessellations)); });
  const CEntityKey plan = CreateLikeMacro(5193, {{u"Tessellations", source}}, {});
  ASSERT_TRUE(Run(plan));
  const std::vector<CEntityKey> listed = Members(OutputOf(plan, ParameterId::Geometry));
  // Three members go in and two come out: the CAD surface in place of its tessellation, and the
  // mesh as itself. The size together with the two searches fixes the exact contents without
  // relying on their order.
  EXPECT_EQ(listed.size(), 2u);
  EXPECT_NE(std::find(listed.begin(), listed.end(), cadSurface), listed.end());
  EXPECT_NE(std::find(listed.begin(), listed.end(), mesh), listed.end());
}

TEST_F(EditingPlansTest, DialogsShowTheirPages) {
  const CEntityKey raster = Raster();
  // The holder trim shows the three pages of the surface trim with one more in front. The lists
  // are compared in order, so moving a page fails the test as well.
  const struct {
    CEntityKey plan;
    std::vector<std::int32_t> pages;
  } cases[] = {
      {EditOf(5151, raster), {6995, 7256, 7218}},
      {EditOf(5209, raster), {7249, 6995, 7256, 7218}},
      {EditOf(5142, raster), {6706, 6707}},
  };
  for (const auto& c : cases) {
    // The dialog is made from the plan's key alone, so this also checks that a dialog is
    // registered for each of the three types.
    const std::unique_ptr<CPlanBaseDlg> dialog = CreateRegisteredPlanDialog(&db, c.plan);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->PageTemplates(), c.pages);
  }
  // Row 1 is the holder trim. Its cutter page is reached through a base reference, and the pointer
  // form of dynamic_cast gives null for another page class, which the assertion catches before the
  // page is used.
  CTrimPassesToToolHolderDlg holder(&db, cases[1].plan);
  const auto* cutter = dynamic_cast<const CCutterPage*>(&holder.CutterPage());
  ASSERT_NE(cutter, nullptr);
  EXPECT_TRUE(cutter->HolderCheck());
}

// Archives that write software 4.0 headers.
class Version4Archive : public MemoryEntityArchive {
public:
  using MemoryEntityArchive::MemoryEntityArchive;
  // A reader that asks the archive for its version gets 4.0.0, whatever the bytes hold.
  bool GetVersion(int& major, int& minor, int& build) const override {
    major = 4, minor = 0, build = 0;
    return true;
  }
};

// Each record reads back; an unknown version is refused with 8012, a cut record by the archive; the surface and holder
// plans of software 4.0 have no version word of their own.
TEST_F(EditingPlansTest, RecordsReadBackAndRefuseWhatTheyCannotRead) {
  const CString refused = LoadResourceString(MessageId::ArchiveNewerVersion);
  for (std::int32_t type : {5142, 5151, 5209, 5208, 5210, 5193, 5194}) {
    std::unique_ptr<CEntityBase> written(CreateEntityObject(type));
    ASSERT_TRUE(written) << type;
    PlanMemoryArchive archive;
    written->Write(archive);
    std::unique_ptr<CEntityBase> read(CreateEntityObject(type));
    MemoryEntityArchive reader(archive.data, &db);
    read->Read(reader);
    // Reaching the end shows that Read takes exactly as many bytes as Write put out; a field
    // handled on one side only would show here.
    EXPECT_TRUE(reader.AtEnd()) << type;
    // Takes the bytes by value so that each attempt has its own copy. It returns the text of the
    // exception, or "(read)" when the record was accepted, so one comparison covers both outcomes.
    const auto failure = [&](std::vector<std::uint8_t> bytes) {
      MemoryEntityArchive bad(std::move(bytes), &db);
      std::unique_ptr<CEntityBase> target(CreateEntityObject(type));
      try {
        target->Read(bad);
      } catch (const CException& e) {
        return e.Text();
      }
      return CString(u"(read)");
    };
    std::vector<std::uint8_t> newer = archive.data;
    // The version word is the first four bytes of the record. The 2 must be a version that none of
    // these types knows, so a type whose record moves on to version 2 needs a higher number here.
    const std::int32_t two = 2;
    std::memcpy(newer.data(), &two, 4);
    EXPECT_EQ(failure(newer), refused) << type;
    // Half of the record is kept, so a record of 40 bytes ends after 20. Only the refusal is
    // checked, not its text, because it comes from the archive and not from the version check.
    std::vector<std::uint8_t> cut(archive.data.begin(), archive.data.begin() + archive.data.size() / 2);
    EXPECT_NE(failure(cut), CString(u"(read)")) << type;
  }
  for (std::int32_t type : {5151, 5209}) {
    std::unique_ptr<CEntityBase> written(CreateEntityObject(type));
    PlanMemoryArchive archive;
    written->Write(archive);
    // Leaving out the first four bytes removes the version word, which gives the layout of the
    // older record. The reader has to learn from the archive's version not to expect the word; if
    // it took one anyway, it would be four bytes out and not finish at the end.
    Version4Archive old(std::vector<std::uint8_t>(archive.data.begin() + 4, archive.data.end()), &db);
    std::unique_ptr<CEntityBase> read(CreateEntityObject(type));
    read->Read(old);
    EXPECT_TRUE(old.AtEnd()) << type;
  }
}

}  // namespace
