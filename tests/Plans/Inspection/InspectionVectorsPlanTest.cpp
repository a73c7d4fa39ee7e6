// The inspection vectors plan: its declarations, the approach distance, the probe holder taken from the probe
// file by default, and runs that leave its vectors as they are.

#include <gtest/gtest.h>

#include "Database/TessCollection.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "tests/Plans/PlanTestSupport.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

using namespace plan_test;

// Each test works on a plan made by VectorsPlan, with the database and the Create and Edit helpers
// coming from the base fixture. Evaluators are built over the plan's key after its edits, so a
// test that changes an expression makes a new evaluator to read it.
class InspectionVectorsPlanTest : public PlanDatabaseTest {
protected:
  // The probe definitions belong to the KernelSettings singleton and outlive the test that loaded
  // them. Reloading in the destructor also covers a test body that an ASSERT left early.
  ~InspectionVectorsPlanTest() override { KernelSettings::Get().ReloadInspectionProbeDefinitions(u""); }

  // The InspectionVectors output is added by hand here; VectorCount and the tests that fill the
  // collection look it up by that id.
  CEntityKey VectorsPlan() {
    const CEntityKey plan = Create(CInspectionVectorsPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.AddOutput(ParameterId::InspectionVectors, CollectionType::InspectionVector, true));
    });
    return plan;
  }
  // The output key is read in an inner scope, so the hold on the plan ends before the collection
  // is opened.
  int VectorCount(CEntityKey plan) {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::InspectionVectors);
    }
    return CTypedDtbObjectPtrR<CInspectionVectorCollection>(&db, output, true)->members.GetCount();
  }
};

TEST_F(InspectionVectorsPlanTest, ApproachDistanceIsProbeRadiusPlusDistanceInDiameters) {
  struct Case {
    const char16_t* distance;
    const char16_t* diameter;
    double approach;
  };
  // The approach is diameter / 2 + distance * diameter: 4 / 2 + 0.25 * 4 = 3 and 6 / 2 + 2 * 6 =
  // 15. The row of nulls leaves the plan's own defaults in place, which give 9.
  const Case cases[] = {{nullptr, nullptr, 9.0}, {u"0.25", u"4", 3.0}, {u"2", u"6", 15.0}};
  for (const Case& c : cases) {
    const CEntityKey plan = VectorsPlan();
    if (c.distance) {
      Edit(plan, [&](CPlanBase& p) {
        EXPECT_TRUE(p.SetDefaultExpression(ParameterId::InspectionProbeDistance, c.distance));
        EXPECT_TRUE(p.SetDefaultExpression(ParameterId::InspectionProbeDiameter, c.diameter));
      });
    }
    EXPECT_EQ(EvaInspectionVectorsPlan(&db, plan).GetApproachDistance(), c.approach);
  }
}

TEST_F(InspectionVectorsPlanTest, DeclaresItsProbeAndFileSettings) {
  const CEntityKey plan = VectorsPlan();
  EvaPlan evaluator(&db, plan);
  CString name, type, extension;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionProbeName, name));
  EXPECT_EQ(name, CString(u"TS632"));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionFileType, type));
  EXPECT_EQ(type, CString(u"Heidenhain inspection files"));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionFileExtension, extension));
  EXPECT_EQ(extension, CString(u"tab"));
  double length = 0, snap = 0, shift = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionProbeLength, length));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionVectorSnapToHorizontal, snap));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionCircleZShift, shift));
  EXPECT_EQ(length, 102.0);
  EXPECT_EQ(snap, 2.0);
  EXPECT_EQ(shift, 3.0);
  // The folder is compared as the text of its default expression and is not evaluated, so the
  // check does not depend on where a project lies.
  EXPECT_EQ(evaluator.FindParameter(ParameterId::InspectionFolder).defaultExpression,
            CString(u"GetProjectDirectory()"));
  EXPECT_EQ(evaluator.FindParameter(ParameterId::InspectionFolder).quantityKind, QuantityKind::FileName);
}

TEST_F(InspectionVectorsPlanTest, HolderComesFromTheProbeFileByName) {
  TempFolder probes;
  // The section is found by the probe's name. Its P1 and P2 lines carry six numbers, while the
  // holder list has four values, the last being the 40.5 that ends P2.
  probes.Write("KSTMInspect.ini",
               "[Parameter]\n[Tastertypen/Probetypes]\nT1=TS632\nT2=#\n[TS632]\nP1=3,0,0\nP2=10,0,40.5\nP3=#\n");
  KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8(probes.path().string()));
  const CEntityKey plan = VectorsPlan();
  {
    // This evaluator ends with its scope, before the plan is edited; the changed probe name is
    // read by a second one.
    EvaPlan evaluator(&db, plan);
    RealList holder;
    ASSERT_TRUE(evaluator.GetListParameter(ParameterId::InspectionProbeHolder, holder));
    ASSERT_EQ(holder.GetCount(), 4);
    EXPECT_EQ(holder[3], 40.5);
  }
  // The value is an expression, so the inner quotes are needed to make TS640 a string.
  Edit(plan,
       [&](CPlanBase& p) { EXPECT_TRUE(p.SetDefaultExpression(ParameterId::InspectionProbeName, u"\"TS640\"")); });
  EvaPlan evaluator(&db, plan);
  RealList holder;
  // A probe without a section in the file is not an error: the call still succeeds and the list
  // comes back empty.
  ASSERT_TRUE(evaluator.GetListParameter(ParameterId::InspectionProbeHolder, holder));
  EXPECT_TRUE(holder.IsEmpty());
}

TEST_F(InspectionVectorsPlanTest, RunsKeepTheVectorsAndTheRecordReadsBack) {
  const CEntityKey plan = VectorsPlan();
  CEntityKey output;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    output = p->GetOutputKey(ParameterId::InspectionVectors);
  }
  for (int i = 0; i < 2; ++i) {
    CEntityKey vector;
    { CEntityHolderW<CInspectionVector> v(&db, vector, CInspectionVector::kTypeNumber); }
    CTypedDtbObjectPtrW<CInspectionVectorCollection>(&db, output, true)->Add(vector);
  }
  // The plan has no input here, so a run has nothing to take over and must leave the two vectors
  // alone, the second time as well.
  for (int run = 0; run < 2; ++run) {
    EvaInspectionVectorsPlan evaluator(&db, plan);
    ASSERT_TRUE(evaluator.Execute(nullptr));
    EXPECT_EQ(VectorCount(plan), 2);
  }
  EXPECT_TRUE(CTypedDtbObjectPtrR<CInspectionVectorCollection>(&db, output, true)->IsChanged());

  MemoryEntityArchive archive;
  // The record is written from a plan that was never stored in the database; the first integer
  // read back must be 1.
  CInspectionVectorsPlan().Write(archive);
  MemoryEntityArchive reader = archive.Reader();
  EXPECT_EQ(reader.ReadInt(), 1);
}

TEST_F(InspectionVectorsPlanTest, TakesTheVectorsItsInputPublishedOnce) {
  // An input plan that published a loaded vector collection of two vectors, one of them again on its own, and
  // one loose vector.
  const auto makeVector = [&] {
    CEntityKey key;
    { CEntityHolderW<CInspectionVector> v(&db, key, CInspectionVector::kTypeNumber); }
    return key;
  };
  const CEntityKey first = makeVector(), second = makeVector(), loose = makeVector();
  const CEntityKey loaded = VectorsPlan();
  CEntityKey loadedCollection;
  {
    const CEntityHolderR<CPlanBase> p(&db, loaded, true);
    loadedCollection = p->GetOutputKey(ParameterId::InspectionVectors);
  }
  {
    CTypedDtbObjectPtrW<CInspectionVectorCollection> c(&db, loadedCollection, true);
    c->Add(first);
    c->Add(second);
  }
  const CEntityKey source = Create(kBarePlanType);
  const CEntityKey published = Create(CPlanCollection::kTypeNumber);
  Edit<CEntityBase>(published, [&](CEntityBase& e) {
    auto& members = dynamic_cast<CPlanCollection&>(e).members;
    members.Add(first);  // an archive publishes its collection's vectors on their own too
    // The vector `first` can now be reached twice, directly and through this nested collection, so
    // expanding the three members gives four vectors of which three are distinct.
    members.Add(loadedCollection);
    members.Add(loose);
  });
  Edit(source, [&](CPlanBase& p) { EXPECT_TRUE(p.AddExistingOutput(ParameterId{9}, published)); });
  const CEntityKey plan = VectorsPlan();
  // The vectors reach the plan through its Surfaces input, not through a parameter of their own.
  Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::Surfaces, source); });
  // The second run must give the same three members in the same order, so a run may not append to
  // what the last one left.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(EvaInspectionVectorsPlan(&db, plan).Execute(nullptr));
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::InspectionVectors);
    }
    // The list is copied, because the pointer object it is read through lives only until the end
    // of this statement.
    const EntityList members = CTypedDtbObjectPtrR<CInspectionVectorCollection>(&db, output, true)->members;
    ASSERT_EQ(members.GetCount(), 3);
    EXPECT_EQ(members[0], first);
    EXPECT_EQ(members[1], second);
    EXPECT_EQ(members[2], loose);
  }
}

}  // namespace
