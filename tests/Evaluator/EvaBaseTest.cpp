/*
 * Pins down who owns an evaluator and when it gives back its access to a database entity. An
 * evaluator takes the access on construction and returns it on destruction; a holder shares one
 * evaluator between copies and deletes it with the last. IsFree and a destruction counter make
 * both visible.
 */
#include <gtest/gtest.h>

#include "Evaluator/EvaBase.h"
#include "Evaluator/EvaluatorHolder.h"
#include "EvaluatorFixture.h"
#include "ExpectFailure.h"

namespace {

using fixture::EvaluatorDatabaseTest;

class EvaBaseTest : public EvaluatorDatabaseTest {};

// Counts its destructions.
class CountedEvaluator : public EvaBase {
public:
  CountedEvaluator(CEntityDatabase* db, CEntityKey key, int* destroyed) : EvaBase(db, key, 0), destroyed_(destroyed) {}
  ~CountedEvaluator() override { ++*destroyed_; }

private:
  int* destroyed_;
};

class OtherEvaluator : public EvaBase {
public:
  using EvaBase::EvaBase;
};

TEST_F(EvaBaseTest, DepthLimitReleasesTheAccess) {
  const CEntityKey key = Create(9014);
  {
    // Depth 100 is the last one accepted. The inner scope ends the evaluator's life before the
    // access is checked again.
    const EvaBase deepest(&db, key, 100);
    EXPECT_NE(deepest.Entity(), nullptr);
    EXPECT_FALSE(IsFree(key));
  }
  EXPECT_TRUE(IsFree(key));
  ExpectSourceFailure([&] { EvaBase tooDeep(&db, key, 101); }, 8017, 25);
  EXPECT_TRUE(IsFree(key));
}

TEST_F(EvaBaseTest, KeysThatNameNoEntity) {
  // With no database and a null key there is simply no entity; with a database, a null or unknown
  // key is a failure.
  const EvaBase detached(nullptr, CEntityKey(), 0);
  EXPECT_EQ(detached.Entity(), nullptr);
  ExpectSourceFailure([&] { EvaBase nullKey(&db, CEntityKey(), 0); }, 8018, 63);
  ExpectSourceFailure([&] { EvaBase missing(&db, CEntityKey(4242), 0); }, 8018, 95);
}

TEST_F(EvaBaseTest, HolderRefusesNullAndForeignEvaluators) {
  int destroyed = 0;
  const CEntityKey key = Create(9014);
  EvaluatorHolder<CountedEvaluator> holder;
  holder.Assign(new CountedEvaluator(&db, key, &destroyed));
  CountedEvaluator* held = holder.get();
  ExpectSourceFailure([&] { holder.Assign(nullptr); }, 8015, 178);
  EXPECT_EQ(holder.get(), held);

  const CEntityKey other = Create(9014);
  // OtherEvaluator is an EvaBase but not the holder's type, so Assign refuses it after taking
  // ownership. The evaluator already held is untouched.
  ExpectSourceFailure([&] { holder.Assign(new OtherEvaluator(&db, other, 0)); }, 8015, 178);
  // The refused evaluator was deleted, so its access is back.
  EXPECT_TRUE(IsFree(other));
  EXPECT_EQ(holder.get(), held);
  EXPECT_EQ(destroyed, 0);
}

TEST_F(EvaBaseTest, SharedHoldersDeleteWithTheLastOne) {
  int destroyed = 0;
  const CEntityKey key = Create(9014);
  auto first = std::make_unique<EvaluatorHolder<CountedEvaluator>>();
  first->Assign(new CountedEvaluator(&db, key, &destroyed));
  EXPECT_EQ(first->ShareCount(), 1);
  *first = *first;
  EXPECT_EQ(first->ShareCount(), 1);
  auto second = std::make_unique<EvaluatorHolder<CountedEvaluator>>(*first);
  EXPECT_EQ(second->ShareCount(), 2);
  first.reset();
  EXPECT_EQ(destroyed, 0);
  EXPECT_FALSE(IsFree(key));
  second.reset();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(IsFree(key));

  // Assigning over a sole holder deletes what it held.
  EvaluatorHolder<CountedEvaluator> holder;
  holder.Assign(new CountedEvaluator(&db, key, &destroyed));
  holder.Assign(new CountedEvaluator(&db, key, &destroyed));
  // One was deleted with the shared pair above, the other when the second Assign replaced the
  // first.
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(holder.ShareCount(), 1);
}

}  // namespace
