// The descriptions of a catalogue's tips and holders for scripts, and plans that CreatePlan makes with their
// tool from a catalogue: the rows override the macro's values, and a catalogue that cannot be read leaves
// them with a logged error.

#include "SystemFunctionTestSupport.h"

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Plans/CataloguePlan.h"
#include "Plans/Framework/EvaPlan.h"
#include "Plans/Tools/ToolCatalogueFixture.h"

namespace {

constexpr std::int32_t kCutterDiameter = 7275;
constexpr std::int32_t kCornerRadius = 6845;
constexpr std::int32_t kHolderDefinition = 6968;

class ToolLibraryNativesTest : public SystemFunctionTest {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterPlanFramework();
    SystemFunctionTest::SetUp();
    backend_ = std::make_shared<CMapSettingsBackend>();
    KernelSettings::InstallBackend(backend_);
  }
  void TearDown() override {
    KernelSettings::InstallBackend(nullptr);
    SystemFunctionTest::TearDown();
  }
  void MakeCatalogue(const std::string& sql, const char16_t* name = u"Test") {
    const std::filesystem::path path = folder_ / (CString(name).ToUtf8() + ".db");
    tool_catalogue::BuildCatalogue(path, sql);
    ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, name,
                                CString::FromUtf8(path.string())));
  }
  std::string Description(const std::string& call) {
    EXPECT_TRUE(Recompile("string f() { return " + call + "; }", database_.get())) << Log();
    CMacroList result(CMacroType::String, false);
    EXPECT_TRUE(Program().CallFunction(u"f", &result)) << Log();
    return result.GetCount() == 1 ? result.GetString(0).ToUtf8() : "<none>";
  }
  CEntityKey Create(const std::string& names, const std::string& texts) {
    EXPECT_TRUE(Recompile("entity f() { return CreatePlan(5224, [s: ], [e: ], [s: " + names + "], [s: " + texts +
                              "], false); }",
                          database_.get()))
        << Log();
    CMacroList result(CMacroType::Entity, false);
    EXPECT_TRUE(Program().CallFunction(u"f", &result)) << Log();
    return result.GetCount() == 1 ? CEntityKey(result.GetEntity(0)) : CEntityKey();
  }
  double Real(CEntityKey plan, std::int32_t id) {
    EvaPlan evaluator(database_.get(), plan);
    double value = -99;
    EXPECT_TRUE(evaluator.GetParameter(id, value)) << id;
    return value;
  }

  TempFolder folder_;
  std::shared_ptr<CMapSettingsBackend> backend_;
  testing_support::TestDatabase database_;
};

TEST_F(ToolLibraryNativesTest, DescriptionsOfTipsAndHolders) {
  MakeCatalogue(std::string(tool_catalogue::kShopTables)
                    .append("INSERT INTO ToolTip (ToolTipID, Description) VALUES (6, NULL), (7, 12.5);"));
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", 5)"), "Ball 6");
  EXPECT_EQ(Description("GetToolHolderDescription(\"Test\", 2)"), "HSK 63");
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", 7)"), "12.5");
  EXPECT_TRUE(log_.empty()) << Log();
  // No such catalogue, no such row, and a missing file: the empty text, quietly.
  EXPECT_EQ(Description("GetToolTipDescription(\"Unknown\", 5)"), "");
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", -7)"), "");
  ASSERT_TRUE(backend_->Write(SettingsRoot::Maker, kToolLibraryCataloguesSection, u"Gone",
                              CString::FromUtf8((folder_ / "gone.db").string())));
  EXPECT_EQ(Description("GetToolHolderDescription(\"Gone\", 2)"), "");
  EXPECT_TRUE(log_.empty()) << Log();
  // A null description is the one error, logged.
  EXPECT_EQ(Description("GetToolTipDescription(\"Test\", 6)"), "");
  EXPECT_TRUE(Logged("The tool library catalogue Test could not be read: the Description is null")) << Log();
}

TEST_F(ToolLibraryNativesTest, CreatePlanTakesTheCatalogueRowsOverTheMacroValues) {
  MakeCatalogue(tool_catalogue::kShopTables);
  const CEntityKey plan = Create("\"ToolCutterDiameter\", \"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\", "
                                 "\"ToolLibraryToolHolderID\"",
                                 "\"10\", \"\\\"Test\\\"\", \"5\", \"2\"");
  ASSERT_FALSE(plan.IsNull());
  EXPECT_EQ(Real(plan, kCutterDiameter), 6.0);
  EXPECT_EQ(Real(plan, kCornerRadius), 3.0);
  EvaPlan evaluator(database_.get(), plan);
  RealList holder;
  ASSERT_TRUE(evaluator.GetListParameter(kHolderDefinition, holder));
  EXPECT_EQ(holder.GetCount(), 4);
  EXPECT_FALSE(Logged("tool library")) << Log();
}

TEST_F(ToolLibraryNativesTest, CreatePlanKeepsTheMacroValuesWhenTheCatalogueCannotBeRead) {
  MakeCatalogue("CREATE TABLE Other (x INTEGER);");
  const CEntityKey broken = Create("\"ToolCutterDiameter\", \"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\"",
                                   "\"8\", \"\\\"Test\\\"\", \"5\"");
  ASSERT_FALSE(broken.IsNull());
  EXPECT_EQ(Real(broken, kCutterDiameter), 8.0);
  EXPECT_TRUE(Logged("The tool library catalogue Test could not be read (no such table: ToolTip)")) << Log();
  log_.clear();
  const CEntityKey unknown = Create("\"ToolCutterDiameter\", \"ToolLibraryCatalogue\", \"ToolLibraryToolTipID\"",
                                    "\"8\", \"\\\"Shop tools\\\"\", \"5\"");
  ASSERT_FALSE(unknown.IsNull());
  EXPECT_EQ(Real(unknown, kCutterDiameter), 8.0);
  EXPECT_TRUE(Logged("The tool library catalogue Shop tools could not be opened: the plan keeps its own tool values."))
      << Log();
}

}  // namespace
