/*
 * Runs the loader plan on archives and on files of other formats, then looks at three results:
 * what Run returns or throws, the members of the loader's geometry collection, and the lines in
 * the error log. Archives come from the real archiver through WriteArchive or from a byte level
 * builder where a certain version is needed. Some tests replace process-wide state, namely the
 * settings backend, a registered file reader or the sheet hook, and each puts it back before it
 * ends. The log is cleared before a load whose exact lines are compared.
 */
#include <gtest/gtest.h>

#include "Database/ArchiveFixtureBuilder.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Database/Archive/EntityArchiveFileProperties.h"
#include "Files/InputFileProperties.h"
#include "Files/MemoryMappedFile.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "UI/ArchivePropertiesSheet.h"
#include "UI/PropertySheet.h"

namespace {

using namespace plan_test;

class DatabaseLoaderPlanTest : public PlanDatabaseTest {
protected:
  DatabaseLoaderPlanTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
  }

  bool Load(const CString& fileNameExpression, CEntityKey* loader = nullptr) {
    const CEntityKey key = MakeLoader(db, fileNameExpression);
    // Handed over before the run, so the caller can still inspect the loader's geometry when Run
    // throws.
    if (loader) *loader = key;
    EvaDatabaseLoaderPlan evaluator(&db, key);
    return evaluator.Run(nullptr);
  }

  // Two collections, the first holding the second, written by the archiver of this database.
  std::filesystem::path WriteArchive(const std::string& name) {
    const CEntityKey inner = MakeCollection(db, EntityList());
    const CEntityKey outer = MakeCollection(db, Keys({inner}));
    // This collection just names what to archive. The archive holds its member and what that
    // member refers to, so a load yields two entities and not three.
    const CEntityKey chosen = MakeCollection(db, Keys({outer}));
    const auto path = folder.path() / name;
    const CEntityKey archiver = Create(CDatabaseArchiverPlan::kTypeNumber);
    Edit<CDatabaseArchiverPlan>(archiver, [&](CDatabaseArchiverPlan& plan) {
      plan.SetInputKey(ParameterId::Entities, chosen);
      plan.SetDefaultExpression(ParameterId::FileName, Quoted(path));
    });
    EvaDatabaseArchiverPlan evaluator(&db, archiver);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a path.
    EXPECT_TRUE(evaluator.Run(nullptr));
    return path;
  }
};

TEST_F(DatabaseLoaderPlanTest, ArchiveLoadsItsEntitiesIntoGeometry) {
  // Raises the counter in db before archiving. The other database submits no such plan itself, so
  // the 3 found there at the end must have travelled in the archive.
  for (int i = 0; i < 3; ++i) db.CountSubmittedPlan(kBarePlanType);
  const auto path = WriteArchive("model.kra");
  TempFolder otherFolder;
  CEntityDatabase other(QuietOptions(otherFolder));
  const CEntityKey loader = MakeLoader(other, Quoted(path));
  EvaDatabaseLoaderPlan evaluator(&other, loader);
  ASSERT_TRUE(evaluator.Run(nullptr));

  // The two collections come back, the outer one still holding the inner one under its new key.
  const EntityList geometry = MembersOf(other, GeometryOf(other, loader));
  ASSERT_EQ(geometry.GetCount(), 2);
  const EntityList outerMembers = MembersOf(other, geometry[0]);
  ASSERT_EQ(outerMembers.GetCount(), 1);
  EXPECT_EQ(outerMembers[0], geometry[1]);
  EXPECT_TRUE(MembersOf(other, geometry[1]).IsEmpty());
  // Later plans are numbered after the archived ones.
  EXPECT_EQ(other.PlanInstanceCounters()[kBarePlanType], 3);
}

// Keeps the committed percentages a run reports.
class RecordingStatus : public CProgressStatus {
public:
  bool IsStopRequested() override { return false; }
  void SetPercent(int percent, bool committed) noexcept override {
    // Uncommitted percentages are dropped, since the test compares the list with one value per
    // archive entry.
    if (committed) percents.push_back(percent);
  }
  std::vector<int> percents;
};

TEST_F(DatabaseLoaderPlanTest, ArchiveLoadReportsEveryEntryAndKeepsTheFileProperties) {
  const auto path = WriteArchive("model.kra");
  std::size_t entries = 0;
  {
    // The entry count is read from the file itself, independently of the loader under test. The
    // reader holds a pointer to the mapping, so the mapping is declared first and outlives it, and
    // both are gone before the load starts.
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()));
    EntityArchiveFile reader(nullptr, &file);
    ASSERT_TRUE(reader.Open());
    entries = reader.Properties().directory.size();
  }
  ASSERT_GE(entries, 2u);

  TempFolder otherFolder;
  CEntityDatabase other(QuietOptions(otherFolder));
  const CEntityKey loader = MakeLoader(other, Quoted(path));
  RecordingStatus status;
  static CTimerCategory category{CTimerCategory::kPrimaryNameId};
  {
    CPlanProgress progress(&status, category);
    EvaDatabaseLoaderPlan evaluator(&other, loader);
    ASSERT_TRUE(evaluator.Run(&progress));
  }
  std::vector<int> expected;
  // One value per entry, cut to a whole number: three entries give 33, 66 and 100. Because of the
  // cut, a rounding difference could shift a value by one, so the sum is done in float throughout.
  for (std::size_t i = 0; i < entries; ++i)
    expected.push_back(static_cast<int>(static_cast<float>(i + 1) / static_cast<float>(entries) * 100.0f));
  // More reports may follow those of the entries, so only the first ones are compared.
  ASSERT_GE(status.percents.size(), expected.size());
  EXPECT_EQ(std::vector<int>(status.percents.begin(), status.percents.begin() + static_cast<long>(entries)), expected);

  const auto kept = other.InputFileProperties();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept.front()->Path(), CString::FromUtf8(path.string()));
  // The cast shows that the kept object is the archive's own kind of properties and not just the
  // common base with a path.
  EXPECT_NE(dynamic_cast<const EntityArchiveFileProperties*>(kept.front().get()), nullptr);

  // Shown as the other formats show theirs: the archive's sheet of its header and its entities by kind.
  // The kernel registers the archive's sheet as it registers its classes.
  RegisterArchivePropertiesSheet();
  CString caption;
  std::vector<std::int32_t> templates;
  std::size_t counted = 0;
  // The hook receives the sheet by reference, so what the checks need is copied out while it runs.
  // The second column of each row is a number of entities, and the sum over all kinds must equal
  // the entries in the archive's directory.
  SetFilePropertiesSheetHook([&](const CZELPropertySheet& sheet) {
    caption = sheet.Caption();
    for (const CZELPropertyPage* page : sheet.Pages()) {
      templates.push_back(page->TemplateId());
      for (const CZELListCtrl* list : page->Lists())
        for (const std::vector<CString>& row : list->Rows()) counted += std::stoul(row.at(1).ToUtf8());
    }
  });
  EXPECT_FALSE(kept.front()->ShowProperties()) << "nothing on the sheet can be changed";
  // The hook refers to local variables of this test and must not stay installed after they are
  // gone.
  SetFilePropertiesSheetHook({});
  EXPECT_EQ(caption, CString(u"Entity Archive File Properties"));
  EXPECT_EQ(templates, (std::vector<std::int32_t>{CEntityArchiveHeaderPage::kTemplate, CEntityArchiveDirectoryPage::kTemplate}));
  EXPECT_EQ(counted, entries);
}

TEST_F(DatabaseLoaderPlanTest, DamagedArchiveFailsThePlanAndSaysSo) {
  const auto path = WriteArchive("damaged.kra");
  std::string bytes = ReadWholeFile(path);
  {
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()));
    EntityArchiveFile reader(nullptr, &file);
    ASSERT_TRUE(reader.Open());
    const auto& first = reader.Properties().directory.begin()->second;
    // Flipping one bit changes the byte whatever it held, for example 0x00 to 0x40. The fourth
    // byte of the first entry is hit, so the header and directory stay readable and the damage
    // shows when the entry is loaded.
    bytes[static_cast<std::size_t>(first.offset) + 3] ^= 0x40;
  }
  const auto damaged = folder.Write("damaged2.kra", bytes);
  log.Clear();
  CEntityKey loader;
  EXPECT_THROW(Load(Quoted(damaged), &loader), CEntityArchiveException);
  bool reported = false;
  // Only part of the text is compared, so the rest of the message may change. Find gives a
  // negative number when the text is absent.
  for (const CString& line : ErrorLines()) reported = reported || line.Find(u"is damaged") >= 0;
  EXPECT_TRUE(reported);
  EXPECT_TRUE(MembersOf(db, GeometryOf(db, loader)).IsEmpty());
}

TEST_F(DatabaseLoaderPlanTest, RecognisedFormatsWithoutAReaderFailClearly) {
  struct Case {
    const char* fileName;
    const char* bytes;
    const char16_t* format;
  };
  const Case cases[] = {{"part.vda", "HEADER   /      20\n", u"VDA-FS"},
                        {"part.stl", "solid a\nfacet normal 0 0 1\nendsolid a\n", u"STL"}};
  for (const Case& c : cases) {
    log.Clear();
    CEntityKey loader;
    // The content has to pass detection first, or the message would be the one for an unrecognised
    // format. The run then returns false and does not throw.
    EXPECT_FALSE(Load(Quoted(folder.Write(c.fileName, c.bytes)), &loader)) << c.fileName;
    const CString expected = u"error: " + CString(c.format) +
                             u" files are recognised, but loading them is not supported yet. A database has not been created.";
    EXPECT_EQ(Trimmed(ErrorLines()), std::vector<CString>{expected}) << c.fileName;
    EXPECT_TRUE(MembersOf(db, GeometryOf(db, loader)).IsEmpty());
  }
}

// Without the outside CAD library the formats it reads end with the one line that says where it was looked for.
TEST_F(DatabaseLoaderPlanTest, ToolkitFormatsWithoutTheLibraryNameWhereItWasLookedFor) {
  auto settings = std::make_shared<CMapSettingsBackend>();
  // The folder does not exist, so the library cannot be found on any machine, and the exact path
  // can be expected in the message.
  const CString library = CString::FromUtf8((folder.path() / "no-such-folder" / "libGAXO.so").string());
  ASSERT_TRUE(settings->Write(SettingsRoot::Maker, u"6.0\\Settings", u"CAD Toolkit Library", library));
  // The backend serves the whole process. The one ASSERT comes before this line and the loop uses
  // EXPECT, so a failed check still reaches the reset at the end.
  KernelSettings::InstallBackend(settings);
  struct Case {
    const char* fileName;
    const char16_t* format;
  };
  const Case cases[] = {{"part.CATPart", u"CATIA v5"}, {"part.model", u"CATIA v4"}, {"PART.EXP", u"CATIA v4"},
                        {"part.x_t", u"Parasolid"},    {"part.X_B", u"Parasolid"}};
  for (const Case& c : cases) {
    log.Clear();
    CEntityKey loader;
    EXPECT_FALSE(Load(Quoted(folder.Write(c.fileName, "opaque")), &loader)) << c.fileName;
    const CString expected = u"error: " + CString(c.format) +
                             u" files need the CAD data-exchange library, which was not found at " + library + u".";
    EXPECT_EQ(Trimmed(ErrorLines()), std::vector<CString>{expected}) << c.fileName;
    EXPECT_TRUE(MembersOf(db, GeometryOf(db, loader)).IsEmpty());
  }
  KernelSettings::InstallBackend(nullptr);
}

#ifdef MILLROOK_STANDIN_TOOLKIT
// With the library there but no reader registered for them, the formats end as not supported.
TEST_F(DatabaseLoaderPlanTest, ToolkitFormatsWithTheLibraryReachTheirReaders) {
  auto settings = std::make_shared<CMapSettingsBackend>();
  ASSERT_TRUE(settings->Write(SettingsRoot::Maker, u"6.0\\Settings", u"CAD Toolkit Library",
                              CString::FromUtf8(MILLROOK_STANDIN_TOOLKIT)));
  KernelSettings::InstallBackend(settings);
  // The expected line is the one that formats without a reader give, not the one about a library
  // that was not found. That difference shows the lookup succeeded.
  for (const auto& [fileName, format] : {std::pair{"part.CATPart", u"CATIA v5"}, std::pair{"part.exp", u"CATIA v4"},
                                         std::pair{"part.hsf", u"Parasolid"}}) {
    log.Clear();
    CEntityKey loader;
    EXPECT_FALSE(Load(Quoted(folder.Write(fileName, "opaque")), &loader)) << fileName;
    const CString expected = u"error: " + CString(format) +
                             u" files are recognised, but loading them is not supported yet. A database has not been created.";
    EXPECT_EQ(Trimmed(ErrorLines()), std::vector<CString>{expected}) << fileName;
    EXPECT_TRUE(MembersOf(db, GeometryOf(db, loader)).IsEmpty());
  }
  KernelSettings::InstallBackend(nullptr);
}
#endif

TEST_F(DatabaseLoaderPlanTest, FilesThatCannotLoadFailWithTheirMessageOnly) {
  struct Case {
    CString expression;
    std::vector<CString> lines;
  };
  const CString missing = Quoted(folder.path() / "missing.stl");
  const CString missingPath = CString::FromUtf8((folder.path() / "missing.stl").string());
  // Written ahead of the table because its path is needed twice, in the expression and in the
  // expected message.
  const CString notesPath = CString::FromUtf8(folder.Write("notes.txt", "opaque").string());
  // The macro file is the odd one out: its load fails with no line in the log.
  const Case cases[] = {
      // No file named is said to be, not left to fail with no reason.
      {u"\"\"", {u"error: Plan 5153 Database Loader Plan: FileName is empty, so there is no model file to load."}},
      {missing, {u"error: " + missingPath + u": The file was not found. A database has not been created."}},
      {Quoted(folder.Write("run.mco", "opaque")), {}},
      {Quoted(notesPath.ToUtf8()),
       {u"error: " + notesPath + u": The format of the file was not recognised. A database has not been created."}}};
  for (const Case& c : cases) {
    log.Clear();
    EXPECT_FALSE(Load(c.expression)) << c.expression.ToUtf8();
    EXPECT_EQ(Trimmed(ErrorLines()), c.lines) << c.expression.ToUtf8();
  }
}

TEST_F(DatabaseLoaderPlanTest, ArchivesOfBothProductsLoad) {
  using collection_testing::CArchiveFixture;
  struct Case {
    const char* name;
    bool otherProduct;
    std::int32_t version;
    std::u16string writer;
    bool loads;
    std::vector<CString> lines;
  };
  // The writer version decides the warning and the format version whether the file loads. Writers
  // 4.1.200 and 5.1.200 both use format 4 and both load, but the second adds a warning that names
  // 5.1.
  const Case cases[] = {
      {"own", false, 4, u"1,0,0,0", true, {}},
      {"other4", true, 4, u"4.1.200", true, {}},
      {"other3", true, 3, u"3.0.0", true, {}},
      {"newer", true, 4, u"5.1.200",
       true, {u"warning: Database file is from PR Version 5.1. All unrecognised entities will be ignored"}},
      // Recognised as the other product's, but too old to read: no message, no load.
      {"old", true, 2, u"2.0.0", false, {}}};
  for (const Case& c : cases) {
    CArchiveFixture fixture;
    if (c.otherProduct) fixture.identification = CArchiveFixture::OtherProductIdentification();
    fixture.formatVersion = c.version;
    fixture.propertiesVersion = c.version == 4 ? 4 : 3;
    fixture.writerVersion = c.writer;
    log.Clear();
    // All files get the same extension, so own and other archives can be told apart only by their
    // content.
    EXPECT_EQ(Load(Quoted(folder.Write(std::string(c.name) + ".pwa", fixture.Build()))), c.loads) << c.name;
    EXPECT_EQ(Trimmed(ErrorLines()), c.lines) << c.name;
  }
}

TEST_F(DatabaseLoaderPlanTest, RegisteredReaderFillsGeometry) {
  // A reader of a higher area hands back what it created; the loader publishes exactly that.
  CDatabaseFileReader saved = FindDatabaseFileReader(DatabaseFileType::STL);
  CDatabaseFileReader reader = saved;
  // Starts as true so that the later check for false also proves the reader was called.
  bool verboseSeen = true;
  reader.load = [&](CEntityDatabase& database, const CString& path, bool verbose, EntityList& keys, CProgressScope&,
                    std::shared_ptr<CInputFileProperties>& properties) {
    verboseSeen = verbose;
    keys.Append(MakeCollection(database, EntityList()));
    properties = std::make_shared<CInputFileProperties>(path);
    return true;
  };
  RegisterDatabaseFileReader(DatabaseFileType::STL, reader);
  CEntityKey loader;
  const bool loaded = Load(Quoted(folder.Write("part.stl", "solid a\nfacet normal 0 0 1\nendsolid a\n")), &loader);
  // Put back before the first ASSERT, which would leave the test early. The lambda refers to local
  // variables and must not remain registered.
  RegisterDatabaseFileReader(DatabaseFileType::STL, saved);
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(verboseSeen);
  EXPECT_EQ(MembersOf(db, GeometryOf(db, loader)).GetCount(), 1);
  EXPECT_TRUE(ErrorLines().empty());
  // The database keeps what the reader learned about the file.
  const auto kept = db.InputFileProperties();
  // One entry means that the properties object made by the reader was handed on to the database
  // along with the keys.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.front()->Path().ToUtf8().ends_with("part.stl"));
}

}  // namespace
