// The database loader reads VDA-FS files through the registered reader: the model's entities reach the
// loader's Geometry output, the file properties stay with the database, and broken files fail with the
// reader's message.

#include <gtest/gtest.h>

#include "Plans/DatabasePlanTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Entry/VDADatabaseReader.h"
#include "Formats/VDA/VDAFileProperties.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "VDAModel.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

class VDALoaderTest : public PlanDatabaseTest {
protected:
  VDALoaderTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterVDAGeometryClasses();
    RegisterVDADatabaseReader();
  }

  bool Load(const std::string& text, CEntityKey& loader) {
    loader = MakeLoader(db, Quoted(folder.Write("part.vda", text)));
    EvaDatabaseLoaderPlan evaluator(&db, loader);
    return evaluator.Run(nullptr);
  }
};

TEST_F(VDALoaderTest, ModelLoadsIntoGeometryWithItsProperties) {
  EXPECT_EQ(DetectDatabaseFileType(&db, CString::FromUtf8(folder.Write("part.vda", vda_testing::ModelText()).string())),
            DatabaseFileType::VDA);
  CEntityKey loader;
  ASSERT_TRUE(Load(vda_testing::ModelText(), loader));
  EXPECT_TRUE(ErrorLines().empty());
  // Every statement and the face's two loops.
  EXPECT_EQ(MembersOf(db, GeometryOf(db, loader)).GetCount(), 16 + 2);
  const auto kept = db.InputFileProperties();
  ASSERT_EQ(kept.size(), 1u);
  const auto* properties = dynamic_cast<const VDAFileProperties*>(kept.front().get());
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->TypeCounts().at(8142), 9);
}

// S1 is the FACE's surface, so the face stands for it; S2 is a surface of its own.
TEST_F(VDALoaderTest, TopSurfacesAreTheFaceAndTheFreeSurface) {
  RegisterDetectTopSurfacesPlan();
  CEntityKey loader;
  ASSERT_TRUE(Load(vda_testing::ModelText(), loader));
  std::map<CString, CEntityKey> named;
  for (const CEntityKey key : MembersOf(db, GeometryOf(db, loader))) {
    CEntityAttributesHolderR attributes(&db, key, true);
    if (attributes) named[attributes->GetName()] = key;
  }
  const CEntityKey plan = CreatePlanWithOutputs(
      CDetectTopSurfacesPlan::kTypeNumber, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Entities, loader); });
  ASSERT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
  CEntityHolderR<CPlanBase> p(&db, plan, true);
  CEntityHolderR<CEntityCollection> output(&db, p->GetOutputKey(ParameterId::Geometry), true);
  EXPECT_EQ(output->members.Elements(), (std::vector<CEntityKey>{named[u"S2"], named[u"F1"]}));
}

TEST_F(VDALoaderTest, BrokenFileFailsWithTheReadersMessage) {
  CEntityKey loader;
  const std::string text = vda_testing::ModelText();
  const std::string cut = text.substr(0, text.size() - 82);
  EXPECT_FALSE(Load(cut, loader));
  const CString path = CString::FromUtf8((folder / "part.vda").string());
  EXPECT_EQ(Trimmed(ErrorLines()),
            (std::vector<CString>{u"error: Bad VDA trailer",
                                  u"error: The VDA-FS file " + path +
                                      u" is damaged or cut short: nothing of it was loaded, so nothing of it is machined."}));
  EXPECT_TRUE(MembersOf(db, GeometryOf(db, loader)).IsEmpty());
}

}  // namespace
