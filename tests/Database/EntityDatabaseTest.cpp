/*
 * Checks the database as a whole: how entities get keys and shared attributes, the colours it
 * makes by itself, references between entities, logging, project data and plan counters, and a
 * shutdown that leaves no threads or files. Most tests create entities in a TestDatabase and open
 * them through typed read or write pointers. The colour definition tests write and read records
 * with a null database. Tests with several threads cover folder strings read during writes, and a
 * race to create one type's attributes.
 */
#include <gtest/gtest.h>

#include <limits>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include "Database/ColourDefinition.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityPageFile.h"
#include "Database/EntityStore.h"
#include "Database/EntityTypeTable.h"
#include "Database/SourceEntity.h"
#include "Database/NullEntity.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "platform/Thread.h"
#include "Runtime/Ids.h"

namespace {

using testing_support::kSampleType;
using testing_support::TestDatabase;

// Keeps the received lines with their severities in order of arrival, so a test can check how many
// there were and what they said.
struct Lines : CLogLineReceiver {
  std::vector<std::pair<int, CString>> lines;
  void ReceiveLogLine(int severity, CString line) override { lines.emplace_back(severity, std::move(line)); }
  // Attaches to a new sink of the database.
  void Listen(CEntityDatabase& database) {
    // The database gets a new sink here, so lines logged before Listen are not collected.
    database.SetLogSink(std::make_unique<CLogSink>());
    database.GetLogSink()->AttachReceiver(this);
  }
};

// Counts the threads of this process by name, using the task list that Linux keeps under /proc.
// The name must match in full, and Linux cuts thread names to 15 characters.
int ThreadsNamed(const std::string& name) {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::FILE* file = std::fopen((task.path() / "comm").c_str(), "r");
    // A thread may end between the listing and the open; its file is then gone and it is not
    // counted.
    if (!file) continue;
    char buffer[64] = {};
    if (std::fgets(buffer, sizeof buffer, file)) {
      std::string comm(buffer);
      // The kernel ends the name with a newline, which would spoil the comparison.
      if (!comm.empty() && comm.back() == '\n') comm.pop_back();
      if (comm == name) ++count;
    }
    std::fclose(file);
  }
  return count;
}

TEST(EntityDatabase, RequestedKeysAreUsedWhenFree) {
  TestDatabase database;
  // The key passed in is a wish: 500 is free and is used. Asked for again it is taken, so the call
  // writes another key above 500 into the variable. A null key asks for any new one.
  CEntityKey wanted = 500;
  ASSERT_TRUE(database->CreateEntity(kSampleType, wanted));
  EXPECT_EQ(wanted, CEntityKey(500));
  CEntityKey again = 500;
  ASSERT_TRUE(database->CreateEntity(kSampleType, again));
  EXPECT_NE(again, CEntityKey(500));
  EXPECT_GT(again.Value(), 500);
  CEntityKey fresh;
  ASSERT_TRUE(database->CreateEntity(kSampleType, fresh));
  EXPECT_GT(fresh.Value(), again.Value());
  EXPECT_TRUE(database->IsModified());
  database->SetModifiedFlags(true);
  // Passing true leaves the database unmodified, although the entities were created just before.
  EXPECT_FALSE(database->IsModified());
  EXPECT_EQ(database->GetEntityTypeNumber(fresh), kSampleType);
}

TEST(EntityDatabase, UnknownKindsAreLoggedAndNotCreated) {
  TestDatabase database;
  Lines log;
  log.Listen(*database);
  const auto& lines = log.lines;
  CEntityKey key = 700;
  EXPECT_FALSE(database->CreateEntity(5122, key));
  // Exactly one line is expected, which also shows that the log was quiet until the unknown type
  // was asked for.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, LogSeverity::Warning);
  EXPECT_EQ(lines[0].second, LoadResourceString(GetLogSeverityPrefixId(LogSeverity::Warning)) +
                                 CString(u"Unknown entity type 5122. Creating null entity.\n"));
  // The reserved key does not stay behind as an entity that waiters would wait for.
  EXPECT_FALSE(database->Store().Contains(key));
  EXPECT_EQ(database->AcquireEntity(key, AccessMode::Read, true), nullptr);
}

TEST(EntityDatabase, TypeAttributesAreSharedPerTypeAndMadeOnce) {
  TestDatabase database;
  CEntityKey a, b, attributes;
  ASSERT_TRUE(database->CreateEntity(kSampleType, a));
  const CEntityKey shared = database->GetAttributesKey(a);
  EXPECT_FALSE(shared.IsNull());
  ASSERT_TRUE(database->CreateEntity(kSampleType, b));
  EXPECT_EQ(database->GetAttributesKey(b), shared);
  EXPECT_EQ(database->GetTypeAttributes(kSampleType), shared);
  EXPECT_TRUE(database->IsEntityChanged(shared));
  // Type 2 is the attributes entity itself. It gets no attributes, which ends a chain that would
  // otherwise call for attributes of attributes.
  ASSERT_TRUE(database->CreateEntity(2, attributes));
  EXPECT_TRUE(database->GetAttributesKey(attributes).IsNull());
  CTypedDtbObjectPtrR<CEntityAttributes> record(database.get(), shared, true);
  EXPECT_EQ(record->GetDescribedType(), kSampleType);
  EXPECT_EQ(record->GetColours().Elements(), database->GetDefaultColours(kSampleType).Elements());
}

TEST(EntityDatabase, DefaultColours) {
  TestDatabase database;
  EXPECT_TRUE(database->GetDefaultColours(5100).IsEmpty());
  EXPECT_TRUE(database->GetDefaultColours(5101).IsEmpty());
  const EntityList colours = database->GetDefaultColours(kSampleType);
  ASSERT_EQ(colours.GetCount(), 1);
  // The list must stay unsorted because a colour's position is its slot number, which the colour
  // repeats as its index.
  EXPECT_FALSE(colours.IsSorted());
  // Asking again returns the same keys, so the colours are made once per type.
  EXPECT_EQ(database->GetDefaultColours(kSampleType).Elements(), colours.Elements());
  CTypedDtbObjectPtrR<CSystemColorDefinition> colour(database.get(), colours[0], true);
  EXPECT_EQ(colour->GetKind(), SystemColourKind::EntityType);
  EXPECT_EQ(colour->GetEntityType(), kSampleType);
  EXPECT_EQ(colour->GetIndex(), 0);
  // A colour's name is not in the colour itself but in its attributes, which are reached through a
  // holder.
  CEntityAttributesHolderR name(*colour, true);
  EXPECT_EQ(name->GetName(), FormatResourceString(MessageId::DefaultColourName, GetEntityTypeName(kSampleType)));
  const EntityList sourceColours = database->GetDefaultColours(9014);
  // The base class is enough here, since just the attributes are read.
  CTypedDtbObjectPtrR<CEntityBase> sourceColour(database.get(), sourceColours[0], true);
  EXPECT_EQ(CEntityAttributesHolderR(*sourceColour, true)->GetName(), CString(u"Default colour for Source Entity"));
}

TEST(EntityDatabase, SystemColoursOfTheDatabase) {
  TestDatabase database;
  // Each row pairs a key with the kind and the name expected of the colour behind it.
  const std::pair<CEntityKey, std::pair<int, const char*>> cases[] = {
      {database->GetSelectionColourKey(), {SystemColourKind::Selection, "Selection Colour"}},
      {database->GetAxesColourKey(), {SystemColourKind::Overlay, "Axes/Boundary Colour"}},
      {database->GetBackgroundColourKey(), {SystemColourKind::Background, "Background colour"}},
  };
  for (const auto& [key, expected] : cases) {
    CTypedDtbObjectPtrR<CSystemColorDefinition> colour(database.get(), key, true);
    EXPECT_EQ(colour->GetKind(), expected.first);
    EXPECT_EQ(CEntityAttributesHolderR(*colour, true)->GetName().ToUtf8(), expected.second);
  }
  CTypedDtbObjectPtrR<CSystemColorDefinition> selection(database.get(), database->GetSelectionColourKey(), true);
  EXPECT_EQ(selection->GetPackedColor(), DefaultColourSettings().SelectColour());
  EXPECT_EQ(selection->Shininess(), 0.0f);  // the selection colour is matte
}

TEST(EntityDatabase, SingletonsAreMadeOnce) {
  TestDatabase database;
  const CEntityKey key = database->GetSingletonEntity(kSampleType);
  EXPECT_FALSE(key.IsNull());
  EXPECT_EQ(database->GetSingletonEntity(kSampleType), key);
  // The map must hold the same key, as it records which entity stands for the type.
  EXPECT_EQ(database->GetSingletonMap().at(kSampleType), key);
  EXPECT_TRUE(database->IsEntityChanged(key));
}

TEST(EntityDatabase, CollectDependenciesVisitsEachEntityOnce) {
  TestDatabase database;
  CEntityKey a, b, c;
  for (CEntityKey* key : {&a, &b, &c}) ASSERT_TRUE(database->CreateEntity(kSampleType, *key));
  // The write pointer lives until the lambda returns, so each entity is released before the next
  // link is made.
  auto link = [&](CEntityKey from, CEntityKey to) {
    CTypedDtbObjectPtrW<testing_support::CSampleEntity> entity(database.get(), from, true);
    entity->reference = to;
  };
  link(a, b);
  link(b, c);
  link(c, a);
  std::vector<CEntityKey> found;
  database->CollectDependencies(a, found);
  // The start entity comes first and the ring back to it ends the walk. The exact match also shows
  // that the shared attributes are not reported as dependencies.
  EXPECT_EQ(found, (std::vector<CEntityKey>{a, b, c}));
}

TEST(EntityDatabase, SourceEntities) {
  TestDatabase database;
  const CEntityKey key = CreateSourceEntity(database.get(), u"/parts/a.igs", u"first", u"second", 25.4f);
  EXPECT_TRUE(database->IsEntityChanged(key));
  CTypedDtbObjectPtrR<CSourceEntity> source(database.get(), key, true);
  EXPECT_EQ(source->GetFilePath(), CString(u"/parts/a.igs"));
  EXPECT_EQ(source->GetSecondText(), CString(u"second"));
  EXPECT_EQ(source->GetUnitScale(), 25.4f);
}

TEST(EntityDatabase, ReferenceChecks) {
  TestDatabase database;
  CEntityKey matrix, placeholder, other;
  ASSERT_TRUE(database->CreateEntity(124, placeholder));  // no class yet: a placeholder standing for 124
  ASSERT_TRUE(database->CreateEntity(410, other));         // a placeholder standing for 410
  ASSERT_TRUE(database->CreateEntity(kSampleType, matrix));
  CTypedDtbObjectPtrR<CEntityBase> self(database.get(), matrix, true);
  // Equal types select the check against one type, different types the check against either of
  // two. A key that fails the check is replaced by null.
  struct Case {
    CEntityKey key;
    int typeA, typeB;
    bool kept;
  };
  // The placeholder standing for 410 fails against 124 but passes against 402 or 410. Key 9999
  // names no entity and becomes null, and a null key stays null. The variable matrix holds an
  // entity of the sample type, so it passes for that type and fails for 124.
  const Case cases[] = {
      {placeholder, 124, 124, true}, {other, 124, 124, false},        {other, 402, 410, true},
      {matrix, kSampleType, kSampleType, true}, {matrix, 124, 124, false}, {CEntityKey(9999), 124, 124, false},
      {CEntityKey(), 124, 124, true},
  };
  for (const auto& c : cases) {
    // The check overwrites its argument, so it works on a copy and the original remains for the
    // comparison.
    CEntityKey key = c.key;
    if (c.typeA == c.typeB) self->ValidateReference(key, c.typeA);
    else self->ValidateReferenceEither(key, c.typeA, c.typeB);
    EXPECT_EQ(key, c.kept ? c.key : CEntityKey()) << c.key.Value() << " " << c.typeA;
  }
}

TEST(EntityDatabase, BaseOperationsThatOnlySomeKindsHave) {
  TestDatabase database;
  Lines log;
  log.Listen(*database);
  const auto& lines = log.lines;
  CEntityKey key;
  ASSERT_TRUE(database->CreateEntity(kSampleType, key));
  CTypedDtbObjectPtrW<CEntityBase> entity(database.get(), key, true);
  // Catching by hand lets the test look at the exception's contents, which EXPECT_THROW would not.
  // FAIL records the failure and returns, so it does not end up in the handler.
  try {
    alignas(std::max_align_t) unsigned char unused[64] = {};
    EntityList created;
    entity->InputVDARecord(reinterpret_cast<CTextRecordPtr&>(unused), created);
    FAIL();
  } catch (const CExceptionSourceLocation& failure) {
    EXPECT_EQ(failure.MessageId(), 8017);
    // The line number and the source name are fixed values carried by the exception, not the place
    // in the code where it is raised, so they are part of what is checked.
    EXPECT_EQ(failure.Line(), 52);
    EXPECT_EQ(failure.SourceFile(), CString(u"Database\\EntityBase"));
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].first, LogSeverity::Error);
  // Find gives -1 when the text is absent. The line is searched, not compared whole, so other text
  // around the message does not matter.
  EXPECT_NE(lines[0].second.Find(u"Attempt to input a non-VDA type as a VDA record"), -1);
  EntityPageRecord record(database.get());
  try {
    entity->ConvertFrom(record, 5);
    FAIL();
  } catch (const CEntityArchiveException& failure) {
    EXPECT_EQ(failure.MessageId(), 8029);
  }
  // A type that does not override these two gets 0 from the base class.
  EXPECT_EQ(entity->GetTypeIndex(), 0);
  EXPECT_EQ(entity->GetHighestColourIndex(), 0);
}

// The destructor stops the background threads and takes the page file with it.
TEST(EntityDatabase, ShutdownLeavesNoThreadAndNoFile) {
  // The counts are taken before the database exists, so that threads of the same names belonging
  // to something else do not disturb the result.
  const int archivers = ThreadsNamed("LzyArchvr"), pagers = ThreadsNamed("LazyPager");
  TempFolder folder;
  // Declared outside the block because it is set while the database is being destroyed and read
  // after that.
  bool stoppedAfterTheStopEvent = false;
  {
    CEntityDatabaseOptions options;
    options.pageFileFolder = folder.path().string();
    CEntityDatabase database(options);  // the production periods: shutdown must not wait for them
    CEntityKey key;
    ASSERT_TRUE(database.CreateEntity(kSampleType, key));
    EXPECT_EQ(ThreadsNamed("LzyArchvr"), archivers + 1);
    EXPECT_EQ(ThreadsNamed("LazyPager"), pagers + 1);
    struct Workers : CPlanExecutionService {
      bool* stopped;
      platform::Event* stop;
      explicit Workers(bool* into, platform::Event* event) : stopped(into), stop(event) {}
      // Notes whether the stop event was already set when the plan workers are told to stop.
      // Workers that wait for that event could otherwise hold up the join.
      void StopAndJoin() override { *stopped = stop->IsSet(); }
    };
    database.AttachPlanExecution(std::make_unique<Workers>(&stoppedAfterTheStopEvent, &database.StopEvent()));
  }
  // A joined thread leaves the process's task list a moment after its join returns; one never joined stays.
  const auto joined = [&] { return ThreadsNamed("LzyArchvr") == archivers && ThreadsNamed("LazyPager") == pagers; };
  // Polls up to 5000 times with a pause of 1 ms, so a thread that never ends makes the test fail
  // after some seconds and does not hang it.
  for (int waited = 0; waited < 5000 && !joined(); ++waited) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(ThreadsNamed("LzyArchvr"), archivers);
  EXPECT_EQ(ThreadsNamed("LazyPager"), pagers);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  EXPECT_TRUE(stoppedAfterTheStopEvent);
}

TEST(ColourDefinition, PackedColoursAndRecords) {
  CColorDefinition colour;
  colour.SetFromPackedColor(0xffe68034u);
  constexpr float unit = 1.0f / 255.0f;
  // The packed value has red in its lowest byte: 0x34 is 52, 0x80 is 128, 0xe6 is 230, and the
  // alpha byte 0xff is 255. Each is divided by 255 to give a channel.
  EXPECT_EQ(colour.Diffuse(), (std::vector<float>{52 * unit, 128 * unit, 230 * unit, 255 * unit}));
  EXPECT_EQ(colour.GetPackedColor(), 0xffe68034u);
  EXPECT_EQ(colour.Shininess(), 65.0f);
  // The alpha of 0.5 matters further down: the version 2 record must read back as 1.0, which an
  // opaque colour could not show.
  colour.SetColor(0.1f, 0.2f, 0.3f, 0.5f);
  EntityPageRecord record(nullptr);
  colour.Write(record);
  CColorDefinition back;
  EntityPageRecord reading(nullptr, record.Bytes());
  back.Read(reading);
  EXPECT_EQ(back.Diffuse(), colour.Diffuse());
  EXPECT_EQ(back.Emission(), colour.Emission());
  // An older record (version 2) has no shininess and always reads opaque.
  std::vector<std::uint8_t> bytes = record.Bytes();
  // The version is the first word, low byte first, so changing one byte changes it. The last four
  // bytes are the shininess, which version 2 lacks.
  bytes[0] = 2;
  bytes.resize(bytes.size() - 4);
  CColorDefinition old;
  EntityPageRecord oldRecord(nullptr, bytes);
  old.Read(oldRecord);
  EXPECT_EQ(old.Diffuse()[3], 1.0f);
  bytes[0] = 5;
  EntityPageRecord newer(nullptr, bytes);
  EXPECT_THROW(old.Read(newer), CEntityArchiveException);
}

// Channels read from a file may lie anywhere: packing clamps them to a byte, and a channel that is not a number
// makes the record damaged.
TEST(ColourDefinition, ChannelsOutsideTheRangeAreClampedAndNonNumbersRefused) {
  struct Case {
    float red, green, blue, alpha;
    std::uint32_t packed;
  };
  // Channels below 0 pack as 0 and those above 1 as 0xff. In between, the product with 255 is cut
  // off, not rounded: 0.5 gives 127.5 and so 0x7f, 0.25 gives 63.75 and so 0x3f. The bytes run
  // alpha, blue, green, red from the top.
  const Case cases[] = {{2.0f, -1.0f, 1e30f, -1e30f, 0x00ff00ffu},
                        {1.0f, 0.0f, 0.5f, 1.0f, 0xff7f00ffu},
                        {-0.0f, 1.0000001f, 4294967296.0f, 0.25f, 0x3fffff00u}};
  for (const Case& c : cases) {
    CColorDefinition colour;
    colour.SetColor(c.red, c.green, c.blue, c.alpha);
    EXPECT_EQ(colour.GetPackedColor(), c.packed) << c.red << " " << c.green << " " << c.blue << " " << c.alpha;
  }
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    CColorDefinition colour;
    colour.SetColor(0.5f, bad, 0.5f, 1.0f);
    // The mask picks out green. Infinity is above the range and packs as 0xff; a comparison with
    // NaN is false, so 0 is expected for it. Both can be packed and written, but reading the
    // record back must be refused.
    EXPECT_EQ(colour.GetPackedColor() & 0xff00u, bad > 0 ? 0xff00u : 0u);
    EntityPageRecord record(nullptr);
    colour.Write(record);
    CColorDefinition back;
    EntityPageRecord reading(nullptr, record.Bytes());
    try {
      back.Read(reading);
      // Unlike FAIL this does not return, so the second value is still tried.
      ADD_FAILURE() << "a record with channel " << bad << " was read";
    } catch (const CEntityArchiveException& error) {
      EXPECT_EQ(error.MessageId(), 8012);
    }
  }
}

TEST(ColourDefinition, SystemColoursTakeTheSettingOnLoad) {
  CSystemColorDefinition colour;
  colour.SetKind(SystemColourKind::Background);
  // The grey is written only to be ignored: on reading, the kind comes from the record and the
  // colour from the setting for that kind.
  colour.SetColor(0.5f, 0.5f, 0.5f, 1.0f);
  EntityPageRecord record(nullptr);
  colour.Write(record);
  CSystemColorDefinition back;
  EntityPageRecord reading(nullptr, record.Bytes());
  back.Read(reading);
  EXPECT_EQ(back.GetKind(), SystemColourKind::Background);
  EXPECT_EQ(back.GetPackedColor(), DefaultColourSettings().BackgroundColour());
}

}  // namespace

namespace {

TEST(EntityDatabase, ProjectDataAndInstanceCounters) {
  TestDatabase database;
  const CString directory = database->ProjectDirectory();
  ASSERT_FALSE(directory.IsEmpty());
  EXPECT_EQ(directory[directory.GetLength() - 1], u'/');
  EXPECT_EQ(database->ProjectTapeDirectory(), directory);
  // The default project folder is named after the project prefix: its last part is the prefix
  // followed by a slash.
  EXPECT_EQ(directory.Right(database->ProjectPrefix().GetLength() + 1), database->ProjectPrefix() + u'/');
  // A slash is added where the folder does not end in a separator. A trailing backslash counts as
  // one, and an empty folder stays empty and does not turn into the root.
  const std::pair<const char16_t*, const char16_t*> folders[] = {
      {u"/work/jobs", u"/work/jobs/"}, {u"/work/jobs/", u"/work/jobs/"}, {u"C:\\jobs\\", u"C:\\jobs\\"}, {u"", u""}};
  for (const auto& [given, stored] : folders) {
    database->SetProjectDirectory(given);
    database->SetProjectTapeDirectory(given);
    EXPECT_EQ(database->ProjectDirectory(), CString(stored));
    EXPECT_EQ(database->ProjectTapeDirectory(), CString(stored));
  }
  EXPECT_EQ(database->GetSparkGap(), 0.0);
  EXPECT_EQ(database->GetTapeNumberOffset(), 0);
  EXPECT_TRUE(database->PlanDefaultsProfileName().IsEmpty());

  // The next instance is the number of submitted plans plus one. Asking does not use a number up;
  // three submissions take it from 1 to 4.
  EXPECT_EQ(database->NextPlanInstance(5124), 1);
  for (int i = 0; i < 3; ++i) database->CountSubmittedPlan(5124);
  EXPECT_EQ(database->NextPlanInstance(5124), 4);
  // Raising never lowers a counter: 5124 has 3 and stays there although 2 is given, while 5157
  // starts without a count and takes 5.
  database->RaiseInstanceCounts({{5124, 2}, {5157, 5}});
  EXPECT_EQ(database->PlanInstanceCounters(), (std::map<std::int32_t, std::int32_t>{{5124, 3}, {5157, 5}}));
}

// A plan on a worker thread sets the project folders while a macro reads them: every read sees one whole value.
TEST(EntityDatabase, ProjectFoldersReadWhileAnotherThreadWritesThem) {
  TestDatabase database;
  // The two values differ greatly in length, so a mixture of them, or a buffer released during the
  // read, would hardly equal either one.
  const CString shortFolder(u"/a/"), longFolder(u"/jobs/a-folder-name-long-enough-to-need-the-heap/");
  database->SetProjectDirectory(shortFolder);
  database->SetProjectEngineer(shortFolder);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      database->SetProjectDirectory(i % 2 ? shortFolder : longFolder);
      database->SetProjectEngineer(i % 2 ? shortFolder : longFolder);
    }
    done = true;
  });
  int torn = 0;
  while (!done) {
    // The list holds its own copies of both strings, so the comparisons work on values that the
    // writer can no longer change.
    for (const CString& read : {database->ProjectDirectory(), database->ProjectEngineer()})
      if (!(read == shortFolder || read == longFolder)) ++torn;
  }
  writer.join();
  EXPECT_EQ(torn, 0);
}

TEST(EntityDatabase, TapeNumbers) {
  TestDatabase database;
  EXPECT_EQ(database->GetNextTapeNumber(), 1);
  // The number is the count of submitted 5140 plans plus the offset plus 1. With no plan
  // submitted, asking for 100 means an offset of 99, and one submission then gives 101.
  database->SetNextTapeNumber(100);
  EXPECT_EQ(database->GetNextTapeNumber(), 100);
  database->CountSubmittedPlan(5140);
  EXPECT_EQ(database->GetNextTapeNumber(), 101);
  // An offset that takes the number below 1 starts again at 1.
  database->CountSubmittedPlan(5140);
  database->SetTapeNumberOffset(-50);
  EXPECT_EQ(database->GetNextTapeNumber(), 1);
  // Two plans with an offset of -50 would give -47. The offset is brought to -2, so that 2 - 2 + 1
  // = 1, and asking again still gives 1.
  EXPECT_EQ(database->GetTapeNumberOffset(), -2);
  EXPECT_EQ(database->GetNextTapeNumber(), 1);
}

}  // namespace

namespace {

// Threads that ask for a new type's attributes at the same moment all get the same entity, and the copies
// that lost the race do not stay behind.
TEST(EntityDatabase, TypeAttributesRaceLeavesOneEntity) {
  TestDatabase database;
  constexpr int kThreads = 8;
  std::vector<CEntityKey> seen(kThreads);
  // Threads start one after another; holding them at this flag lets them ask at nearly the same
  // moment, which makes the race likely.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      // Each thread writes its own element of a vector sized beforehand, so no lock is needed. The
      // joins come before the first read.
      seen[static_cast<std::size_t>(t)] = database->GetTypeAttributes(testing_support::kFirstKind + 3);
    });
  go = true;
  for (auto& thread : threads) thread.join();
  for (CEntityKey key : seen) EXPECT_EQ(key, seen.front());
  EntityList attributes(false), colours(false);
  // The database also holds attributes describing other types, so the loop counts just those for
  // the type in the race.
  database->GetKeysOfType(attributes, 2);
  int describing = 0;
  for (CEntityKey key : attributes) {
    CTypedDtbObjectPtrR<CEntityAttributes> record(database.get(), key, true);
    if (record->GetDescribedType() == testing_support::kFirstKind + 3) ++describing;
  }
  EXPECT_EQ(describing, 1);
  const EntityList defaults = database->GetDefaultColours(testing_support::kFirstKind + 3);
  database->GetKeysOfType(colours, 5101);
  int defaultColours = 0;
  for (CEntityKey key : colours) {
    CTypedDtbObjectPtrR<CSystemColorDefinition> colour(database.get(), key, true);
    if (colour->GetEntityType() == testing_support::kFirstKind + 3) ++defaultColours;
  }
  // The default colours are made along with the attributes, so a thread that lost the race must
  // not leave its colours behind either.
  EXPECT_EQ(defaultColours, defaults.GetCount());
}

}  // namespace
