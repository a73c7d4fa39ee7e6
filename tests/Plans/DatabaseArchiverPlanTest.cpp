/*
 * Runs the archiver and closer plans on a plan database and checks what they leave on disk, in the
 * database's modified flag and at a host callback. Archiver tests build collections, run the
 * evaluator, then load the archive into a second database, so the check rests on the file alone.
 * Failure tests expect the run to throw with the modified flag still set. The closer test shares
 * one global record with the callback it installs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DatabasePlanTestSupport.h"
#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"

namespace {

using namespace plan_test;

// An entity that can never be archived: its write fails the way a broken entity's would.
constexpr std::int32_t kUnwritableType = 7390;
class CUnwritableEntity : public CEntityBase {
public:
  CUnwritableEntity() : CEntityBase(kUnwritableType) {}
  // Fails inside the entity's own write, so the failure test needs neither a full disk nor a
  // damaged file.
  void Write(EntityArchive&) const override { ThrowArchiveException(MessageId::ArchiveNewerVersion); }
};

class DatabaseArchiverPlanTest : public PlanDatabaseTest {
protected:
  // Must run before the first Create, which makes entities by type number. No call takes a
  // database, so the second databases opened for loading use the same registrations.
  DatabaseArchiverPlanTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterEntityClass(kUnwritableType, [](std::int32_t) -> CEntityBase* { return new CUnwritableEntity(); });
  }

  // The file name and flag are expressions, hence the quoted path and the words true and false.
  // Nothing is written until an evaluator over the returned key runs.
  CEntityKey MakeArchiver(CEntityKey entities, const std::filesystem::path& path, bool markClean = true) {
    const CEntityKey archiver = Create(CDatabaseArchiverPlan::kTypeNumber);
    Edit<CDatabaseArchiverPlan>(archiver, [&](CDatabaseArchiverPlan& plan) {
      plan.SetInputKey(CDatabaseArchiverPlan::kEntities, entities);
      plan.SetDefaultExpression(CDatabaseArchiverPlan::kFileName, Quoted(path));
      plan.SetDefaultExpression(CDatabaseArchiverPlan::kMarkClean, markClean ? u"true" : u"false");
    });
    return archiver;
  }

  // Counts the folder's direct entries. Compared before and after a run, it exposes a leftover
  // temporary file.
  int FilesInFolder() const {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++count;
    return count;
  }
};

TEST_F(DatabaseArchiverPlanTest, ArchiveReplacesTheTargetAndLoadsBack) {
  struct Case {
    const char* name;
    bool oldTarget;
    bool markClean;
  };
  for (const Case c : {Case{"new.kra", false, true}, Case{"old.kra", true, true}, Case{"kept.kra", true, false}}) {
    const auto path = folder.path() / c.name;
    if (c.oldTarget) folder.Write(c.name, "old archive");
    const int filesBefore = FilesInFolder();
    const CEntityKey shared = MakeCollection(db, EntityList());
    // Two collections share one member: it is written once and both refer to the same entity again.
    const CEntityKey first = MakeCollection(db, Keys({shared}));
    const CEntityKey second = MakeCollection(db, Keys({shared}));
    const CEntityKey chosen = MakeCollection(db, Keys({first, second}));
    // An earlier round may have marked the database clean; the new collections must set the flag
    // again, or the check after the run would prove nothing.
    ASSERT_TRUE(db.IsModified());
    EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(chosen, path, c.markClean));
    ASSERT_TRUE(archiver.Run(nullptr)) << c.name;
    EXPECT_EQ(db.IsModified(), !c.markClean) << c.name;
    // The temporary file took the target's place; nothing else is left in the folder.
    EXPECT_EQ(FilesInFolder(), filesBefore + (c.oldTarget ? 0 : 1)) << c.name;

    // Declared before the database so that it is destroyed after it.
    TempFolder otherFolder;
    CEntityDatabase other(QuietOptions(otherFolder));
    const CEntityKey loader = MakeLoader(other, Quoted(path));
    EvaDatabaseLoaderPlan evaluator(&other, loader);
    ASSERT_TRUE(evaluator.Run(nullptr)) << c.name;
    // Entities come back in the order they are first reached: first, its member shared, then
    // second. That gives three, without the chosen collection itself; a second copy of shared
    // would make four.
    const EntityList geometry = MembersOf(other, GeometryOf(other, loader));
    ASSERT_EQ(geometry.GetCount(), 3) << c.name;
    const EntityList firstMembers = MembersOf(other, geometry[0]);
    const EntityList secondMembers = MembersOf(other, geometry[2]);
    ASSERT_EQ(firstMembers.GetCount(), 1);
    ASSERT_EQ(secondMembers.GetCount(), 1);
    EXPECT_EQ(firstMembers[0], secondMembers[0]);
    EXPECT_EQ(firstMembers[0], geometry[1]);
  }
}

// An empty input is no error: the run succeeds and leaves a file that the loader accepts.
TEST_F(DatabaseArchiverPlanTest, EmptyCollectionStillWritesAnArchive) {
  const auto path = folder.path() / "empty.kra";
  EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(MakeCollection(db, EntityList()), path));
  ASSERT_TRUE(archiver.Run(nullptr));
  TempFolder otherFolder;
  CEntityDatabase other(QuietOptions(otherFolder));
  const CEntityKey loader = MakeLoader(other, Quoted(path));
  EvaDatabaseLoaderPlan evaluator(&other, loader);
  ASSERT_TRUE(evaluator.Run(nullptr));
  EXPECT_TRUE(MembersOf(other, GeometryOf(other, loader)).IsEmpty());
}

TEST_F(DatabaseArchiverPlanTest, FailedWriteKeepsTheOldTargetAndTheDatabaseModified) {
  const auto path = folder.Write("model.kra", "old archive");
  const CEntityKey broken = Create(kUnwritableType);
  // The empty collection stands ahead of the broken entity, so the failure does not fall on the
  // first member.
  const CEntityKey chosen = MakeCollection(db, Keys({MakeCollection(db, EntityList()), broken}));
  const int filesBefore = FilesInFolder();
  EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(chosen, path));
  EXPECT_THROW(archiver.Run(nullptr), CEntityArchiveException);
  // The file count alone would miss an overwritten target, so the text is compared too.
  EXPECT_EQ(ReadWholeFile(path), "old archive");
  EXPECT_TRUE(db.IsModified());
  EXPECT_EQ(FilesInFolder(), filesBefore);
}

TEST_F(DatabaseArchiverPlanTest, UnwritableFolderFailsBeforeTouchingAnything) {
  // The parent folder does not exist and the archiver is expected not to create it; the error is a
  // file exception, unlike the failed write above.
  const auto path = folder.path() / "no-such-folder" / "model.kra";
  EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(MakeCollection(db, EntityList()), path));
  EXPECT_THROW(archiver.Run(nullptr), CFileException);
  EXPECT_TRUE(db.IsModified());
  EXPECT_FALSE(std::filesystem::exists(path));
}

struct CloseRequest {
  CEntityDatabase* database = nullptr;
  int calls = 0;
  bool closeApplication = false;
};
// Global because the receiver lambda captures nothing and has no other place to report to.
CloseRequest lastRequest;

TEST_F(DatabaseArchiverPlanTest, CloserAsksTheHostOnceAndNeverFails) {
  for (const bool closeApplication : {false, true}) {
    const CEntityKey closer = Create(CDatabaseCloserPlan::kTypeNumber);
    Edit<CDatabaseCloserPlan>(closer, [&](CDatabaseCloserPlan& plan) {
      plan.SetDefaultExpression(CDatabaseCloserPlan::kCloseApplication, closeApplication ? u"true" : u"false");
    });
    // Without this reset the second round would count two calls.
    lastRequest = {};
    InstallCloseDatabaseReceiver([](CEntityDatabase* database, bool closeApp) {
      lastRequest.database = database;
      lastRequest.closeApplication = closeApp;
      ++lastRequest.calls;
    });
    {
      // The block ends the evaluator before the checks, so a call made during its destruction
      // would be counted as well.
      EvaDatabaseCloserPlan evaluator(&db, closer);
      EXPECT_TRUE(evaluator.Run(nullptr));
    }
    EXPECT_EQ(lastRequest.calls, 1);
    EXPECT_EQ(lastRequest.database, &db);
    EXPECT_EQ(lastRequest.closeApplication, closeApplication);
    // With no host listening the plan still completes.
    InstallCloseDatabaseReceiver(nullptr);
    // The count staying at 1 shows the removed receiver is not called again. Leaving it removed
    // also keeps later tests from reaching it.
    EvaDatabaseCloserPlan evaluator(&db, closer);
    EXPECT_TRUE(evaluator.Run(nullptr));
    EXPECT_EQ(lastRequest.calls, 1);
  }
}

}  // namespace
