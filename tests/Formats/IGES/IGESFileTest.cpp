// IGES files end to end through the reader: recognition, the checks of each section with their messages,
// the directory data each entity keeps, and malformed files, none of which may leave part of a load behind.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityStore.h"
#include "Database/EntityTypeTable.h"
#include "Database/SourceEntity.h"
#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESFileProperties.h"
#include "Formats/IGES/IGESFilePropertiesSheet.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/IGESRecordPtr.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Formats/IGES/Entities/Structure/IGESNull.h"
#include "IGESWriter.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "support/TempFolder.h"

using iges_testing::Entity;
using iges_testing::File;
using testing_support::TestDatabase;

namespace {

// Builds small IGES files in memory, damages chosen columns of some of them and loads them into a
// test database. The fixture's loader writes the bytes to a temporary folder, runs recognition and
// then the load, and returns the keys and messages as plain values. Expected messages come from
// the same string resources as the reader's, so the tests compare texts without repeating their
// wording. The database is shared by all loads within a test, so the checks for leftovers compare
// entity counts taken before and after a load.
std::string Text(int id) { return LoadResourceString(id).ToUtf8(); }
// Fills the resource's placeholders with the arguments, so a case can state which record or field
// a message must name as well as which message it is.
template <typename... Args>
std::string Text(int id, const Args&... args) {
  return FormatResourceString(id, args...).ToUtf8();
}

// The parameter text repeats the directory type 212 in its first field. The notes load as null
// entities that remember 212 as their represented type, so the tests need no real annotation
// class.
Entity Note(const std::string& label = "", int colour = 0) {
  Entity note{{}, "212,1,5,1.,0.,5HNOTE1;"};
  note.directory.type = 212;
  note.directory.label = label;
  note.directory.colour = colour;
  return note;
}

// Holds copies, so it stays usable after the reader that produced it is gone. The defaults
// describe a file that was not recognised: not loaded, no keys, stride 0.
struct Outcome {
  bool loaded = false;
  std::vector<CEntityKey> keys;
  std::vector<std::string> messages;
  std::int64_t stride = 0;
};

class IGESFileTest : public ::testing::Test {
protected:
  // The classes are registered before any load needs them. The sink is connected to the collector
  // before ownership passes to the database, because the local pointer is empty after the move.
  IGESFileTest() {
    RegisterIGESGeometryClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log_);
    db->SetLogSink(std::move(sink));
  }

  CString Write(const std::string& bytes) { return CString::FromUtf8(db.folder.Write("part.igs", bytes).string()); }

  // Recognition runs with error collection off and must succeed before the load is tried;
  // otherwise the default outcome is returned. Collection is then switched on, with warnings added
  // just for verbose cases, so the messages returned are those of the load itself.
  Outcome Load(const std::string& bytes, bool verbose = false) {
    Outcome outcome;
    CIGESFile file(Write(bytes));
    file.SetCollectErrors(false);
    if (!file.IsIGESFile()) return outcome;
    outcome.stride = file.Stride();
    file.SetCollectErrors(true);
    file.SetCollectWarnings(verbose);
    EntityList keys(false);
    outcome.loaded = LoadIGESFile(file, *db, keys, progress_);
    outcome.keys.assign(keys.begin(), keys.end());
    for (const auto& message : file.Messages()) outcome.messages.push_back(message->Text().ToUtf8());
    return outcome;
  }

  // Reads what reached the database's log sink, which is separate from the messages the reader
  // collects in Outcome.
  std::vector<std::string> LoggedLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log_.Lines()) lines.push_back(line.text.ToUtf8());
    return lines;
  }

  // Declared before scope_, whose initialiser takes its pointer. Members are built in declaration
  // order, so moving it below scope_ would hand over a database not yet constructed.
  TestDatabase db;
  CLogLineCollector log_;
  CThreadDatabaseScope scope_{db.get()};
  CProgressScope progress_ = CProgressScope::ConstructSilent();
};

// The offsets used in the damaged files rest on this layout: the entries have directory sequence
// numbers 1 and 3, and parameter records 1 and 2.
File TwoNotes() {
  File file;
  file.entities = {Note("A"), Note("B")};
  return file;
}

// The stride is 80 columns plus the line end, so a line feed gives 81, CR LF 82 and no line end
// 80. A file that is not recognised reports 0.
TEST_F(IGESFileTest, RecognitionMeasuresTheLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    bool recognised;
    std::int64_t stride;
  };
  File crlf = TwoNotes();
  crlf.lineEnd = "\r\n";
  File bare = TwoNotes();
  bare.lineEnd = "";
  File zeros = TwoNotes();
  std::string zeroFilled = zeros.Text();
  // Offset 73 is the start of the seven-column sequence number, just after the section letter at
  // offset 72. Leading zeros must count the same as leading blanks.
  zeroFilled.replace(73, 7, "0000001");
  std::string secondX = TwoNotes().Text();
  // Skips the first record of 81 bytes and lands on the section letter of the second, so
  // recognition has to look beyond the first record to refuse the file.
  secondX[81 + 72] = 'X';
  // 479 bytes is one short of six 80-column records. The plain text is 600 bytes, so it is not
  // refused for being shorter than that.
  const Case cases[] = {
      {"line feed", TwoNotes().Text(), true, 81},
      {"CR LF", crlf.Text(), true, 82},
      {"no line end", bare.Text(), true, 80},
      {"sequence number with zeros", zeroFilled, true, 81},
      {"479 bytes", TwoNotes().Text().substr(0, 479), false, 0},
      {"second record in section X", secondX, false, 0},
      {"plain text", std::string(600, 'a'), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CIGESFile file(Write(c.bytes));
    file.SetCollectErrors(false);
    EXPECT_EQ(file.IsIGESFile(), c.recognised);
    EXPECT_EQ(file.Stride(), c.stride);
  }
}

TEST_F(IGESFileTest, GoodFileLoadsOneEntityPerDirectoryEntry) {
  File file = TwoNotes();
  file.start = {"first start line", "second start line"};
  const Outcome outcome = Load(file.Text());
  ASSERT_TRUE(outcome.loaded) << (outcome.messages.empty() ? "" : outcome.messages[0]);
  EXPECT_TRUE(outcome.messages.empty());
  ASSERT_EQ(outcome.keys.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    CTypedDtbObjectPtrR<IGESNull> note(db.get(), outcome.keys[i], true);
    EXPECT_EQ(note->GetTypeNumber(), 0);
    EXPECT_EQ(note->GetRepresentedType(), 212);
    // A directory entry fills two records, so the second entry starts at sequence number 3. Its
    // parameter data fills one record, so its pointer is 2.
    EXPECT_EQ(note->GetDirectorySequenceNumber(), static_cast<int>(2 * i + 1));
    EXPECT_EQ(note->GetParameterDataPointer(), static_cast<int>(i + 1));
    CEntityAttributesHolderR attributes(*note, true);
    // The stored name is the label followed by the name of the represented type in brackets, even
    // though the entity itself has type 0.
    EXPECT_EQ(attributes->GetName().ToUtf8(), std::string(i == 0 ? "A" : "B") + "[IGES General Note]");
    CTypedDtbObjectPtrR<CSourceEntity> source(db.get(), note->GetSourceReference(), true);
    EXPECT_EQ(source->GetFirstText().ToUtf8(), "MillrookTest");
    EXPECT_EQ(source->GetUnitScale(), 1.0f);
  }
}

// Uses the reader directly instead of Load, because the properties belong to the reader and Load's
// reader ends with the call.
TEST_F(IGESFileTest, PropertiesKeepStartGlobalAndCounts) {
  File file = TwoNotes();
  // One entity moves to level 7 while the other stays on 0, so the count by level needs two
  // separate keys.
  file.entities[1].directory.level = 7;
  file.global = iges_testing::GlobalSection(1, "SolidWorks 2007", "SolidWorks 2007 IGES");
  CIGESFile reader(Write(file.Text()));
  ASSERT_TRUE(reader.IsIGESFile());
  reader.SetCollectErrors(true);
  EntityList keys(false);
  ASSERT_TRUE(LoadIGESFile(reader, *db, keys, progress_));
  const IGESFileProperties& properties = *reader.Properties();
  ASSERT_EQ(properties.startLines.size(), 1u);
  // Start lines keep their trailing blanks up to column 72.
  EXPECT_EQ(properties.startLines[0].ToUtf8(), iges_testing::Column("MillrookPRO test part", 72));
  EXPECT_EQ(properties.global.systemId.ToUtf8(), "SolidWorks 2007");
  EXPECT_EQ(properties.global.unitFlag, 1);
  EXPECT_EQ(properties.global.units.ToUtf8(), "INCH");
  EXPECT_EQ(properties.global.maximumCoordinate, 1000.0);
  EXPECT_EQ(properties.global.modelDate.ToUtf8(), "20261217.120000");
  // Entities are counted under the type they were loaded as, so both notes fall under 0 and none
  // under 212.
  EXPECT_EQ(properties.countsByType, (std::map<std::int32_t, std::int64_t>{{0, 2}}));
  EXPECT_EQ(properties.countsByLevel, (std::map<std::int32_t, std::int64_t>{{0, 1}, {7, 1}}));
  const auto rows = properties.GlobalPageRows();
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0].label.ToUtf8(), "Product Identification From Sender");
  // The rows leave out the two delimiter fields at the front, so index 0 is global field 3 and
  // index 10 is field 13, the model scale.
  EXPECT_EQ(rows[10].value.ToUtf8(), "1.000000");
  EXPECT_EQ(properties.DirectoryPageRows()[0].value.ToUtf8(), "2");
  {
    CTypedDtbObjectPtrR<IGESNull> note(db.get(), keys[0], true);
    CTypedDtbObjectPtrR<CSourceEntity> source(db.get(), note->GetSourceReference(), true);
    // Unit flag 1 means inches, and the scale is in millimetres: 25.4 to the inch. The enclosing
    // block releases both read pointers before the load is discarded below.
    EXPECT_EQ(source->GetUnitScale(), 25.4f);
  }
  // A second load into the same properties counts afresh.
  reader.DiscardLoad();
  EntityList again(false);
  ASSERT_TRUE(LoadIGESFile(reader, *db, again, progress_));
  // If the counts were not reset, the second load would bring this to 4.
  EXPECT_EQ(reader.Properties()->countsByType, (std::map<std::int32_t, std::int64_t>{{0, 2}}));
}

// The sheet shows the four pages in order from what the load kept, with no Apply or Help button.
TEST_F(IGESFileTest, PropertiesSheetShowsStartGlobalDirectoryAndLevels) {
  // The sheet is looked at just inside the hook, so what the test needs is copied here.
  struct Seen {
    CString caption;
    std::vector<std::int32_t> templates;
    CString start;
    std::vector<std::vector<std::vector<CString>>> lists;
    std::vector<std::vector<CString>> headers;
    // These start as true while the test expects false, so the expectations fail if the hook never
    // ran.
    bool stacked = true, apply = true, help = true;
  };
  // Loads the file and asks its properties to show themselves, with a hook that receives the sheet
  // and records its contents page by page.
  const auto show = [&](File file) {
    CIGESFile reader(Write(file.Text()));
    EXPECT_TRUE(reader.IsIGESFile());
    EntityList keys(false);
    EXPECT_TRUE(LoadIGESFile(reader, *db, keys, progress_));
    Seen seen;
    SetFilePropertiesSheetHook([&](const CZELPropertySheet& sheet) {
      seen.caption = sheet.Caption();
      seen.stacked = sheet.StackedTabs();
      seen.apply = sheet.HasApplyButton();
      seen.help = sheet.HasHelpButton();
      for (const CZELPropertyPage* page : sheet.Pages()) {
        seen.templates.push_back(page->TemplateId());
        if (page->TemplateId() == IGESSheetIds::kStartTemplate) seen.start = page->ControlText(IGESSheetIds::kStartText);
        // Lists are gathered across all pages into one sequence. The start page adds none, so
        // index 0 is the global list, 1 the directory list and 2 the level list.
        for (const CZELListCtrl* list : page->Lists()) {
          seen.lists.push_back(list->Rows());
          seen.headers.push_back({});
          for (const auto& column : list->Columns()) seen.headers.back().push_back(column.header);
        }
      }
    });
    EXPECT_TRUE(reader.Properties()->ShowProperties());
    // The hook refers to locals of this call, so it has to be cleared before they go out of scope.
    SetFilePropertiesSheetHook({});
    return seen;
  };
  File file = TwoNotes();
  file.entities[1].directory.level = 7;
  const Seen seen = show(file);
  EXPECT_EQ(seen.caption.ToUtf8(), "IGES File Properties");
  EXPECT_EQ(seen.templates, (std::vector<std::int32_t>{5000, 5001, 5002, 5003}));
  EXPECT_FALSE(seen.stacked);
  EXPECT_FALSE(seen.apply);
  EXPECT_FALSE(seen.help);
  // The page shows the padded 72-column line followed by a line break.
  EXPECT_EQ(seen.start.ToUtf8(), iges_testing::Column("MillrookPRO test part", 72) + "\n");
  ASSERT_EQ(seen.lists.size(), 3u);
  EXPECT_EQ(seen.headers, (std::vector<std::vector<CString>>{{u"Field", u"Value"}, {u"Field", u"Value"},
                                                              {u"Level", u"Entities"}}));
  EXPECT_EQ(seen.lists[0].size(), 23u);
  EXPECT_EQ(seen.lists[0][0][0].ToUtf8(), "Product Identification From Sender");
  // Types the kernel does not keep count as Null; levels in ascending order.
  EXPECT_EQ(seen.lists[1], (std::vector<std::vector<CString>>{{u"Null", u"2"}}));
  EXPECT_EQ(seen.lists[2], (std::vector<std::vector<CString>>{{u"0", u"1"}, {u"7", u"1"}}));
  // A start section of blank text shows a blank start page.
  File bare = TwoNotes();
  bare.start = {""};
  const std::string blank = show(bare).start.ToUtf8();
  // Blanks and line breaks are accepted in any number; any other character fails.
  EXPECT_EQ(blank.find_first_not_of(" \n"), std::string::npos) << blank;
}

// One malformed or unusual file, the outcome and the messages it records, in order.
struct SectionCase {
  const char* name;
  std::string bytes;
  bool loaded;
  // Compared as a whole, so an extra message, a missing one or a different order fails the case.
  std::vector<std::string> messages;
  // Collects warnings as well as errors. The out-of-range status case appears with and without it
  // to show that those messages are warnings.
  bool verbose = false;
};

// Overwrites as many characters as the replacement holds, so later records keep their offsets. The
// text is taken by value, leaving the caller's copy unchanged.
std::string Replace(std::string text, std::size_t at, const std::string& with) { return text.replace(at, with.size(), with); }

// Damages one thing per file where it can. Record offsets within a line are fixed: data from 0,
// the section letter at 72 and the sequence number from 73 to 79.
std::vector<SectionCase> SectionCases() {
  const std::size_t stride = 81;
  File threeStart = TwoNotes();
  threeStart.start = {"a", "b", "c"};
  // Skips two records to reach the third start record, whose sequence number 3 becomes 4.
  const std::string badStart = Replace(threeStart.Text(), 2 * stride + 73, "      4");
  const std::string badStartCharacter = Replace(threeStart.Text(), 2 * stride + 73, "     x3");
  File noGlobal = TwoNotes();
  std::string withoutGlobal = noGlobal.Text();
  // FirstDirectoryRecord counts from zero. With one start record in front, one less than it is the
  // number of global records, and they are erased whole so that the directory follows the start
  // section.
  withoutGlobal.erase(stride, (noGlobal.FirstDirectoryRecord() - 1) * stride);
  File unitZero = TwoNotes();
  unitZero.global = iges_testing::GlobalSection(0);
  File unitTwelve = TwoNotes();
  unitTwelve.global = iges_testing::GlobalSection(12);
  File badField = TwoNotes();
  // The fifth field has the digit of a string count but no H after it, so the message has to name
  // field 5.
  badField.global = "1H,,1H;,4Hpart,8Hpart.igs,2x;";
  File shortGlobal = TwoNotes();
  // The record ends before the unit flag in field 14. The missing flag reads as 0 and gives the
  // same message as an explicit 0, yet the file still loads.
  shortGlobal.global = "1H,,1H;,4Hpart,8Hpart.igs,12HMillrookTest,3H1.0,32,38,6,308,15,4Hpart;";
  File ownDelimiters = TwoNotes();
  // The first two fields make the semicolon the parameter delimiter and the colon the record
  // delimiter. They apply to the parameter section too, which is why the note's parameters are
  // rewritten to match.
  ownDelimiters.global = "1H;;1H:;4Hpart;8Hpart.igs;12HMillrookTest;3H1.0;32;38;6;308;15;4Hpart;1.0;2:";
  ownDelimiters.entities = {Note("A")};
  ownDelimiters.entities[0].parameters = "212;1;5;1.;0.;5HNOTE1:";
  File shortDate = TwoNotes();
  shortDate.global = iges_testing::GlobalSection(2, "Solids98", "IGES 5.1");
  const std::size_t date = shortDate.global.find("15H20261217.120000");
  // The date has 15 characters. Declaring 14 leaves its last digit between the string and the next
  // delimiter, which is accepted for this system name.
  shortDate.global.replace(date, 3, "14H");
  File shortDateOther = shortDate;
  // One digit of the system name differs, so the same date must now be refused, with the message
  // naming field 18.
  shortDateOther.global.replace(shortDateOther.global.find("8HSolids98"), 10, "8HSolids99");

  const File two = TwoNotes();
  const std::size_t directory = two.Offset(two.FirstDirectoryRecord());
  const std::size_t parameters = two.Offset(two.FirstParameterRecord());
  // One stride further on is the second record of the first entry, which repeats the type. It now
  // says 210 against 212 in the first record.
  const std::string typeMismatch = Replace(TwoNotes().Text(), directory + stride, "     210");
  // Directory fields are eight columns wide, so offset 32 is the fifth field of the first record.
  const std::string badDirectoryCharacter = Replace(TwoNotes().Text(), directory + 32, "      x7");
  // Two strides reach the first record of the second entry, whose sequence number 3 becomes 5. The
  // message names the entry, 2.
  const std::string badDirectorySequence = Replace(TwoNotes().Text(), directory + 2 * stride + 73, "      5");
  // Marks the second parameter record as a start record. It belongs to directory entry 3, which is
  // the number both messages carry.
  const std::string sectionColumn = Replace(TwoNotes().Text(), parameters + stride + 72, "S");
  const std::string column65 = Replace(TwoNotes().Text(), parameters + 64, "x");
  std::string missingParameterStart = TwoNotes().Text();
  // The section's first sequence number becomes 2, which fails the load, whereas wrong numbers in
  // later records are merely counted.
  missingParameterStart = Replace(missingParameterStart, parameters + 73, "      2");
  File threeBad;
  threeBad.entities = {Note("A"), Note("B"), Note("C"), Note("D")};
  std::string badSequences = threeBad.Text();
  // Starts at 1 to leave the first parameter record intact, since the section must begin at 1. The
  // other three are damaged and reported in one message with the count 3.
  for (int record = 1; record <= 3; ++record)
    badSequences = Replace(badSequences, threeBad.Offset(threeBad.FirstParameterRecord() + record) + 73, "     99");
  const std::string badSequenceCharacter = Replace(TwoNotes().Text(), parameters + stride + 73, "     x2");
  // Makes the second parameter record name directory entry 1 as its owner instead of 3. The eight
  // columns from offset 64 cover the blank column and the pointer.
  const std::string wrongOwner = Replace(TwoNotes().Text(), parameters + stride + 64, "       1");
  File typeMismatchParameters = TwoNotes();
  // Type 214 contradicts the directory's 212, but a null entity does not read its parameters, so
  // no message is due.
  typeMismatchParameters.entities[1].parameters = "214,1,5;";
  File statuses = TwoNotes();
  // Four two-digit fields: 02, 04, 07 and 03. Each value appears as the second argument of its own
  // message.
  statuses.entities[0].directory.status = "02040703";

  return {
      {"start records numbered 1, 2, 4", badStart, false, {Text(5008), Text(5003)}},
      {"bad character in a start sequence number", badStartCharacter, false, {Text(5009), Text(5008), Text(5003)}},
      {"no global section", withoutGlobal, false, {Text(5012), Text(5005)}},
      {"unit flag 0", unitZero.Text(), true, {Text(5028, 0)}},
      {"unit flag 12", unitTwelve.Text(), true, {Text(5028, 12)}},
      {"unreadable global field", badField.Text(), false, {Text(5024), Text(5013, 5), Text(5005)}},
      {"global section ended after field 12", shortGlobal.Text(), true, {Text(5028, 0)}},
      {"own delimiters", ownDelimiters.Text(), true, {}},
      {"date one character past its count from Solids98", shortDate.Text(), true, {}},
      {"the same date from another system", shortDateOther.Text(), false, {Text(5013, 18), Text(5005)}},
      {"directory record types differ", typeMismatch, false, {Text(5015, 1), Text(5007)}},
      {"bad character in a directory field", badDirectoryCharacter, false, {Text(5016), Text(5015, 1), Text(5007)}},
      {"directory sequence number wrong", badDirectorySequence, false, {Text(5014, 2), Text(5007)}},
      {"parameter section not starting at 1", missingParameterStart, false, {Text(5026), Text(5007)}},
      {"parameter record in section S", sectionColumn, true, {Text(5066, 3, u'S'), Text(5027, 3)}},
      {"column 65 not blank", column65, true, {Text(5018, 1), Text(5016), Text(5017, 1), Text(5027, 1)}, true},
      {"three bad parameter sequence numbers", badSequences, true, {Text(5065, 3)}},
      {"bad character in a parameter sequence number", badSequenceCharacter, false, {Text(5009), Text(5027, 3)}},
      {"parameter record owned by another entity", wrongOwner, true, {Text(5017, 3), Text(5027, 3)}},
      {"a null entity's record is not checked for its type", typeMismatchParameters.Text(), true, {}},
      {"out-of-range status fields", statuses.Text(), true,
       {Text(5029, 1, 2, 0), Text(5030, 1, 4, 0), Text(5031, 1, 7, 0), Text(5032, 1, 3, 0)}, true},
      {"out-of-range status fields, quiet", statuses.Text(), true, {}},
  };
}

TEST_F(IGESFileTest, SectionChecksReportTheirMessages) {
  for (const SectionCase& c : SectionCases()) {
    SCOPED_TRACE(c.name);
    // Taken again for each case, because cases that load leave their entities in the shared
    // database.
    const std::size_t before = db->Store().Count();
    const Outcome outcome = Load(c.bytes, c.verbose);
    EXPECT_EQ(outcome.loaded, c.loaded);
    EXPECT_EQ(outcome.messages, c.messages);
    if (!c.loaded) {
      // Nothing of a failed load stays behind.
      EXPECT_TRUE(outcome.keys.empty());
      EXPECT_EQ(db->Store().Count(), before);
    }
  }
}

// Two records have wrong sequence numbers, yet the question must be logged once for the whole
// load.
TEST_F(IGESFileTest, BadSequenceQuestionIsPutOnceAndLogged) {
  File file;
  file.entities = {Note("A"), Note("B"), Note("C")};
  std::string text = file.Text();
  for (int record = 1; record <= 2; ++record)
    text = Replace(text, file.Offset(file.FirstParameterRecord() + record) + 73, "     99");
  ASSERT_TRUE(Load(text).loaded);
  int asked = 0;
  for (const std::string& line : LoggedLines())
    if (line.find(Text(5064)) != std::string::npos) ++asked;
  EXPECT_EQ(asked, 1);
}

// The entities cover a missing label, a repeated colour, a colour number out of range and a type
// the reader gives no represented type.
TEST_F(IGESFileTest, DirectoryDataIsNormalised) {
  File file;
  Entity unlabelled = Note("", 2);
  unlabelled.directory.lineFont = 9;
  unlabelled.directory.lineWeight = 3;
  unlabelled.directory.level = 4;
  Entity coloured = Note("X", 2);
  Entity noColour = Note("Y", 11);
  Entity unknown{{}, "150,1.,2.;"};
  unknown.directory.type = 150;
  unknown.directory.label = "BLOCK";
  file.entities = {unlabelled, coloured, noColour, unknown};
  const Outcome outcome = Load(file.Text());
  ASSERT_TRUE(outcome.loaded);
  ASSERT_EQ(outcome.keys.size(), 4u);
  CEntityKey colours[2];
  for (int i = 0; i < 2; ++i) {
    CTypedDtbObjectPtrR<IGESNull> note(db.get(), outcome.keys[i], true);
    CEntityAttributesHolderR attributes(*note, true);
    colours[i] = attributes->GetColourAt(0);
    // The colour is an entity of its own, whose attributes hold the IGES colour number.
    CEntityAttributesHolderR colourAttributes(db.get(), colours[i], true);
    EXPECT_EQ(colourAttributes->GetName().ToUtf8(), "IGES Predefined Colour");
    EXPECT_EQ(colourAttributes->GetNumber(), 2);
  }
  // Equal keys show that both notes refer to one colour entity instead of a copy each.
  EXPECT_EQ(colours[0], colours[1]);
  {
    // No label: the directory number is shown; a null entity keeps no level, line weight or pattern.
    CTypedDtbObjectPtrR<IGESNull> note(db.get(), outcome.keys[0], true);
    CEntityAttributesHolderR attributes(*note, true);
    EXPECT_EQ(attributes->GetNumber(), 1);
    EXPECT_TRUE(attributes->GetShowNumber());
    EXPECT_EQ(attributes->GetLevel(), 0);
    EXPECT_EQ(attributes->GetLineWeight(), 0);
    EXPECT_EQ(attributes->GetLineFont(), 0);
  }
  {
    CTypedDtbObjectPtrR<IGESNull> note(db.get(), outcome.keys[2], true);
    EXPECT_EQ(note->GetColourNumber(), 0);  // above 8
  }
  {
    CTypedDtbObjectPtrR<IGESNull> block(db.get(), outcome.keys[3], true);
    EXPECT_EQ(block->GetRepresentedType(), 0);
    CEntityAttributesHolderR attributes(*block, true);
    // With represented type 0 the bracketed part is the name of type 0, so 150 is not shown.
    EXPECT_EQ(attributes->GetName().ToUtf8(), "BLOCK[" + GetEntityTypeName(0).ToUtf8() + "]");
  }
}

// The cases state no expected outcome, since some damage is harmless. What is checked is that a
// load either succeeds or leaves no keys and no entities.
TEST_F(IGESFileTest, MalformedFilesNeverHalfLoad) {
  File file;
  file.entities = {Note("A"), Note("B"), Note("C")};
  const std::string good = file.Text();
  std::vector<std::pair<std::string, std::string>> cases;
  // Cuts at record boundaries and stops before the full length, so the intact file is not among
  // the cases.
  for (std::size_t records = 1; records * 81 < good.size(); ++records)
    cases.push_back({"truncated after " + std::to_string(records) + " records", good.substr(0, records * 81)});
  // 37 shares no factor with the 81-byte stride, so the damaged column changes from record to
  // record instead of repeating.
  for (std::size_t at = 0; at < good.size(); at += 37) {
    std::string flipped = good;
    // The mask is not zero, so the byte is sure to change: a blank turns into 'u' and the digit 0
    // into 'e'.
    flipped[at] = static_cast<char>(flipped[at] ^ 0x55);
    cases.push_back({"flipped byte " + std::to_string(at), flipped});
  }
  const std::size_t directory = file.Offset(file.FirstDirectoryRecord());
  // Offset 8 is the second directory field, the pointer to the first parameter record.
  cases.push_back({"huge parameter pointer", Replace(good, directory + 8, "99999999")});
  // Offset 81 + 24 is the fourth field of the entry's second record, the number of parameter
  // records.
  cases.push_back({"huge line count", Replace(good, directory + 81 + 24, "99999999")});
  cases.push_back({"negative line count", Replace(good, directory + 81 + 24, "      -3")});
  cases.push_back({"negative parameter pointer", Replace(good, directory + 8, "      -1")});
  // The database makes the shared attributes and colours of a type on first use; a good load makes them once.
  ASSERT_TRUE(Load(good).loaded);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    const std::size_t before = db->Store().Count();
    const Outcome outcome = Load(bytes);
    if (!outcome.loaded) {
      EXPECT_TRUE(outcome.keys.empty());
      EXPECT_EQ(db->Store().Count(), before);
    }
  }
}

TEST_F(IGESFileTest, TrailerCountsAreCheckedBeforeSizing) {
  // A null entity reads no parameters, so the trailer is tried on the base directly.
  struct Case {
    const char* text;
    bool ok;
    std::vector<std::int32_t> associativities;
  };
  // In "2,11,13,0;" the first count announces two pointers and the last 0 announces no properties.
  // The failing cases have a negative count, a count far above the fields that follow, and a
  // negative second count after a valid first one.
  const Case cases[] = {
      {";", true, {}},
      {"2,11,13,0;", true, {11, 13}},
      {"-1,0;", false, {}},
      {"2147483647,1;", false, {}},
      {"0,-5;", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempFolder folder;
    const auto path = folder.Write("t.igs", c.text);
    CIGESFile file(CString::FromUtf8(path.string()));
    CIGESRecordPtr cursor(&file);
    // The end pointer names the last character of the segment, not the one after it, hence the -
    // 1.
    cursor.AppendSegment(file.ViewText(), file.ViewText() + std::strlen(c.text) - 1);
    IGESNull entity;
    if (c.ok) {
      entity.ReadParameterTrailer(cursor);
      entity.CheckRecordEnd(cursor);
      EXPECT_EQ(entity.GetAssociativityPointers(), c.associativities);
    } else {
      EXPECT_THROW(entity.ReadParameterTrailer(cursor), CIGESRecordException);
      // The bound shows that the list was not sized from a claimed count such as 2147483647 before
      // the count was refused.
      EXPECT_LE(entity.GetAssociativityPointers().size(), 1u);
    }
  }
}

}  // namespace
