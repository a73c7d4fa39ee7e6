/*
 * Opens read and write references and holders on one sample entity and checks the access each
 * takes on its record, through the record's accessCount and writeLocked. The last constructor
 * argument of a reference chooses between waiting or throwing (true) and a null result (false),
 * though key 0 read through a database throws either way. Access lasts as long as the object
 * holding it, so inner blocks, temporaries and reset() decide when a record is free again. The
 * tests share no state, because the fixture builds a new database and sample for each.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityStore.h"
#include "Database/NullEntity.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

using testing_support::CSampleEntity;
using testing_support::kSampleType;
using testing_support::TestDatabase;

class TypedReferenceTest : public testing::Test {
protected:
  // EXPECT is used because the ASSERT macros return from the enclosing function, which a
  // constructor does not allow. Both members are already built when this body runs.
  TypedReferenceTest() { EXPECT_TRUE(database_->CreateEntity(kSampleType, sample_)); }

  CEntityDatabase* db() { return database_.get(); }
  // The record is dereferenced without a null check, so the key must belong to an entity that
  // exists.
  int AccessCount(CEntityKey key) { return database_->Store().GetRecord(key)->accessCount; }

  TestDatabase database_;
  CEntityKey sample_;
};

// Each failure names its message, its source file and its line, and leaves no access behind.
TEST_F(TypedReferenceTest, EachFailureHasItsMessageAndPlace) {
  CEntityKey busy;
  ASSERT_TRUE(database_->CreateEntity(kSampleType, busy));
  struct Case {
    const char* name;
    // Opening is put off into a callable so that the exception is raised inside the try block of
    // the loop and not while the table is built.
    std::function<void()> open;
    int messageId;
    const char* text;
    const char* file;
    int line;
  };
  const Case cases[] = {
      {"read key 0 with a database", [&] { CTypedDtbObjectPtrR<CEntityBase>(db(), CEntityKey(), false); }, 8018,
       "Record is not of expected type.", "Templates\\TypedDtbObjectPtrR", 63},
      {"read absent key waiting", [&] { CTypedDtbObjectPtrR<CEntityBase>(db(), 9999, true); }, 8018,
       "Record is not of expected type.", "Templates\\TypedDtbObjectPtrR", 95},
      {"read wrong class", [&] { CTypedDtbObjectPtrR<CEntityAttributes>(db(), sample_, true); }, 8026,
       "Record is not of the expected type.", "Templates\\TypedDtbObjectPtrR", 110},
      {"write key 0 waiting", [&] { CTypedDtbObjectPtrW<CEntityBase>(db(), CEntityKey(), true); }, 8018,
       "Record is not of expected type.", "Templates\\TypedDtbObjectPtrW", 85},
      {"write wrong class", [&] { CTypedDtbObjectPtrW<CNullEntity>(db(), sample_, true); }, 8026,
       "Record is not of the expected type.", "Templates\\TypedDtbObjectPtrW", 100},
      {"create retired kind", [&] {
         // The key is a named variable because the creating holder may write a different key back
         // into it.
         CEntityKey key;
         CEntityHolderW<CEntityBase>(db(), key, 5122);
       }, 8007, "Failed to create new entity.", "Templates\\EntityHolderW", 87},
  };
  for (const auto& c : cases) {
    try {
      c.open();
      // This records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": nothing thrown";
    } catch (const CExceptionSourceLocation& failure) {
      EXPECT_EQ(failure.MessageId(), c.messageId) << c.name;
      EXPECT_EQ(failure.SourceFile().ToUtf8(), c.file) << c.name;
      EXPECT_EQ(failure.Line(), c.line) << c.name;
      EXPECT_EQ(failure.Text().ToUtf8(), std::string(c.text) + " [exception thrown from " + c.file + ", line " +
                                             std::to_string(c.line) + ".]")
          << c.name;
    }
    // The wrong-class cases reach a real record before they fail, so a count above 0 here means
    // that a failed opening kept its access.
    EXPECT_EQ(AccessCount(sample_), 0) << c.name;
  }
}

TEST_F(TypedReferenceTest, NullReferencesWithoutErrors) {
  EXPECT_TRUE(CTypedDtbObjectPtrR<CEntityBase>(nullptr, CEntityKey(), true).IsNull());
  EXPECT_TRUE(CTypedDtbObjectPtrW<CEntityBase>(db(), CEntityKey(), false).IsNull());
  EXPECT_TRUE(CTypedDtbObjectPtrR<CEntityBase>(db(), 9999, false).IsNull());
  // This writer lives to the end of the test and keeps the sample busy for the last check. A
  // reader passing true there would wait for a writer held by its own thread.
  CTypedDtbObjectPtrW<CEntityBase> writer(db(), sample_, false);
  ASSERT_FALSE(writer.IsNull());
  EXPECT_TRUE(CTypedDtbObjectPtrR<CEntityBase>(db(), sample_, false) == nullptr);  // busy, not waiting
}

TEST_F(TypedReferenceTest, WrongClassGivesTheAccessBack) {
  EXPECT_THROW(CTypedDtbObjectPtrR<CEntityAttributes>(db(), sample_, true), CExceptionSourceLocation);
  // With false, an access left over from the failed read would show at once as a null writer
  // instead of a wait.
  CTypedDtbObjectPtrW<CSampleEntity> writer(db(), sample_, false);
  EXPECT_FALSE(writer.IsNull());
}

TEST_F(TypedReferenceTest, AccessIsHeldForTheScope) {
  {
    CTypedDtbObjectPtrR<CSampleEntity> first(db(), sample_, true);
    // Readers share a record, even under different static types: the count rises to 2 and both
    // point at the same object.
    CTypedDtbObjectPtrR<CEntityBase> second(db(), sample_, true);
    EXPECT_EQ(AccessCount(sample_), 2);
    EXPECT_EQ(first.get(), second.get());
  }
  EXPECT_EQ(AccessCount(sample_), 0);
  {
    CTypedDtbObjectPtrW<CSampleEntity> writer(db(), sample_, true);
    writer->value = 5;
    EXPECT_TRUE(database_->Store().GetRecord(sample_)->writeLocked);
  }
  EXPECT_FALSE(database_->Store().GetRecord(sample_)->writeLocked);
  // The temporary reference lives until the end of the full expression, so its access still covers
  // the read of value.
  EXPECT_EQ(CTypedDtbObjectPtrR<CSampleEntity>(db(), sample_, true)->value, 5);
}

TEST_F(TypedReferenceTest, AssignKeepsOneAccessPerEntity) {
  CEntityKey other;
  ASSERT_TRUE(database_->CreateEntity(kSampleType, other));
  CTypedDtbObjectPtrR<CSampleEntity> reference(db(), sample_, true);
  // Assigning the entity already held must not add a second access, so the count stays 1.
  // Assigning another entity gives up the old access and takes one on the new.
  reference.Assign(db(), sample_, true);
  EXPECT_EQ(AccessCount(sample_), 1);
  reference.Assign(db(), other, true);
  EXPECT_EQ(AccessCount(sample_), 0);
  EXPECT_EQ(AccessCount(other), 1);
}

TEST_F(TypedReferenceTest, HolderTransferMovesTheAccess) {
  CEntityHolderR<CSampleEntity> first(db(), sample_, true);
  // Although written as a copy, this empties the source: first becomes null and the count stays 1
  // instead of rising to 2.
  CEntityHolderR<CSampleEntity> second(first);
  EXPECT_TRUE(first.IsNull());
  EXPECT_FALSE(second.IsNull());
  EXPECT_EQ(AccessCount(sample_), 1);
}

TEST_F(TypedReferenceTest, CreatingHolderUsesOrReplacesTheKey) {
  CEntityKey wanted = 800;
  {
    // Key 800 is free here, so the holder keeps it. When the same number is asked for again below,
    // it is taken, and the holder overwrites the variable with a new key.
    CEntityHolderW<CSampleEntity> created(db(), wanted, kSampleType);
    EXPECT_EQ(wanted, CEntityKey(800));
    EXPECT_EQ(created->Key(), wanted);
    EXPECT_TRUE(database_->Store().GetRecord(wanted)->writeLocked);
  }
  CEntityKey taken = 800;
  CEntityHolderW<CSampleEntity> again(db(), taken, kSampleType);
  EXPECT_NE(taken, CEntityKey(800));
  EXPECT_EQ(again->Key(), taken);
}

TEST_F(TypedReferenceTest, AReaderWaitsForTheWriter) {
  // Held by pointer so that the write access can be ended by reset() before the scope closes.
  auto writer = std::make_unique<CTypedDtbObjectPtrW<CSampleEntity>>(db(), sample_, true);
  (*writer)->value = 42;
  int seen = 0;
  std::thread reader([&] { seen = CTypedDtbObjectPtrR<CSampleEntity>(db(), sample_, true)->value; });
  // The reader may start before or after this reset, and must see 42 either way. The reset has to
  // come before join(), or the join would wait for a reader that waits for this writer. Reading
  // seen only after the join avoids a data race.
  writer.reset();
  reader.join();
  EXPECT_EQ(seen, 42);
}

}  // namespace
