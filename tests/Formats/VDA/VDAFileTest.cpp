// The VDA-FS card reader: which files it takes, the statements it makes entities of, the header and counts it
// keeps, and the exact message of each malformed card.

#include <gtest/gtest.h>

#include "Database/EntityAttributesHolder.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Formats/VDA/VDAFilePropertiesSheet.h"
#include "VDACards.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "Formats/VDA/Entities/VDAPoints.h"

using namespace vda_testing;
using testing_support::TestDatabase;

namespace {

// Writes card files, reads them with CVDAFile through LoadedFile, and checks what comes of them.
// Reading has two stages that fail differently: loading takes the header, the split into
// statements and the trailer, and reports through loaded; reading the parameters of the statements
// reports through failures and failedKeys. Two tables of cases cover the stages, giving for each
// text the messages in their order. The other tests follow the values of entities that were read
// wholly or in part, and the header lines and type counts shown in the properties sheet.
class VDAFileTest : public ::testing::Test {
protected:
  VDAFileTest() {
    RegisterVDAGeometryClasses();
    auto sink = std::make_unique<CLogSink>();
    // The receiver is attached while sink still owns the object; the next line moves it into the
    // database.
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
  }

  // Searches for a part of a line, over all that was logged since the fixture was made.
  bool LogHas(const std::string& text) const {
    for (const auto& line : log.Lines())
      if (line.text.ToUtf8().find(text) != std::string::npos) return true;
    return false;
  }

  TestDatabase db;
  CLogLineCollector log;
  CThreadDatabaseScope scope{db.get()};
};

const std::string kPoint = "POINT";

// One file text and the outcome of loading it. entities is compared whether or not the load
// succeeds: without a trailer the load fails, and the statement before it is still counted.
// messages must match whole, in number and order.
struct FirstPassCase {
  const char* name;
  std::string text;
  bool loaded;
  int entities;
  std::vector<std::string> messages;
};

// Takes off two characters, the length of the line end that Text() writes by default.
std::string WithoutLastLineEnd(std::string text) { return text.substr(0, text.size() - 2); }

std::vector<FirstPassCase> FirstPassCases() {
  // Returns the cards by value, so a case can add to its own set without changing the others.
  const auto base = [] { return VDACards().Header(0).Statement("P1", kPoint, {"1", "2", "3"}); };
  std::vector<FirstPassCase> cases;
  cases.push_back({"valid", base().End().Text(), true, 1, {}});
  cases.push_back({"no line ends", base().End().Text(""), true, 1, {}});
  cases.push_back({"end card without line end", WithoutLastLineEnd(base().End().Text()), true, 1, {}});
  {
    std::string text = WithoutLastLineEnd(base().End().Text());
    text.resize(text.size() - 5);  // the END card loses part of its sequence field
    // A wrong sequence field gives a message but does not stop the load, here as in the two
    // sequence cases further down.
    cases.push_back({"end card cut short", text, true, 1, {"Bad VDA sequence number"}});
  }
  cases.push_back({"no header", VDACards().Statement("P1", kPoint, {"1", "2", "3"}).End().Text(), false, 0,
                   {"Bad VDA header "}});
  // The header announces 30 lines where just the END card follows.
  cases.push_back({"header count beyond the file", VDACards().Card("HEADER   = HEADER / 30").End().Text(), false, 0,
                   {"Bad VDA header "}});
  cases.push_back({"header without count", VDACards().Card("HEADER   = HEADER / ").End().Text(), false, 0,
                   {"Bad VDA header "}});
  {
    VDACards cards;
    cards.Card("HEADER   = HEADER / 1").Card("line with a\ttab").End();
    cases.push_back({"control character in a header card", cards.Text(), false, 0, {"Bad VDA header "}});
  }
  // The load fails for want of the END card, but P1 had been taken by then.
  cases.push_back({"no trailer", base().Text(), false, 1, {"Bad VDA trailer"}});
  // The last card is a whole POINT statement, so it is counted as an entity, and it is still no
  // trailer.
  cases.push_back({"trailer of another keyword", base().Statement("P2", kPoint, {"1", "2", "3"}).Text(), false, 2,
                   {"Bad VDA trailer"}});
  // Records count from 0 after the header: P1 is record 0 and the broken P2 is record 1. P1 stays
  // as the one entity.
  cases.push_back({"statement without equals sign", base().Card("P2 POINT / 1, 2, 3").End().Text(), false, 1,
                   {"Bad VDA element at record 1"}});
  cases.push_back({"one-character keyword", base().Card("P2 = P / 1").End().Text(), false, 1,
                   {"Bad VDA element at record 1"}});
  cases.push_back({"nine-character keyword", base().Card("P2 = POINTPOINT / 1").End().Text(), false, 1,
                   {"Bad VDA element at record 1"}});
  cases.push_back({"statement without slash", base().Card("P2 = POINT 1, 2, 3").End().Text(), false, 1,
                   {"Bad VDA element at record 1"}});
  // In contrast to the broken statements above, a name of nine characters gives a message while
  // the statement is kept and the load succeeds.
  cases.push_back({"long statement name", base().Statement("POINT1234", kPoint, {"1", "2", "3"}).End().Text(), true, 2,
                   {"VDA name (POINT1234) too long. Should be less than or equal to 8 characters."}});
  {
    VDACards cards = base().End();
    std::swap(cards.cards[1], cards.cards[0]);  // header card numbered after the statement card
    cards.cards[1].replace(72, 8, "00000001");
    cards.cards[0].replace(72, 8, "00000001");
    // The second swap puts the two cards back in their places, so the file differs from the valid
    // one just in its sequence numbers: its first two cards now both carry 00000001.
    std::swap(cards.cards[1], cards.cards[0]);
    cases.push_back({"repeated sequence number", cards.Text(), true, 1, {"Bad VDA sequence number"}});
  }
  {
    VDACards cards = base().End();
    for (std::string& card : cards.cards) card.replace(72, 8, "        ");
    cases.push_back({"blank sequence fields", cards.Text(), true, 1,
                     {"Bad VDA sequence number", "Bad VDA sequence number"}});
  }
  // Comment cards are allowed even before the header, and BEGINSET and ENDSET make no entities, so
  // P1 is the one that counts.
  cases.push_back({"comment cards and sets",
                   VDACards()
                       .Card("$$ before the header")
                       .Header(0)
                       .Card("$$ a comment")
                       .Card("S1       = BEGINSET")
                       .Statement("P1", kPoint, {"1", "2", "3"})
                       .Card("S1       = ENDSET")
                       .End()
                       .Text(),
                   true, 1, {}});
  return cases;
}

TEST_F(VDAFileTest, FirstPassCases) {
  // The checks are EXPECTs, so a failing case does not hide the ones after it; the trace gives the
  // name of the case.
  for (const FirstPassCase& c : FirstPassCases()) {
    SCOPED_TRACE(c.name);
    LoadedFile file(db, c.text);
    EXPECT_EQ(file.loaded, c.loaded);
    EXPECT_EQ(file.keys.GetCount(), c.entities);
    EXPECT_EQ(file.Messages(), c.messages);
  }
}

TEST_F(VDAFileTest, RecognisesAValidHeaderOnly) {
  const std::string good = VDACards().Header(2).End().Text();
  const std::string bad = VDACards().Statement("P1", kPoint, {"1", "2", "3"}).End().Text();
  CVDAFile goodFile(CString::FromUtf8(db.folder.Write("good.vda", good).string()));
  CVDAFile badFile(CString::FromUtf8(db.folder.Write("bad.vda", bad).string()));
  // Recognises the file without a call to Load. The header line compared below is available after
  // this call alone.
  EXPECT_TRUE(goodFile.IsVDAFile());
  EXPECT_FALSE(badFile.IsVDAFile());
  // Header lines are indexed by their number, and the blanks up to the end of the field are kept:
  // 9 characters of text and 43 blanks.
  EXPECT_EQ(goodFile.Properties()->Header().lines[2].ToUtf8(), ": value 2" + std::string(43, ' '));
}

// Cards that pass the first stage and fail when their parameters are read. failures holds one code
// for each failed statement in file order: 0 in the cases of bad parameter text, another number
// where the keyword or a TLIST entry is refused.
struct ParameterCase {
  const char* name;
  std::vector<std::string> cards;  // after the header, before END
  std::vector<std::string> messages;
  std::vector<int> failures;
};

TEST_F(VDAFileTest, MalformedParametersEndInTheirMessage) {
  // Numbers out of bounds end like badly written ones. 1E999 does not fit a double and gives the
  // message of a stray character, and a count of 1000000000 with three values behind it ends in
  // the end-of-file message.
  const std::vector<ParameterCase> cases = {
      {"stray character in a real", {"P1       = POINT / 1, 2x, 3"}, {"Invalid character found whilst reading a real number."}, {0}},
      {"stray character in an integer", {"S1       = PSET / 1x, 1, 2, 3"}, {"Invalid character found whilst reading an integer number."}, {0}},
      {"missing real", {"P1       = POINT / 1, 2"}, {"End of file found whilst trying to read a real number."}, {0}},
      {"missing real of a point", {"S1       = PSET / 1, 1, 2"}, {"End of file found whilst trying to read a real number."}, {0}},
      {"missing order", {"C1       = CURVE / 1, 0, 1"}, {"End of file found whilst trying to read an integer number."}, {0}},
      {"count beyond the values present", {"S1       = PSET / 1000000000, 1, 2, 3"}, {"End of file found whilst trying to read an integer number."}, {0}},
      {"negative count", {"S1       = PSET / -2, 1, 2, 3"}, {"Invalid character found whilst reading an integer number."}, {0}},
      {"not a number", {"P1       = POINT / NaN, 1, 2"}, {"Invalid character found whilst reading a real number."}, {0}},
      {"real beyond the range of a double", {"P1       = POINT / 1, 1E999, 3"}, {"Invalid character found whilst reading a real number."}, {0}},
      {"name longer than a reference may be", {"G1       = GROUP / 1, NINECHARS"},
       {"VDA name (NINECHARS) too long. Should be less than or equal to 8 characters."}, {0}},
      {"lower-case keyword", {"C1       = curve / 1"}, {}, {8017}},
      {"header after the first statement", {"H2       = HEADER / 0"}, {}, {8017}},
      {"control character in a name", {"G1       = GROUP / 1, A\x01B"}, {}, {0}},
      {"TLIST naming no statement", {"T1       = TMAT / 1,0,0,0,1,0,0,0,1,0,0,0", "L1       = TLIST / T1, 1, NOSUCH"}, {}, {8018}},
      {"TLIST naming a matrix", {"T1       = TMAT / 1,0,0,0,1,0,0,0,1,0,0,0", "L1       = TLIST / T1, 1, T1"}, {}, {8026}},
  };
  for (const ParameterCase& c : cases) {
    SCOPED_TRACE(c.name);
    VDACards cards;
    cards.Header(0);
    for (const std::string& card : c.cards) cards.Card(card);
    LoadedFile file(db, cards.End().Text());
    // The cards are well formed as statements, so loading must succeed; otherwise the failures
    // below would come from the wrong stage.
    ASSERT_TRUE(file.loaded);
    EXPECT_EQ(file.Messages(), c.messages);
    EXPECT_EQ(file.failures, c.failures);
  }
  // Asked once after the loop: log is not cleared between the cases, so a line from any one of
  // them will do. The other messages are compared inside the loop.
  EXPECT_TRUE(LogHas("Attempt to input a non-VDA type as a VDA record"));
}

TEST_F(VDAFileTest, AnEntityKeepsWhatItReadBeforeTheFailure) {
  VDACards cards;
  cards.Header(0);
  cards.Card("S1       = PSET / 2, 1, 2, 3, 4, 5x, 6");
  cards.Card("P1       = POINT / 1, 2, 3");
  cards.Card("T1       = TMAT / 1,0,0,0,1,0,0,0,1,5,6,7");
  cards.Card("L1       = TLIST / T1, 2, P1, NOSUCH");
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.loaded);
  // S1 fails at 5x and L1 at NOSUCH. P1 and T1 stand between them and are read, so one failed
  // statement does not stop the next.
  EXPECT_EQ(file.failures, (std::vector<int>{0, 8018}));
  {
    CTypedDtbObjectPtrR<VDAPointSequence> points(db.get(), file.Named("S1"), true);
    // Coordinates are stored as they are read, point by point. The second point got as far as x =
    // 4 before 5x, so x has two values while y and z have one: after a failure the three lists may
    // differ in length.
    EXPECT_EQ(points->x, (std::vector<double>{1, 4}));
    EXPECT_EQ(points->y, std::vector<double>{2});
    EXPECT_EQ(points->z, std::vector<double>{3});
  }
  // The entity listed before the missing one carries the transformation.
  CTypedDtbObjectPtrR<VDAPoint> point(db.get(), file.Named("P1"), true);
  EXPECT_EQ(point->GetSecondReference(), file.Named("T1"));
}

TEST_F(VDAFileTest, NumbersAndNamesAcrossCards) {
  VDACards cards;
  cards.Header(0);
  // A comma in column 72 continues the statement on the next card.
  std::string first = "P1       = POINT / 1, 2";
  // Pads to 71 characters so that the comma appended next stands in column 72. Without a comma
  // there, 3.25 would not be read as the third coordinate of P1.
  first.resize(71, ' ');
  first += ",";
  cards.Card(first).Card("3.25");
  // Blanks alone separate values; two commas make an empty field.
  cards.Card("P2       = POINT / 4,,5");
  cards.Card("P3       = POINT / 6 7   8");
  // A second statement named P1, which must not take the place of the first one.
  cards.Card("P1       = POINT / 7, 8, 9");
  // A comment card right after a continued card is parameter text.
  cards.Card("P4       = POINT / 1, 2,").Card("$$ comment");
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.loaded);
  // P4 causes the message: its third coordinate is looked for in the text of the comment card, and
  // "$$" is no number.
  EXPECT_EQ(file.Messages(), std::vector<std::string>{"Invalid character found whilst reading a real number."});
  // Reads the point by its place in the file and not by name, because the second P1 cannot be
  // reached by name.
  const auto point = [&](int index) {
    CTypedDtbObjectPtrR<VDAPoint> p(db.get(), file.keys[index], true);
    return std::vector<double>{p->x, p->y, p->z};
  };
  EXPECT_EQ(point(0), (std::vector<double>{1, 2, 3.25}));
  // The empty field between the two commas counts as 0; it is not skipped, which would have left
  // the statement one value short.
  EXPECT_EQ(point(1), (std::vector<double>{4, 0, 5}));
  EXPECT_EQ(point(2), (std::vector<double>{6, 7, 8}));
  EXPECT_EQ(file.failedKeys, std::vector<CEntityKey>{file.keys[4]});
  // Two statements of one name: references resolve to the first.
  EXPECT_EQ(file.Named("P1"), file.keys[0]);
  // The later P1 keeps its name on the entity even though lookups by name lead to the first.
  CEntityAttributesHolderR attributes(db.get(), file.keys[3], true);
  EXPECT_EQ(attributes->GetName().ToUtf8(), "P1");
}

TEST_F(VDAFileTest, PropertiesKeepTheHeaderAndTheCounts) {
  VDACards cards;
  // With 22 lines the header goes two lines beyond the twenty it has fixed places for, which gives
  // the LINE21 and LINE22 rows of the sheet.
  cards.Header(22);
  for (const char* name : {"C1", "C2", "C3"}) cards.Statement(name, "CURVE", {"1", "0", "1", "1", "0", "0", "0"});
  cards.Card("T1       = TMAT / 1,0,0,0,1,0,0,0,1,0,0,0");
  // The lower-case keyword is not recognised; the statement is counted under type 0, which the
  // sheet lists as Null.
  cards.Card("X1       = curve / 1");
  LoadedFile file(db, cards.End().Text());
  ASSERT_TRUE(file.loaded);
  const VDAFileProperties& properties = *file.file.Properties();
  const auto& counts = properties.TypeCounts();
  // The key is the entity type number: 0 for X1, 124 for the matrix T1 and 8112 for the three
  // curves.
  EXPECT_EQ(counts, (std::map<std::int32_t, std::int32_t>{{0, 1}, {124, 1}, {8112, 3}}));
  EXPECT_EQ(db->GetEntityTypeNumber(file.Named("T1")), 124);

  const CVDAFilePropertiesDlg sheet(properties);
  EXPECT_EQ(sheet.Caption().ToUtf8(), "VDA File Properties");
  ASSERT_EQ(sheet.headerPage.rows.size(), 17u);
  EXPECT_EQ(sheet.headerPage.rows[0].first.ToUtf8(), "VDAFS Version Number");
  // The labelled rows show the value with its blanks, unlike the rows beyond the twentieth line.
  EXPECT_EQ(sheet.headerPage.rows[0].second.ToUtf8(), ": value 2" + std::string(43, ' '));
  EXPECT_EQ(sheet.headerPage.rows[14].first.ToUtf8(), "Receiver's Name / Department");
  // Lines beyond the twentieth: label and value trimmed.
  EXPECT_EQ(sheet.headerPage.rows[15].first.ToUtf8(), "LINE21");
  EXPECT_EQ(sheet.headerPage.rows[15].second.ToUtf8(), ": value 21");
  EXPECT_EQ(sheet.headerPage.templateId, 5300);
  EXPECT_EQ(sheet.directoryPage.listId, 5303);
  const std::vector<std::pair<CString, CString>> directory = {
      {CString(u"Null"), CString(u"1")}, {CString(u"IGES Transformation Matrix"), CString(u"1")},
      {CString(u"VDA Curve"), CString(u"3")}};
  // The rows follow the ascending type numbers of the counts, 0, 124 and 8112, with the type's
  // name in the first column and its count as text in the second.
  EXPECT_EQ(sheet.directoryPage.rows, directory);
  EXPECT_FALSE(file.file.TakeProperties()->ShowProperties());
}

}  // namespace
