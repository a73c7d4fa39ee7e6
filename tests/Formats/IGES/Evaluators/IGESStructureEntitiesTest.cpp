// The structure entities on their own: the matrix's determinant and archive order, the matrix chain
// services that instancing builds on, and the archive records of the entity base and its classes.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/NullEntity.h"
#include "Formats/IGES/Entities/Curves/IGESCircularArc.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Formats/IGES/Entities/Structure/IGESNull.h"
#include "Formats/IGES/Entities/Curves/IGESRationalBSplineCurve.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "support/MemoryEntityArchive.h"

using testing_support::TestDatabase;

namespace {

using Values = IGESTransformationMatrix::Values;

// Gives each test its own database with the IGES geometry classes registered, and makes that
// database the thread's current one for the life of the test.
class IGESStructureTest : public ::testing::Test {
protected:
  IGESStructureTest() { RegisterIGESGeometryClasses(); }

  // Stores one matrix and returns its key. The parent is the next matrix in the chain, applied
  // after this one; a null parent ends the chain, so chains are built from their last matrix
  // backwards.
  CEntityKey Matrix(const Values& values, CEntityKey parent = CEntityKey()) {
    CEntityKey key;
    CEntityHolderW<IGESTransformationMatrix> matrix(db.get(), key, 124);
    matrix->SetValues(values);
    matrix->SetTransformation(parent);
    return key;
  }

  TestDatabase db;
  // Declared after db because it takes its pointer: members are built in order and destroyed in
  // reverse, so the scope ends before the database goes.
  CThreadDatabaseScope scope_{db.get()};
};

TEST_F(IGESStructureTest, DeterminantAndArchiveOrder) {
  IGESTransformationMatrix matrix;
  // Values run row by row as 3 x 4, with the translation at indices 3, 7 and 11. The point (1, 1,
  // 1) therefore goes to (1+5, 1+6, 1+7), while a vector ignores the translation and stays as it
  // is.
  matrix.SetValues({1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7});
  EXPECT_EQ(matrix.GetDeterminant(), 1.0);
  EXPECT_EQ(matrix.TransformPoint({1, 1, 1}), (CVector3d{6, 7, 8}));
  EXPECT_EQ(matrix.TransformVector({1, 1, 1}), (CVector3d{1, 1, 1}));
  MemoryEntityArchive out;
  matrix.Write(out);
  // The last thirteen doubles: the rotation row by row, the translation, the determinant.
  ASSERT_GE(out.bytes.size(), 13 * sizeof(double));
  double tail[13];
  std::memcpy(tail, out.bytes.data() + out.bytes.size() - sizeof tail, sizeof tail);
  // The archive order differs from the order in memory: 5, 6 and 7 leave their rows and follow the
  // nine rotation values, and the determinant comes last. Read has to put them back into the rows.
  const double expected[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7, 1};
  for (int i = 0; i < 13; ++i) EXPECT_EQ(tail[i], expected[i]) << i;
  IGESTransformationMatrix back;
  MemoryEntityArchive in = out.Reader();
  back.Read(in);
  EXPECT_EQ(back.GetValues(), matrix.GetValues());

  IGESTransformationMatrix mirror;
  // Flipping z alone gives 1 * 1 * -1, so the determinant keeps its sign and tells a mirror from a
  // rotation.
  mirror.SetValues({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0});
  EXPECT_EQ(mirror.GetDeterminant(), -1.0);
}

// A rotation built from three angles maps each unit axis where the quaternion of those angles takes it,
// carries no translation and has determinant 1.
TEST_F(IGESStructureTest, RotationFromAnglesMatchesTheQuaternion) {
  const CRotationAngles cases[] = {{0, 0, 0}, {0, 0, 90}, {30, 0, 0}, {10, 20, 30}, {-45, 135, 270}};
  for (const CRotationAngles& angles : cases) {
    SCOPED_TRACE(testing::Message() << angles.a << " " << angles.b << " " << angles.c);
    IGESTransformationMatrix matrix;
    matrix.SetFromRotation(angles);
    const CQuaternion rotation(angles);
    const CVector3d axes[3] = {rotation.AxisX(), rotation.AxisY(), rotation.AxisZ()};
    const CVector3d units[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k) {
      // With no translation, the image of unit axis k is column k of the rotation. Going through
      // TransformPoint rather than TransformVector lets a stray translation show up here too.
      const CVector3d image = matrix.TransformPoint(units[k]);
      EXPECT_NEAR(image.x, axes[k].x, 1e-15);
      EXPECT_NEAR(image.y, axes[k].y, 1e-15);
      EXPECT_NEAR(image.z, axes[k].z, 1e-15);
    }
    EXPECT_EQ(matrix.TransformPoint({0, 0, 0}), (CVector3d{0, 0, 0}));
    EXPECT_NEAR(matrix.GetDeterminant(), 1.0, 1e-12);
  }
}

// A matrix is shared only when everything passed in agrees. Each of the last three calls changes
// one argument from the first call, and each must give another key.
TEST_F(IGESStructureTest, FindOrCreateSharesEqualMatrices) {
  const Values shift{1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3};
  const CEntityKey a = FindOrCreateTransformationMatrix(db.get(), CEntityKey(), shift, 1.0, CEntityKey());
  EXPECT_EQ(FindOrCreateTransformationMatrix(db.get(), CEntityKey(), shift, 1.0, CEntityKey()), a);
  Values other = shift;
  // Index 3 is the x translation, so the two matrices differ in a single value.
  other[3] = 1.5;
  EXPECT_NE(FindOrCreateTransformationMatrix(db.get(), CEntityKey(), other, 1.0, CEntityKey()), a);
  EXPECT_NE(FindOrCreateTransformationMatrix(db.get(), CEntityKey(), shift, 2.0, CEntityKey()), a);
  EXPECT_NE(FindOrCreateTransformationMatrix(db.get(), CEntityKey(), shift, 1.0, a), a);
}

// The entity's chain is first, then second, with outer to be added at the end. The point (1, 0, 0)
// moves to (6, 6, 7), turns to (-6, 6, 7) and doubles to (-12, 12, 14); another order would give
// another point.
TEST_F(IGESStructureTest, CopyTransformationChainAppliesTheOuterChainLast) {
  const Values second{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
  const Values first{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7};
  const CEntityKey secondKey = Matrix(second);
  const CEntityKey firstKey = Matrix(first, secondKey);
  const CEntityKey outer = Matrix({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0});
  // Holds a circular arc despite its name; only its transformation matters here.
  CEntityKey line;
  {
    CEntityHolderW<IGESCircularArc> entity(db.get(), line, 100);
    entity->SetTransformation(firstKey);
  }
  CEntityKey bare;
  { CEntityHolderW<IGESCircularArc> entity(db.get(), bare, 100); }
  // With at most one of the two chains present there is nothing to join, so the result is null or
  // the existing head key, and no matrix is copied.
  EXPECT_TRUE(CopyTransformationChain(db.get(), bare, CEntityKey()).IsNull());
  EXPECT_EQ(CopyTransformationChain(db.get(), bare, outer), outer);
  EXPECT_EQ(CopyTransformationChain(db.get(), line, CEntityKey()), firstKey);

  // Joining needs copies: hanging outer on the stored second matrix would also move whatever else
  // uses that chain.
  const CEntityKey copy = CopyTransformationChain(db.get(), line, outer);
  ASSERT_NE(copy, firstKey);
  CTypedDtbObjectPtrR<IGESTransformationMatrix> copiedFirst(db.get(), copy, true);
  EXPECT_EQ(copiedFirst->GetValues(), first);
  const CEntityKey copiedSecondKey = copiedFirst->GetTransformation();
  ASSERT_NE(copiedSecondKey, secondKey);
  CTypedDtbObjectPtrR<IGESTransformationMatrix> copiedSecond(db.get(), copiedSecondKey, true);
  EXPECT_EQ(copiedSecond->GetValues(), second);
  // The last copy points at outer itself, which is shared and not copied.
  EXPECT_EQ(copiedSecond->GetTransformation(), outer);
  // The entity's own chain is left as it was.
  CTypedDtbObjectPtrR<IGESTransformationMatrix> original(db.get(), firstKey, true);
  EXPECT_EQ(original->GetTransformation(), secondKey);
}

TEST_F(IGESStructureTest, RecordsRoundTripAndRefuseUnknownVersions) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<IGESBase>()> make;
  };
  const Case cases[] = {
      {"null", [] {
         auto entity = std::make_unique<IGESNull>(212);
         // Reads as the digit pairs 01 02 03 04, so each status field has a different value and a
         // swap would be noticed.
         entity->SetStatusNumber(1020304);
         entity->SetFormNumber(3);
         return std::unique_ptr<IGESBase>(std::move(entity));
       }},
      {"composite", [] {
         auto entity = std::make_unique<IGESCompositeCurve>();
         entity->SetCurves({CEntityKey(7), CEntityKey(9)}, nullptr);
         return std::unique_ptr<IGESBase>(std::move(entity));
       }},
      {"B-spline", [] {
         auto entity = std::make_unique<IGESRationalBSplineCurve>();
         entity->SetQuadraticBezier({0, 0}, {1, 1}, {2, 0});
         return std::unique_ptr<IGESBase>(std::move(entity));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto original = c.make();
    MemoryEntityArchive out;
    original->Write(out);
    const auto back = c.make();
    MemoryEntityArchive in = out.Reader();
    back->Read(in);
    // A reader that stopped short would leave the next record in an archive starting at the wrong
    // byte.
    EXPECT_TRUE(in.AtEnd());
    MemoryEntityArchive again;
    back->Write(again);
    EXPECT_EQ(again.bytes, out.bytes);
    EXPECT_EQ(back->GetBlankStatus(), original->GetBlankStatus());
    // The entity base's own version follows the class version: 2 is newer than any reader knows.
    std::vector<std::uint8_t> newer = out.bytes;
    // Bytes 0 to 3 hold the class version and stay valid, so the refusal has to come from the
    // entity base's own check.
    newer[4] = 2;
    MemoryEntityArchive newerIn(newer);
    try {
      c.make()->Read(newerIn);
      ADD_FAILURE() << "a newer record was read";
    } catch (const CEntityArchiveException& e) {
      // The exception type alone could stand for another archive error; the message id ties the
      // failure to the version.
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
    }
  }
}

TEST_F(IGESStructureTest, NullRecordsOfOlderArchivesStillRead) {
  // The placeholder of the layer below writes the geometry record where the entity base now stands.
  CNullEntity older(212);
  // A key other than the default, so the check at the end shows that it was really read from the
  // older record.
  older.SetSourceReference(CEntityKey(5));
  MemoryEntityArchive out;
  older.Write(out);
  IGESNull back;
  MemoryEntityArchive in = out.Reader();
  back.Read(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(back.GetRepresentedType(), 212);
  EXPECT_EQ(back.GetSourceReference(), CEntityKey(5));
}

TEST(IGESBaseStatus, SplitsTheStatusNumber) {
  IGESNull entity;
  // The leading zero is dropped: 1020304 is 01 02 03 04, two decimal digits per field.
  entity.SetStatusNumber(1020304);
  EXPECT_EQ(entity.GetBlankStatus(), 1);
  EXPECT_EQ(entity.GetSubordinateSwitch(), 2);
  EXPECT_EQ(entity.GetEntityUseFlag(), 3);
  EXPECT_EQ(entity.GetHierarchy(), 4);
  // The first argument admits blanked entities and the second admits physically dependent ones.
  // Blank status 1 fails here although the second is true.
  EXPECT_FALSE(entity.IsSelectable(false, true));  // blanked
  EXPECT_TRUE(entity.IsSelectable(true, false));   // logically dependent only
  // This is 00 03 00 00: not blanked, subordinate switch 3. Switch 2 passed above without the
  // second argument, but 3 needs it.
  entity.SetStatusNumber(30000);
  EXPECT_FALSE(entity.IsSelectable(true, false));  // physically dependent too
  EXPECT_TRUE(entity.IsSelectable(true, true));
}

}  // namespace
