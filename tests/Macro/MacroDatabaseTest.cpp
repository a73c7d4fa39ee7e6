// The macro program against a real entity database: resource entities left open by a run, and the cache of
// plan evaluators.

#include <gtest/gtest.h>

#include <memory>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Evaluator/EvaBase.h"
#include "Macro/MacroEnvironment.h"
#include "Macro/MacroProgram.h"
#include "Macro/ResourceEntity.h"
#include "MacroTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// Both numbers are registered with the entity factory in SetUp, so they must differ from each
// other for Create to build the right class.
constexpr std::int32_t kOutputFileType = 9901;
constexpr std::int32_t kPlainType = 9902;

// Counts the calls it receives instead of closing anything, so a test can tell a file closed once
// from one closed twice or not at all.
class COutputFileStandIn : public CResourceEntity {
public:
  COutputFileStandIn() : CResourceEntity(kOutputFileType) {}
  bool Close() override {
    ++closes;
    return true;
  }
  void GiveUp() noexcept override { ++givenUp; }
  int closes = 0;
  int givenUp = 0;
};

class CPlainEntity : public CEntityBase {
public:
  CPlainEntity() : CEntityBase(kPlainType) {}
};

// Counts constructions, which shows whether a request was answered from the program's cache or by
// making a new evaluator.
class CStandInEvaluator : public EvaBase {
public:
  CStandInEvaluator(CEntityDatabase* database, CEntityKey key) : EvaBase(database, key, 0) { ++made; }
  // Static because the tests do not build the evaluators themselves, and so shared by the whole
  // process: SetUp has to zero it before each test.
  static inline int made = 0;
};

class MacroDatabase : public ::testing::Test {
protected:
  // The classes are registered before any test calls Create, which makes its entities by type
  // number.
  void SetUp() override {
    RegisterEntityClass(kOutputFileType, [](std::int32_t) -> CEntityBase* { return new COutputFileStandIn(); });
    RegisterEntityClass(kPlainType, [](std::int32_t) -> CEntityBase* { return new CPlainEntity(); });
    program_ = std::make_unique<CMacroProgram>(environment_, database_.get(), 0);
    CStandInEvaluator::made = 0;
  }
  // The program goes first, while the database it closes files in and holds evaluators on still
  // exists. The maker is process-wide, so it is cleared for the tests that expect none to be
  // installed.
  void TearDown() override {
    program_.reset();
    SetMacroPlanEvaluatorMaker(nullptr);
  }

  CEntityKey Create(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(database_->CreateEntity(type, key));
    return key;
  }
  // The counter lives in the entity, so it is read back through the database by key.
  int Closes(CEntityKey key) {
    CTypedDtbObjectPtrR<COutputFileStandIn> file(database_.get(), key, true);
    return file->closes;
  }

  // Members are destroyed in reverse order, so the program declared last goes before the database
  // and environment it uses, and the log capture outlasts them all.
  MacroLogCapture log_;
  CMacroEnvironment environment_;
  testing_support::TestDatabase database_;
  std::unique_ptr<CMacroProgram> program_;
};

// The resources form a set: second is added twice and before first, yet the list reads first,
// second. Reset must therefore close each file once, and must leave alone the one the macro had
// already removed.
TEST_F(MacroDatabase, ResetClosesTheFilesARunLeftOpen) {
  const CEntityKey first = Create(kOutputFileType);
  const CEntityKey second = Create(kOutputFileType);
  const CEntityKey closedByTheMacro = Create(kOutputFileType);
  for (CEntityKey key : {second, first, closedByTheMacro, second}) program_->AddResource(key);
  program_->RemoveResource(closedByTheMacro);
  EXPECT_EQ(program_->GetResources().Elements(), (std::vector<CEntityKey>{first, second}));
  database_->SetModifiedFlags(true);
  program_->Reset();
  EXPECT_TRUE(program_->GetResources().IsEmpty());
  EXPECT_EQ(Closes(first), 1);
  EXPECT_EQ(Closes(second), 1);
  EXPECT_EQ(Closes(closedByTheMacro), 0);
  EXPECT_TRUE(database_->IsEntityChanged(first));
  // Nothing is listed any more: a second reset closes nothing again.
  program_->Reset();
  EXPECT_EQ(Closes(first), 1);
}

// A missing entity and an entity of the wrong class are told apart by different message ids. In
// both cases Reset throws at the bad key and leaves the later file open and listed.
TEST_F(MacroDatabase, ResetRefusesKeysOfNoResourceEntity) {
  struct Case {
    const char* what;
    bool exists;
    int message;
  };
  for (const Case& c : {Case{"missing entity", false, ToInt(MessageId::RecordNotOfExpectedType)},
                        Case{"entity of another class", true, ToInt(MessageId::RecordNotOfTheExpectedType)}}) {
    // Listed before the file, so that the file is still to be closed when the refusal comes.
    const CEntityKey wrong = Create(kPlainType);
    if (!c.exists) {
      ASSERT_TRUE(database_->RemoveEntity(wrong));
    }
    const CEntityKey file = Create(kOutputFileType);
    program_->AddResource(wrong);
    program_->AddResource(file);
    // Stays 0 if Reset does not throw, so the comparison below also catches a missing exception.
    int raised = 0;
    try {
      program_->Reset();
    } catch (const CExceptionSourceLocation& error) {
      raised = error.MessageId();
    }
    EXPECT_EQ(raised, c.message) << c.what;
    // The refused key has left the list; the next reset closes the rest.
    EXPECT_EQ(program_->GetResources().Elements(), (std::vector<CEntityKey>{file})) << c.what;
    program_->Reset();
    EXPECT_EQ(Closes(file), 1) << c.what;
  }
}

// Key 4711 was never created. Where Reset would stop and throw, the destructor has to log the
// trouble and carry on, so the file listed beside it is still closed.
TEST_F(MacroDatabase, DestroyingAProgramClosesWhatItCanAndNeverThrows) {
  const CEntityKey file = Create(kOutputFileType);
  program_->AddResource(4711);
  program_->AddResource(file);
  EXPECT_NO_THROW(program_.reset());
  EXPECT_EQ(Closes(file), 1);
  EXPECT_FALSE(log_.Lines().empty());
}

// The cache is tested by address: the same key gives the same object, another key a different one,
// and the reference taken first stays valid after the cache grows and after Reset.
TEST_F(MacroDatabase, PlanEvaluatorsAreMadeOncePerKeyAndKeptWithTheProgram) {
  SetMacroPlanEvaluatorMaker([](CEntityDatabase* database, CEntityKey key) -> EvaBase* {
    return new CStandInEvaluator(database, key);
  });
  const CEntityKey a = Create(kPlainType);
  const CEntityKey b = Create(kPlainType);
  EvaBase& first = program_->GetPlanEvaluator(a);
  EXPECT_EQ(&program_->GetPlanEvaluator(a), &first);
  EXPECT_NE(&program_->GetPlanEvaluator(b), &first);
  EXPECT_EQ(first.Entity()->Key(), a);
  EXPECT_EQ(CStandInEvaluator::made, 2);
  // Reset keeps the cache.
  program_->Reset();
  EXPECT_EQ(&program_->GetPlanEvaluator(a), &first);
  EXPECT_EQ(CStandInEvaluator::made, 2);
  // The evaluators hold read access until the program goes.
  EXPECT_EQ(database_->AcquireEntity(a, AccessMode::Write, false), nullptr);
  // Destroying the program destroys its evaluators and with them their read access, so the write
  // request that just returned null now succeeds. It was acquired by hand and has to be released
  // by hand.
  program_.reset();
  ASSERT_NE(database_->AcquireEntity(a, AccessMode::Write, false), nullptr);
  database_->ReleaseEntity(a);
}

// Goes through three failures in turn: no maker installed, a maker that returns null, and a
// program without a database. The first and last raise the macro run-time error, the second a
// database message.
TEST_F(MacroDatabase, PlanEvaluatorsThatCannotBeMadeLeaveNothingBehind) {
  const CEntityKey a = Create(kPlainType);
  // No plan framework installed: the run-time error.
  EXPECT_THROW(program_->GetPlanEvaluator(a), CMacroRuntimeException);
  SetMacroPlanEvaluatorMaker([](CEntityDatabase*, CEntityKey) -> EvaBase* { return nullptr; });
  int message = 0;
  try {
    program_->GetPlanEvaluator(a);
  } catch (const CExceptionSourceLocation& error) {
    message = error.MessageId();
  }
  EXPECT_EQ(message, ToInt(MessageId::EntityWrongTypeInEvaluator));
  // The next request asks the maker again instead of finding an empty entry.
  SetMacroPlanEvaluatorMaker([](CEntityDatabase* database, CEntityKey key) -> EvaBase* {
    return new CStandInEvaluator(database, key);
  });
  EXPECT_EQ(program_->GetPlanEvaluator(a).Entity()->Key(), a);
  // A working maker is still installed here, so the error can only come from the null database.
  CMacroProgram withoutDatabase(environment_, nullptr, 0);
  EXPECT_THROW(withoutDatabase.GetPlanEvaluator(a), CMacroRuntimeException);
}

}  // namespace
