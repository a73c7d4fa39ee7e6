// Hole detection does not depend on the part's scale: Open CASCADE's bearing, whose file says millimetres for
// a part of about a tenth of a unit, and the same file saying metres (a 101 x 122 x 31 mm part), give the same
// holes at the plan's default tolerances, their sizes in proportion.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Database/EntityCollection.h"
#include "HoleDatabaseTest.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DatabasePlans.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Holes/HoleData.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/support/ToolRun.h"

namespace {

using namespace plan_test;
namespace fs = std::filesystem;

const fs::path kBearing = "/usr/share/opencascade/data/iges/bearing.iges";

struct FoundHole {
  double diameter, depth;
  bool through;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class DetectHolesScaleTest : public HoleDatabaseTest {
protected:
  DetectHolesScaleTest() {
    RegisterTessellationEntityClasses();
    RegisterDatabasePlans();
  }

  // The holes the bundled detection example finds in the IGES text, by diameter.
  std::vector<FoundHole> Detect(const std::string& name, const std::string& text) {
    const fs::path model = folder.path() / (name + ".igs"), archive = folder.path() / (name + ".kra"),
                   macro = folder.path() / (name + ".mco");
    std::ofstream(model, std::ios::binary) << text;
    std::string example = ReadText(fs::path(MILLROOK_SOURCE_DIR) / "examples" / "detect_holes.mco.in");
    for (const auto& [key, value] : {std::pair{std::string("@MODEL@"), model.string()}, {"@ARCHIVE@", archive.string()}})
      for (std::size_t at = example.find(key); at != std::string::npos; at = example.find(key, at + value.size()))
        example.replace(at, key.size(), value);
    std::ofstream(macro) << example;
    const testing_support::ToolRun run =
        testing_support::RunTool(KERNEL_RUN_PATH, folder, {"--poll-interval", "1", macro.string()});
    EXPECT_EQ(run.out.find("\n100 "), std::string::npos) << run.out << run.err;
    if (!fs::exists(archive)) {
      ADD_FAILURE() << "no archive: " << run.err;
      return {};
    }
    const CEntityKey loader = Create(CDatabaseLoaderPlan::kTypeNumber);
    Edit<CDatabaseLoaderPlan>(loader, [&](CDatabaseLoaderPlan& plan) {
      plan.SetDefaultExpression(ParameterId::FileName, u"\"" + CString::FromUtf8(archive.string()) + u"\"");
      EXPECT_TRUE(plan.AddOutput(ParameterId::Geometry, 5106));
    });
    EvaDatabaseLoaderPlan evaluator(&db, loader);
    EXPECT_TRUE(evaluator.Run(nullptr));
    std::vector<FoundHole> holes;
    for (const CEntityKey& output : Members(OutputOf(loader, ParameterId::Geometry))) {
      if (db.GetEntityTypeNumber(output) != 5107) continue;
      for (const CEntityKey& collection : Members(output))
        for (const CEntityKey& key : Members(collection)) {
          const std::int32_t type = db.GetEntityTypeNumber(key);
          if (type != CHoleData::kTypeNumber && type != CConicalHoleData::kTypeNumber) continue;
          const CTypedDtbObjectPtrR<CHoleData> hole(&db, key, true);
          holes.push_back({hole->GetDiameter(), hole->GetDepth(), hole->IsThrough()});
        }
    }
    std::sort(holes.begin(), holes.end(), [](const FoundHole& a, const FoundHole& b) { return a.diameter < b.diameter; });
    return holes;
  }
};

TEST_F(DetectHolesScaleTest, BearingInMillimetresAndInMetresHasTheSameHoles) {
  if (!fs::exists(kBearing)) GTEST_SKIP() << kBearing << " is not installed (libocct-data-exchange-dev's data)";
  const std::string asFiled = ReadText(kBearing);
  // The global section's unit flag 2 (millimetres, "2HMM") becomes 6 (metres, "1HM"), columns kept.
  std::string inMetres = asFiled;
  const std::size_t flag = inMetres.find("1.,2,   G0000002");
  const std::size_t name = inMetres.find("2HMM,1,0.01,");
  ASSERT_NE(flag, std::string::npos);
  ASSERT_NE(name, std::string::npos);
  inMetres.replace(flag, 5, "1.,6,");
  inMetres.replace(name, 12, "1HM,1,0.01, ");
  const std::vector<FoundHole> small = Detect("millimetres", asFiled);
  const std::vector<FoundHole> large = Detect("metres", inMetres);
  ASSERT_EQ(small.size(), 4u) << "the bearing's four blind holes";
  ASSERT_EQ(large.size(), small.size());
  for (std::size_t i = 0; i < small.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(large[i].diameter, small[i].diameter * 1000.0, 1e-6 * large[i].diameter);
    // A depth ends where the hole's tessellation does, whose chords differ at the two scales.
    EXPECT_NEAR(large[i].depth, small[i].depth * 1000.0, 5e-4 * large[i].depth);
    EXPECT_EQ(large[i].through, small[i].through);
  }
}

}  // namespace
