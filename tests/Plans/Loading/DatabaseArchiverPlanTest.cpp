/*
 * Runs the archiver plan on collections in a scratch database and judges it by what it leaves
 * behind: the files in the folder, the database's modified flag, and what a second database gets
 * when it loads the archive. Runs that fail or are stopped are checked for the reverse, an old
 * target still holding its bytes and no extra file beside it. FilesInFolder is therefore called
 * once a case has set up its target and again after the run. The closing test drives the closer
 * plan, whose receiver is installed by a free function and has to be taken out again.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <optional>
#include <sys/resource.h>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "Runtime/FileException.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// An entity that can never be archived: its write fails the way a broken entity's would.
constexpr std::int32_t kUnwritableType = 7390;
class CUnwritableEntity : public CEntityBase {
public:
  CUnwritableEntity() : CEntityBase(kUnwritableType) {}
  // The exception has to travel out through the archiver's Run, where the failed write test
  // expects it as a CEntityArchiveException.
  void Write(EntityArchive&) const override { ThrowArchiveException(MessageId::ArchiveNewerVersion); }
};

// A passes plan that takes one other plan as its input.
constexpr std::int32_t kPassesType = 5143;
class CPassesPlan : public CPlanBase {
public:
  CPassesPlan() : CPlanBase(kPassesType) { AddInput(ParameterId::SourcePlan, PlanLinkKind::Dependency); }
};

class DatabaseArchiverPlanTest : public PlanDatabaseTest {
protected:
  // Create is given just a type number, so both local classes need a factory before a test asks
  // for one. The registration names no database, and the second database in the ordering test
  // builds CPassesPlan through it while loading.
  DatabaseArchiverPlanTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterEntityClass(kUnwritableType, [](std::int32_t) -> CEntityBase* { return new CUnwritableEntity(); });
    RegisterEntityClass(kPassesType, [](std::int32_t) -> CEntityBase* { return new CPassesPlan(); });
  }

  // File name and flag are set as expressions, which is why the path goes through Quoted and the
  // bool becomes the text true or false. With markClean left at true, a failed run that still
  // reports IsModified shows that failing does not clear the flag.
  CEntityKey MakeArchiver(CEntityKey entities, const std::filesystem::path& path, bool markClean = true) {
    const CEntityKey archiver = Create(CDatabaseArchiverPlan::kTypeNumber);
    Edit<CDatabaseArchiverPlan>(archiver, [&](CDatabaseArchiverPlan& plan) {
      plan.SetInputKey(ParameterId::Entities, entities);
      plan.SetDefaultExpression(ParameterId::FileName, Quoted(path));
      plan.SetDefaultExpression(ParameterId::MarkClean, markClean ? u"true" : u"false");
    });
    return archiver;
  }

  // Counts direct entries and does not descend, so a folder with a file inside it counts as one. A
  // temporary file left next to the target would raise the count by one.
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
    // Taken after the old target is written, so replacing it must add nothing, while a new target
    // adds exactly one.
    const int filesBefore = FilesInFolder();
    const CEntityKey shared = MakeCollection(db, EntityList());
    // Two collections share one member: it is written once and both refer to the same entity again.
    const CEntityKey first = MakeCollection(db, Keys({shared}));
    const CEntityKey second = MakeCollection(db, Keys({shared}));
    const CEntityKey chosen = MakeCollection(db, Keys({first, second}));
    // The collections made in this pass have set the flag again after the previous pass cleared
    // it. Without this check the one after the run could pass on a database that was unmodified
    // all along.
    ASSERT_TRUE(db.IsModified());
    EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(chosen, path, c.markClean));
    ASSERT_TRUE(archiver.Run(nullptr)) << c.name;
    EXPECT_EQ(db.IsModified(), !c.markClean) << c.name;
    // The temporary file took the target's place; nothing else is left in the folder.
    EXPECT_EQ(FilesInFolder(), filesBefore + (c.oldTarget ? 0 : 1)) << c.name;

    TempFolder otherFolder;
    // This database shares no keys with db, so the members found below can only have come out of
    // the archive.
    CEntityDatabase other(QuietOptions(otherFolder));
    const CEntityKey loader = MakeLoader(other, Quoted(path));
    EvaDatabaseLoaderPlan evaluator(&other, loader);
    ASSERT_TRUE(evaluator.Run(nullptr)) << c.name;
    const EntityList geometry = MembersOf(other, GeometryOf(other, loader));
    // The three are the first collection, the shared member reached through it, and the second
    // collection, in that order. Four would mean the shared member was written twice or the chosen
    // collection was stored along with its members.
    ASSERT_EQ(geometry.GetCount(), 3) << c.name;
    const EntityList firstMembers = MembersOf(other, geometry[0]);
    const EntityList secondMembers = MembersOf(other, geometry[2]);
    ASSERT_EQ(firstMembers.GetCount(), 1);
    ASSERT_EQ(secondMembers.GetCount(), 1);
    EXPECT_EQ(firstMembers[0], secondMembers[0]);
    EXPECT_EQ(firstMembers[0], geometry[1]);
  }
}

TEST_F(DatabaseArchiverPlanTest, ArchiveWritesInputPlansBeforeThePlansThatUseThem) {
  // The cases cross creation order with listing order, so neither can account for the result. In
  // c.kra the plan is both created first and listed first, yet its input must still come first in
  // the archive. With PlanOnly the input is not listed at all and has to be brought in through the
  // plan's link.
  enum class Listed { PlanThenInput, InputThenPlan, PlanOnly };
  struct Case {
    const char* name;
    bool inputKeyFirst;
    Listed listed;
  };
  const Case cases[] = {{"a.kra", true, Listed::PlanThenInput},  {"b.kra", true, Listed::InputThenPlan},
                        {"c.kra", false, Listed::PlanThenInput}, {"d.kra", false, Listed::InputThenPlan},
                        {"e.kra", true, Listed::PlanOnly},       {"f.kra", false, Listed::PlanOnly}};
  for (const Case& c : cases) {
    CEntityKey input, plan;
    if (c.inputKeyFirst) input = Create(kBarePlanType);
    plan = Create(kPassesType);
    if (!c.inputKeyFirst) input = Create(kBarePlanType);
    Edit(plan, [&](CPlanBase& passes) { passes.SetInputKey(ParameterId::SourcePlan, input); });
    const EntityList listed = c.listed == Listed::PlanOnly        ? Keys({plan})
                              : c.listed == Listed::PlanThenInput ? Keys({plan, input})
                                                                  : Keys({input, plan});
    const auto path = folder.path() / c.name;
    EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(MakeCollection(db, listed), path));
    ASSERT_TRUE(archiver.Run(nullptr)) << c.name;

    // The loader lists the entities in the order the archive holds them.
    TempFolder otherFolder;
    CEntityDatabase other(QuietOptions(otherFolder));
    const CEntityKey loader = MakeLoader(other, Quoted(path));
    EvaDatabaseLoaderPlan evaluator(&other, loader);
    ASSERT_TRUE(evaluator.Run(nullptr)) << c.name;
    std::vector<std::int32_t> types;
    // Keys of the other database cannot be compared with those of db, so the entities are told
    // apart by type number.
    for (const CEntityKey key : MembersOf(other, GeometryOf(other, loader))) types.push_back(other.GetEntityTypeNumber(key));
    EXPECT_EQ(types, (std::vector<std::int32_t>{kBarePlanType, kPassesType})) << c.name;
  }
}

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
  // A sound collection is listed ahead of the broken entity, so the list does not begin with the
  // failure.
  const CEntityKey chosen = MakeCollection(db, Keys({MakeCollection(db, EntityList()), broken}));
  const int filesBefore = FilesInFolder();
  EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(chosen, path));
  EXPECT_THROW(archiver.Run(nullptr), CEntityArchiveException);
  EXPECT_EQ(ReadWholeFile(path), "old archive");
  EXPECT_TRUE(db.IsModified());
  EXPECT_EQ(FilesInFolder(), filesBefore);
}

// Limits the size of the files this process writes, as a full disk would; writes past it fail with EFBIG.
class FileSizeLimit {
public:
  // By default SIGXFSZ ends the process when a write crosses the limit. The signal is ignored in
  // the initializer, before the body lowers the limit, so that such a write returns an error
  // instead.
  explicit FileSizeLimit(rlim_t bytes) : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Only the soft limit is lowered. An ordinary process may raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit goes back first and the signal handler second, so no write can cross the low limit
  // while the signal's old handling is in force.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousSignal_);
  }

private:
  rlimit previous_{};
  void (*previousSignal_)(int);
};

TEST_F(DatabaseArchiverPlanTest, FailedSavesLeaveNoTemporaryFileBehind) {
  struct Case {
    const char* name;
    // A function rather than a path, so that each target is created when its case's turn comes,
    // just before the files are counted.
    std::function<std::filesystem::path()> target;
    rlim_t fileSizeLimit;  // 0: none
  };
  const Case cases[] = {
      {"the target is a folder", [&] {
         std::filesystem::create_directory(folder.path() / "model.kra");
         return folder.path() / "model.kra";
       }, 0},
      {"the target is a folder with files in it", [&] {
         std::filesystem::create_directory(folder.path() / "full.kra");
         folder.Write("full.kra/inside", "x");
         return folder.path() / "full.kra";
       }, 0},
      {"the disk fills up", [&] { return folder.Write("old.kra", "old archive"); }, 600},
      // Not even the archive's header fits: the plan failed without a word.
      {"the disk is full", [&] { return folder.Write("empty.kra", "old archive"); }, 1},
  };
  EntityList many;
  // The members have to push the archive past 600 bytes, or the third case would never reach its
  // limit.
  for (int i = 0; i < 200; ++i) many.Append(MakeCollection(db, EntityList()));
  const CEntityKey chosen = MakeCollection(db, many);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto path = c.target();
    const int filesBefore = FilesInFolder();
    // Stays empty when the target is a folder, which also skips the comparison of contents after
    // the run.
    const std::string before = std::filesystem::is_regular_file(path) ? ReadWholeFile(path) : std::string();
    EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(chosen, path));
    {
      std::optional<FileSizeLimit> limit;
      // The limit starts after the setup, since the 11 bytes of the old archive would not fit
      // under a limit of 1. It ends with this block, before the checks that follow.
      if (c.fileSizeLimit) limit.emplace(c.fileSizeLimit);
      try {
        archiver.Run(nullptr);
        ADD_FAILURE() << "the archive did not fail";
      } catch (const CFileException& error) {
        // Without room, the failure names the archive the user named and the system's reason.
        if (c.fileSizeLimit) {
          EXPECT_EQ(error.Path(), CString::FromUtf8(path.string()));
          EXPECT_EQ(error.SystemError(), EFBIG);
        }
      }
    }
    EXPECT_EQ(FilesInFolder(), filesBefore);
    if (!before.empty()) {
      EXPECT_EQ(ReadWholeFile(path), before);
    }
    EXPECT_TRUE(db.IsModified());
  }
}

// A run that reports each percent and asks to stop once it has heard `stopAt` of them (0: never).
class CArchiveRun : public CProgressStatus {
public:
  explicit CArchiveRun(std::size_t stopAt) : stopAt_(stopAt) {}
  // With stopAt 2 this answers false after the first percentage and true from the second on.
  bool IsStopRequested() override { return stopAt_ != 0 && percents.size() >= stopAt_; }
  void SetPercent(int percent, bool) noexcept override {
    // A percentage repeated in a row is kept once, so the size counts changes of the value and not
    // calls.
    if (percents.empty() || percents.back() != percent) percents.push_back(percent);
  }
  std::vector<int> percents;

private:
  std::size_t stopAt_;
};

// Many entities take long to archive: the run hears of the share written as it goes, and a stop ends it with
// the plan's termination, the old archive kept and no temporary file left; a whole archive once reported
// nothing until it was done, and heard no stop.
TEST_F(DatabaseArchiverPlanTest, ArchivingManyEntitiesReportsProgressAndHearsTheStop) {
  EntityList many;
  for (int i = 0; i < 20000; ++i) many.Append(MakeCollection(db, EntityList()));
  // The chosen collection has a single member that holds the 20000, so progress counted over the
  // chosen list alone would have one step.
  const CEntityKey chosen = MakeCollection(db, Keys({MakeCollection(db, many)}));
  for (const std::size_t stopAt : {std::size_t(0), std::size_t(2)}) {
    SCOPED_TRACE(stopAt);
    // Written anew in each pass, because the first pass replaces it with a real archive.
    const auto path = folder.Write("many.kra", "old archive");
    const int filesBefore = FilesInFolder();
    CArchiveRun run(stopAt);
    static CTimerCategory category{CTimerCategory::kPrimaryNameId};
    CPlanProgress progress(&run, category);
    EvaDatabaseArchiverPlan archiver(&db, MakeArchiver(chosen, path));
    if (stopAt == 0) {
      ASSERT_TRUE(archiver.Run(&progress));
      // The share rises through the members, which one collection names all at once.
      EXPECT_GE(run.percents.size(), 10u);
      EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
      EXPECT_NE(ReadWholeFile(path), "old archive");
    } else {
      EXPECT_THROW(archiver.Run(&progress), CPlanTerminationException);
      // Equality means that no new percentage is reported once the stop is requested.
      EXPECT_EQ(run.percents.size(), stopAt);
      // Comparing inside EXPECT_TRUE keeps a failure from printing the whole archive.
      EXPECT_TRUE(ReadWholeFile(path) == "old archive") << "the old archive was replaced";
      EXPECT_EQ(FilesInFolder(), filesBefore);
    }
  }
}

TEST_F(DatabaseArchiverPlanTest, UnwritableFolderFailsBeforeTouchingAnything) {
  // The parent folder does not exist, so no file can be opened there, whatever its name.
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
// The receiver lambda captures nothing, so it passes on what it was told through this object. Each
// pass resets it before installing the receiver.
CloseRequest lastRequest;

TEST_F(DatabaseArchiverPlanTest, CloserAsksTheHostOnceAndNeverFails) {
  for (const bool closeApplication : {false, true}) {
    const CEntityKey closer = Create(CDatabaseCloserPlan::kTypeNumber);
    Edit<CDatabaseCloserPlan>(closer, [&](CDatabaseCloserPlan& plan) {
      plan.SetDefaultExpression(ParameterId::CloseApplication, closeApplication ? u"true" : u"false");
    });
    lastRequest = {};
    InstallCloseDatabaseReceiver([](CEntityDatabase* database, bool closeApp) {
      lastRequest.database = database;
      lastRequest.closeApplication = closeApp;
      ++lastRequest.calls;
    });
    {
      // The evaluator is destroyed before the count is checked, so a second request made on its
      // destruction would show as well.
      EvaDatabaseCloserPlan evaluator(&db, closer);
      EXPECT_TRUE(evaluator.Run(nullptr));
    }
    EXPECT_EQ(lastRequest.calls, 1);
    EXPECT_EQ(lastRequest.database, &db);
    EXPECT_EQ(lastRequest.closeApplication, closeApplication);
    // With no host listening the plan still completes.
    InstallCloseDatabaseReceiver(nullptr);
    // The count staying at 1 afterwards proves that the removed receiver was not called again.
    EvaDatabaseCloserPlan evaluator(&db, closer);
    EXPECT_TRUE(evaluator.Run(nullptr));
    EXPECT_EQ(lastRequest.calls, 1);
  }
}

}  // namespace
