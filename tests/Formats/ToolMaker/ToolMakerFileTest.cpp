// The ToolMaker format: which files are recognised (the loader's file-type detection included), the item
// cursor's word reads, the body and trailer lengths of each item type, and each entity's archive record.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Database/EntityFactory.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "TMModel.h"
#include "Formats/ToolMaker/Entities/TMAxisEntities.h"
#include "Formats/ToolMaker/Entities/TMBiarc.h"
#include "Formats/ToolMaker/Entities/TMBoundary.h"
#include "Formats/ToolMaker/Entities/TMNurbs.h"
#include "Formats/ToolMaker/Entities/TMPCurve.h"
#include "Formats/ToolMaker/Entities/TMPoint.h"
#include "Formats/ToolMaker/Entities/TMPolysurf.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Entry/TMDatabaseReader.h"
#include "Formats/ToolMaker/TMItemLayout.h"
#include "support/MemoryEntityArchive.h"

using namespace tm_testing;

namespace {

// One file variant. change edits the model before it is written out, keepBytes then cuts the
// written bytes, so a case can spoil either the contents or the length.
struct RecognitionCase {
  const char* name;
  std::function<void(Database&)> change;
  std::size_t keepBytes;  // 0: all
  bool recognised;
};

// Runs the loader's own detection on a real file in the test folder, with the database plans and
// the ToolMaker reader registered beforehand.
class ToolMakerRecognitionTest : public plan_test::PlanDatabaseTest,
                                 public ::testing::WithParamInterface<RecognitionCase> {
protected:
  ToolMakerRecognitionTest() {
    RegisterDatabasePlans();
    RegisterToolMakerDatabaseReader();
  }
};

// Patches one header word, counted from 0, in the written bytes of an empty model: word 10 starts
// at byte 40. Editing the bytes and not the model leaves the rest of the header as it was, so only
// this word is wrong.
std::string HeaderWordChanged(int word, std::int32_t value) {
  std::string bytes = Database().Bytes();
  std::memcpy(bytes.data() + 4 * word, &value, 4);
  return bytes;
}

// Detection has two outcomes here, the ToolMaker type or NotLoadable.
TEST_P(ToolMakerRecognitionTest, DetectsTheFormat) {
  const RecognitionCase& c = GetParam();
  Database database = EveryKind();
  if (c.change) c.change(database);
  std::string bytes = database.Bytes();
  if (c.keepBytes) bytes.resize(c.keepBytes);
  const auto path = folder.Write("part.dtb", bytes);
  EXPECT_EQ(DetectDatabaseFileType(&db, CString::FromUtf8(path.string())),
            c.recognised ? DatabaseFileType::ToolMaker : DatabaseFileType::NotLoadable);
}

// The name of each case becomes part of the test name, so it must be unique and made of letters
// and digits. Current is the unchanged model, which shows that the refusals come from the edits.
INSTANTIATE_TEST_SUITE_P(
    Headers, ToolMakerRecognitionTest,
    ::testing::Values(RecognitionCase{"Current", nullptr, 0, true},
                      RecognitionCase{"Version9995", [](Database& d) { d.version = 9995; }, 0, true},
                      RecognitionCase{"OldVersionInInches", [](Database& d) { d.version = 8996; d.units = 25; }, 0, true},
                      RecognitionCase{"UnknownVersion", [](Database& d) { d.version = 9997; }, 0, false},
                      RecognitionCase{"UnknownUnits", [](Database& d) { d.units = 2; }, 0, false},
                      RecognitionCase{"ShortHeader", nullptr, 147, false},
                      // Recognised: the loader then refuses it.
                      RecognitionCase{"ThirteenEntryWords", [](Database& d) { d.entryWords = 13; }, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Goes through the reader itself and not the detection: a file it does not recognise must not be
// loaded either.
TEST(ToolMakerHeaderTest, EachCheckedWordRefusesTheFile) {
  struct Case {
    int word;
    std::int32_t value;
  };
  // A negative count, the first section moved, a section past the end of the file.
  for (const Case c : {Case{1, -1}, Case{3, -2}, Case{8, -1}, Case{10, 2}, Case{11, 100000}, Case{15, 0}}) {
    // A new database for each case, so nothing from one attempt reaches the next.
    testing_support::TestDatabase db;
    LoadedFile file(db, HeaderWordChanged(c.word, c.value));
    EXPECT_FALSE(file.recognised) << c.word;
    EXPECT_FALSE(file.loaded) << c.word;
  }
}

// The item cursor over a record of these words.
struct Cursor {
  explicit Cursor(std::vector<std::uint32_t> words_) : words(std::move(words_)) {
    // Takes the pointers from the member, as the parameter has already been moved from.
    record.AppendSegment(words.data(), words.data() + words.size());
  }
  std::vector<std::uint32_t> words;
  TMRecordPtr record;
};

// Each read moves the cursor on, so the calls must follow the order of the seven words. The last
// ReadInt finds no word left and throws.
TEST(ToolMakerRecordTest, ValuesReadAsTheirFieldsSay) {
  Cursor cursor({Real(700), Real(500), Real(-7.0), Real(6.28319f), Real(13.0), kBlankWord, Real(-2.5)});
  TMRecordPtr& r = cursor.record;
  // A value above the offset limit stands for a negative one: 700 - 1000 = -300, while 500 is
  // still taken as it is.
  EXPECT_EQ(r.ReadOffsetReal(), -300.0);
  EXPECT_EQ(r.ReadOffsetReal(), 500.0);
  // Starts at a value no read produces, so a kind left unset would show.
  int kind = 9;
  // The sign and the whole turns of a stored angle carry the kind. -7 loses its sign and one turn
  // and gives kind -1, one exact turn stays as it is with kind 0, and 13 loses two turns and gives
  // kind 1.
  EXPECT_EQ(r.ReadAngle(kind), 7.0 - static_cast<double>(6.28319f));
  EXPECT_EQ(kind, -1);
  EXPECT_EQ(r.ReadAngle(kind), static_cast<double>(6.28319f));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(r.ReadAngle(kind), 13.0 - static_cast<double>(12.5664f));
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(r.ReadIntOrBlank(), 0);
  EXPECT_EQ(r.RemainingWords(), 1);
  EXPECT_EQ(r.ReadAbsReal(), 2.5);
  EXPECT_THROW(r.ReadInt(), CTMRecordException);
}

// The first word is split after two bytes. ReadText joins the pieces and drops the trailing
// blanks, while ReadInt needs its four bytes in one piece and throws.
TEST(ToolMakerRecordTest, TextRunsAcrossPiecesAndWordsDoNot) {
  const std::vector<std::uint32_t> first = Text("ABCD", 4), second = Text("EF  ", 4);
  TMRecordPtr r;
  const char* bytes = reinterpret_cast<const char*>(first.data());
  r.AppendSegment(bytes, bytes + 2);
  r.AppendSegment(bytes + 2, bytes + 4);
  r.AppendSegment(second.data(), second.data() + 1);
  EXPECT_EQ(r.ReadText(8), CString(u"ABCDEF"));
  TMRecordPtr split;
  split.AppendSegment(bytes, bytes + 2);
  split.AppendSegment(bytes + 2, bytes + 4);
  EXPECT_THROW(split.ReadInt(), CTMRecordException);
}

// Lengths are in words. 0 means that the item has no such part, -1 that the length cannot be
// determined or is impossible, and the two must not be confused.
TEST(ToolMakerLayoutTest, BodyAndTrailerLengthsByType) {
  struct Case {
    std::int32_t type, count1, count2;
    // Types 21 and 22 keep their sizes in the first words of the body, so those words are passed
    // in; the other types use the two counts of the directory entry.
    std::vector<std::int32_t> leading;
    std::int64_t body, trailer;
  };
  const Case cases[] = {
      {2, -1, -1, {}, 20, 15},          // a biarc without nodes
      {13, -1, -1, {}, 0, 0},           // a pcurve without points has no body and so no trailer
      {3, 2, 1, {}, 86, 20},            // (16 * 2 - 2) * 3 - 2 * 2
      {3, -1, -1, {}, 0, 0},
      {12, 1, 0, {}, 26, 20},
      {18, -1, 2, {}, 24, 20},
      {21, 0, 0, {1, 2, 2}, 23, 20},
      {22, 0, 0, {1, 2, 2, 1, 1}, 39, 20},
      {22, 0, 0, {1, 2}, -1, -1},       // the body's first words are missing
      {3, 0x7fffffff, 0x7fffffff, {}, -1, -1},  // far beyond the file
      {51, 5, 5, {}, 0, 0},
  };
  for (const Case& c : cases) {
    TMDirectoryEntry entry;
    // Words 6 and 7 of a directory entry hold the two counts.
    entry.words[6] = c.count1;
    entry.words[7] = c.count2;
    const TMItemLengths lengths =
        TMItemLengthsOf(c.type, entry, 9996, c.leading.data(), static_cast<int>(c.leading.size()), 1000);
    EXPECT_EQ(lengths.bodyWords, c.body) << c.type;
    EXPECT_EQ(lengths.trailerWords, c.trailer) << c.type;
  }
  // Whether a type is known depends on the version: 21 maps to nothing in 8996, 22 maps to 1025 in
  // 9995. Type 1 has no entity class even in 9996.
  EXPECT_EQ(MapItemType(21, 8996), 0);
  EXPECT_EQ(MapItemType(22, 9995), 1025);
  EXPECT_EQ(MapItemType(1, 9996), 0);
}

// Archive records: each class's record read back gives the same record, byte for byte, and a class version
// other than 1 is refused.
class ToolMakerArchiveTest : public ::testing::Test {
protected:
  ToolMakerArchiveTest() { RegisterToolMakerClasses(); }

  testing_support::TestDatabase db;
  CThreadDatabaseScope scope{db.get()};
};

// Writes each loaded entity, reads the record into a fresh object outside the database and writes
// that again. Equal bytes show that Write and Read agree on the fields and their order.
TEST_F(ToolMakerArchiveTest, EveryClassReadsBackItsOwnRecord) {
  LoadedFile file(db, EveryKind().Bytes());
  std::vector<CEntityKey> keys(file.keys.begin(), file.keys.end());
  // The entities made along the way are added, so the trimmed surface is covered too.
  for (const CEntityKey key : file.made) keys.push_back(key);
  for (const CEntityKey key : keys) {
    const std::int32_t type = db->GetEntityTypeNumber(key);
    // This is the biarc's matrix, which is not one of the ToolMaker classes.
    if (type == 124) continue;
    SCOPED_TRACE(type);
    MemoryEntityArchive written(db.get());
    {
      CTypedDtbObjectPtrR<CEntityBase> entity(db.get(), key, true);
      entity->Write(written);
    }
    std::unique_ptr<CEntityBase> copy(CreateEntityObject(type));
    ASSERT_NE(copy, nullptr);
    MemoryEntityArchive reader = written.Reader();
    copy->Read(reader);
    // A field that is written but not read would leave bytes over here.
    EXPECT_TRUE(reader.AtEnd());
    MemoryEntityArchive again(db.get());
    copy->Write(again);
    EXPECT_EQ(again.Bytes(), written.Bytes());
    // The class version is the record's first word.
    std::vector<std::uint8_t> newer = written.Bytes();
    // The low byte of the word comes first, so this turns version 1 into version 2.
    newer[0] = 2;
    MemoryEntityArchive newerReader(newer, db.get());
    std::unique_ptr<CEntityBase> refused(CreateEntityObject(type));
    try {
      refused->Read(newerReader);
      ADD_FAILURE();
    } catch (const CEntityArchiveException& failure) {
      EXPECT_EQ(failure.MessageId(), 8012);
    }
  }
}

// A corrupt count has to end in the archive's own exception. The boundary has one member, so its
// record ends with the count and one key, 4 bytes each, and the count starts 8 bytes before the
// end.
TEST_F(ToolMakerArchiveTest, CountsBeyondTheArchiveAreRefused) {
  TMBoundary boundary;
  boundary.members = {CEntityKey(5)};
  MemoryEntityArchive written(db.get());
  boundary.Write(written);
  std::vector<std::uint8_t> bytes = written.Bytes();
  // The member count is the word before the last.
  const std::int32_t huge = 0x7fffffff;
  std::memcpy(bytes.data() + bytes.size() - 8, &huge, 4);
  MemoryEntityArchive reader(bytes, db.get());
  TMBoundary copy;
  EXPECT_THROW(copy.Read(reader), CEntityArchiveException);
}

// Checks which keys an entity reports through AddDependents, order included: a pcurve names its
// surface, a boundary its members, a trimmed surface first the surface and then the boundary. The
// sphere refers to nothing.
TEST_F(ToolMakerArchiveTest, ReferencesAreTheSurfacesAndCurvesBuiltOn) {
  LoadedFile file(db, EveryKind().Bytes());
  const auto dependents = [&](CEntityKey key) {
    EntityList keys(false);
    CTypedDtbObjectPtrR<CEntityBase> entity(db.get(), key, true);
    entity->AddDependents(keys);
    return keys.Elements();
  };
  EXPECT_EQ(dependents(file.Named("PC", 1)), std::vector<CEntityKey>{file.Named("NS")});
  EXPECT_EQ(dependents(file.Named("PCTRIM", 7)), (std::vector<CEntityKey>{file.Named("PC", 1), file.Named("PC", 2)}));
  EXPECT_EQ(dependents(file.made.Elements().back()), (std::vector<CEntityKey>{file.Named("NS"), file.Named("PCTRIM", 7)}));
  EXPECT_TRUE(dependents(file.Named("SP")).empty());
  // The biarc's matrix is its second reference.
  CTypedDtbObjectPtrR<TMBiarc> biarc(db.get(), file.Named("B"), true);
  // The matrix is the first entity the loader made besides the items, the trimmed surface the
  // last.
  EXPECT_EQ(biarc->GetSecondReference(), file.made.Elements().front());
  EXPECT_EQ(biarc->nodes[0].kind, 1);
}

}  // namespace
