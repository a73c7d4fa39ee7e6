// What collections learn about tessellated members: their boxes as members are added, and their points
// measured along a direction through their evaluators.

#include <gtest/gtest.h>

#include "Database/CollectionRegistration.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/MeasureVectorRange.h"
#include "Database/TessCollection.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Evaluators/EvaTriangulatedSurface.h"
#include "Tessellation/Evaluators/TessMemberServices.h"
#include "Tessellation/TessellationClasses.h"
#include "tests/Tessellation/MeshFixtures.h"

using testing_support::TestDatabase;

namespace {

class TessMemberServicesTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterTriangulatedSurfaceEvaluators();
    InstallTessMemberServices();
    CEntityHolderW<CTriangulatedSurface> s(db.get(), plate, TriangulatedSurfaceType::Plain);
    tess_testing::FillPlate(*s.get(), 2, 10);
  }
  void TearDown() override { SetCollectionMemberServices(nullptr); }

  TestDatabase db;
  CEntityKey plate;
};

TEST_F(TessMemberServicesTest, CollectionBoxGrowsByTessellatedMembers) {
  CEntityKey key;
  CEntityHolderW<CTessSurfaceCollection> c(db.get(), key, CollectionType::Surface);
  c->Add(plate);
  EXPECT_EQ(c->Box().xmax, 10.0f);
  EXPECT_EQ(c->Box().ymin, 0.0f);
}

TEST_F(TessMemberServicesTest, MembersAreMeasuredThroughTheirEvaluators) {
  CMeasureVectorRange alongX({1, 0, 0}), diagonal({0.5f, 0.5f, 0});
  CMeasureVectorRange* const measures[] = {&alongX, &diagonal};
  CollectionMemberServices()->MeasureMember(*db.get(), plate, measures);
  EXPECT_EQ(alongX.Minimum(), 0.0f);
  EXPECT_EQ(alongX.Maximum(), 10.0f);
  EXPECT_EQ(diagonal.Maximum(), 10.0f);
  EXPECT_GT(alongX.Count(), 0);

  CEntityKey colour;
  {
    CEntityHolderW<CEntityBase> c(db.get(), colour, 5100);
  }
  try {
    CollectionMemberServices()->MeasureMember(*db.get(), colour, measures);
    ADD_FAILURE() << "a member without a tessellation evaluator was measured";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), ToInt(MessageId::EntityWrongTypeInEvaluator));
  }
}

}  // namespace
