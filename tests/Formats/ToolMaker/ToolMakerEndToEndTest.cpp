// A ToolMaker database of every item kind through the database loader: in this process (the loader's file
// properties and messages), and through the kernel's entry (kernel-run) with the machining macro, which
// machines its surfaces; archived there and read back here with one entity per live item, its attributes and
// the trimmed surface.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "TMModel.h"
#include "Formats/ToolMaker/Entities/TMBase.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Entry/TMDatabaseReader.h"
#include "support/ToolRun.h"

using namespace tm_testing;

namespace {

class ToolMakerEndToEndTest : public plan_test::PlanDatabaseTest {
protected:
  ToolMakerEndToEndTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterToolMakerDatabaseReader();
  }

  bool Logged(const std::string& text) const {
    const auto lines = ErrorLines();
    return std::any_of(lines.begin(), lines.end(),
                       [&](const CString& line) { return line.ToUtf8().find(text) != std::string::npos; });
  }
  EntityList Load(const std::filesystem::path& path, CEntityKey& loader, bool expectLoaded = true) {
    loader = plan_test::MakeLoader(db, plan_test::Quoted(path));
    EvaDatabaseLoaderPlan evaluator(&db, loader);
    EXPECT_EQ(evaluator.Run(nullptr), expectLoaded);
    return plan_test::MembersOf(db, plan_test::GeometryOf(db, loader));
  }
};

// An item that cannot be read fails the load, naming the item and the file: the other items are not the part.
TEST_F(ToolMakerEndToEndTest, LoaderPlanRefusesADatabaseWithAnItemItCannotRead) {
  Database model = EveryKind();
  // The line's body moved past the end of the file.
  model.items[1].body.clear();
  std::string bytes = model.Bytes();
  const std::int32_t outside = 0x7ffffff0;
  std::memcpy(bytes.data() + (Database::kDirectoryIndex - 1 + 14) * 4, &outside, 4);
  CEntityKey loader;
  const std::filesystem::path path = folder.Write("part.dtb", bytes);
  EXPECT_TRUE(Load(path, loader, false).IsEmpty());
  EXPECT_TRUE(Logged("Failed to input parameter record 2."));
  EXPECT_TRUE(Logged("The ToolMaker file " + path.string() +
                     " is damaged or cut short: nothing of it was loaded, so nothing of it is machined."));
  EXPECT_TRUE(db.InputFileProperties().empty());
}

TEST_F(ToolMakerEndToEndTest, LoaderPlanKeepsTheProperties) {
  CEntityKey loader;
  const EntityList geometry = Load(folder.Write("part.dtb", EveryKind().Bytes()), loader);
  // 17 items, the biarc's matrix and the trimmed surface.
  EXPECT_EQ(geometry.GetCount(), 19);
  EXPECT_FALSE(Logged("error:"));
  EXPECT_TRUE(Logged("pctrim(9) required by surface PL(1) does not exist. The surface will be loaded untrimmed."));
  EXPECT_FALSE(Logged("not supported"));
  const auto kept = db.InputFileProperties();
  ASSERT_EQ(kept.size(), 1u);
  const auto* properties = dynamic_cast<const CTMFileProperties*>(kept.front().get());
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->header.version, 9996);
  EXPECT_EQ(properties->TypeCounts().at(1013), 2);
}

TEST_F(ToolMakerEndToEndTest, MachiningMacroLoadsTheDatabaseThroughTheEntry) {
  for (const std::int32_t version : {9996, 8996}) {
    SCOPED_TRACE(version);
    const std::string name = "part" + std::to_string(version);
    const auto model = folder.Write(name + ".dtb", EveryKind(version).Bytes());
    const auto archive = folder / (name + ".kra");
    std::ifstream in(MILLROOK_SOURCE_DIR "/examples/raster_linking.mco.in");
    std::string macro((std::istreambuf_iterator<char>(in)), {});
    macro.replace(macro.find("@MODEL@"), 7, model.string());
    // The archiver keeps what the loader read, whatever the later plans make of it.
    const std::string archiver = "entity ekArchive = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], "
                                 "[e: ekPlan0, GetPlanOutputByIndex(ekPlan0, 0)], [s: \"FileName\"], [s: \"\\\"" +
                                 archive.string() + "\\\"\"], bDisplayDialogs);\n";
    macro.insert(macro.find("// Detect Top Surfaces Plan"), archiver);
    std::ofstream(folder / (name + ".mco")) << macro;
    const testing_support::ToolRun run =
        testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", (folder / (name + ".mco")).string()});
    EXPECT_EQ(run.out.find("not supported yet"), std::string::npos) << run.out;
    // Its surfaces are tessellated and machined: a toolpath of cutting points to its end, no failed plan.
    int cutting = 0;
    bool status = false;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      status |= line.rfind("100 ", 0) == 0;
      cutting += line.rfind("400 ", 0) == 0 && line.size() > 2 && line.substr(line.size() - 2) == " 2";
    }
    EXPECT_FALSE(status) << run.out.substr(0, 2000);
    EXPECT_GT(cutting, 100);
    EXPECT_NE(run.out.find("\n700"), std::string::npos);
    CEntityKey loader;
    EntityList geometry;
    for (CEntityKey key : Load(archive, loader)) {
      if (db.GetEntityTypeNumber(key) == 5106)
        for (CEntityKey member : plan_test::MembersOf(db, key)) geometry.Append(member);
      else
        geometry.Append(key);
    }
    int trimmed = 0, toolMaker = 0;
    for (CEntityKey key : geometry) {
      const std::int32_t type = db.GetEntityTypeNumber(key);
      if (type < 1000 || type > 1100) continue;
      ++toolMaker;
      if (type == TMTrimmedSurface::kTypeNumber) ++trimmed;
    }
    EXPECT_EQ(toolMaker, version == 9996 ? 18 : 15);
    EXPECT_EQ(trimmed, version == 9996 ? 1 : 0);
    // The sphere kept its level and colour, and still evaluates to its closed form after the archive.
    for (CEntityKey key : geometry) {
      if (db.GetEntityTypeNumber(key) != 1007) continue;
      CEntityAttributesHolderR attributes(&db, key, true);
      EXPECT_EQ(attributes->GetName(), CString(u"SP"));
      EXPECT_EQ(attributes->GetLevel(), 4);
      EvaluatorHolder<EvaSurface> none, sphere;
      sphere.Assign(CreateGeometryEvaluator(&db, key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
      const CVector3d equator = sphere->Evaluate(1, 1);
      EXPECT_NEAR(equator.x, 60, 1e-12);
      EXPECT_NEAR(equator.y, 3, 1e-12);
      EXPECT_NEAR(equator.z, 0, 1e-12);
    }
  }
}

}  // namespace
