// The text cursors of the mesh formats: blanks, keywords, names, lines and the start of numbers.

#include <gtest/gtest.h>

#include "Files/TextInputOutputFile.h"
#include "Formats/Mesh/MeshRecordPtr.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "support/TempFolder.h"

namespace {

class MeshRecordPtrTest : public ::testing::Test {
protected:
  // Each call replaces the one file held by the fixture and returns a reference to that same
  // member. A cursor from an earlier call would then stand over a different file, so each test
  // makes a new cursor after every Open.
  CTextInputOutputFile& Open(const std::string& text, bool collect = true) {
    file_ = CTextInputOutputFile::ConstructForReading(CString::FromUtf8(folder_.Write("t.txt", text).string()));
    file_.SetCollectErrors(collect);
    return file_;
  }

  TempFolder folder_;
  CThreadDatabaseBase database_;
  // Takes the address of database_, which must therefore be declared first.
  CThreadDatabaseScope scope_{&database_};
  CTextInputOutputFile file_;
};

TEST_F(MeshRecordPtrTest, RealsBeginWithADigitSignOrPoint) {
  struct Case {
    const char* text;
    bool ok;
    double value;
    std::size_t errors;
  };
  // The error count separates two kinds of failure. "1.5," starts as a number and then meets a
  // character that may not follow one, which records an error. "x1" does not start as a number, so
  // it is simply no match and records nothing. "2D2" uses D as the exponent letter: 2 x 10^2 =
  // 200.
  const Case cases[] = {
      {"1.5e3 ", true, 1500.0, 0}, {"\t\r\n-.5\n", true, -0.5, 0}, {"2D2", true, 200.0, 0},
      {"+7", true, 7.0, 0},        {"1.5,", false, 0.0, 1},        {"x1", false, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTRIRecordPtr cursor(&Open(c.text));
    cursor.SetOverFile(file_);
    double value = 0.0;
    EXPECT_EQ(cursor.ReadReal(value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(file_.Messages().size(), c.errors);
  }
}

TEST_F(MeshRecordPtrTest, ALetterLeavesTheCursorWhereItWas) {
  CRAWRecordPtr cursor(&Open("  abc"));
  cursor.SetOverFile(file_);
  double value = 0.0;
  EXPECT_FALSE(cursor.ReadReal(value));
  // The two blanks are consumed even though the read fails; the cursor rests on the first
  // character that could not begin a number, so the caller can try something else there.
  EXPECT_EQ(cursor.Current(), 'a');
}

TEST_F(MeshRecordPtrTest, ErrorsAreRecordedOnlyWhileTheFileCollectsThem) {
  // The comma fails the number just as in "1.5,", but with collecting off the false result is the
  // sole sign of it.
  CRAWRecordPtr cursor(&Open("3,", false));
  cursor.SetOverFile(file_);
  double value = 0.0;
  EXPECT_FALSE(cursor.ReadReal(value));
  EXPECT_TRUE(file_.Messages().empty());
}

TEST_F(MeshRecordPtrTest, KeywordsMatchAsCaseInsensitivePrefixes) {
  CSTLRecordPtr cursor(&Open("  SOLIDWORKS\n\tEndLoop endsolid"));
  cursor.SetOverFile(file_);
  // Blanks are skipped first, then five letters match regardless of case and the cursor stops
  // inside the word, on 'W'. No word boundary is required, which is why ReadName then returns the
  // rest of the line, "WORKS".
  EXPECT_TRUE(cursor.MatchKeyword("solid"));
  EXPECT_EQ(cursor.Current(), 'W');
  CString name;
  EXPECT_TRUE(cursor.ReadName(name));
  EXPECT_EQ(name.ToUtf8(), "WORKS");
  EXPECT_TRUE(cursor.MatchKeyword("end"));
  EXPECT_TRUE(cursor.MatchKeyword("loop"));
  // A part-way failure keeps what matched: "end" is consumed, "solid" follows.
  EXPECT_FALSE(cursor.MatchKeyword("endfacet"));
  EXPECT_TRUE(cursor.MatchKeyword("solid"));
  EXPECT_FALSE(cursor.MatchKeyword("x"));
}

TEST_F(MeshRecordPtrTest, NamesDropSpacesAndRefuseOtherControlCharacters) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
  };
  // Spaces vanish inside the name as well as around it, and the line end closes it. A tab, or data
  // that stops before a line end, refuses the name. The single byte E9 is read as the character
  // U+00E9, which UTF-8 writes as C3 A9.
  const Case cases[] = {
      {" my part \r\nfacet", true, "mypart"},
      {"my\tpart\n", false, ""},
      {"no line end", false, ""},
      {"caf\xe9\n", true, "caf\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CSTLRecordPtr cursor(&Open(c.text));
    cursor.SetOverFile(file_);
    CString name;
    EXPECT_EQ(cursor.ReadName(name), c.ok);
    if (c.ok) {
      EXPECT_EQ(name.ToUtf8(), c.name);
    }
  }
}

TEST_F(MeshRecordPtrTest, LinesEndAtTheFirstControlCharacter) {
  // This cursor skips the leading line ends and blanks, keeps the space within the text and stops
  // on the tab without consuming it.
  CRAWRecordPtr raw(&Open("\n\n  first line\tsecond"));
  raw.SetOverFile(file_);
  CString line;
  EXPECT_TRUE(raw.ReadLine(line));
  EXPECT_EQ(line.ToUtf8(), "first line");
  EXPECT_EQ(raw.Current(), '\t');
  // At the end of the data the line is empty.
  while (!raw.AtEnd()) raw.Next();
  EXPECT_TRUE(raw.ReadLine(line));
  EXPECT_TRUE(line.IsEmpty());

  CTRIRecordPtr tri(&Open("  kept \r\nnext"));
  tri.SetOverFile(file_);
  EXPECT_TRUE(tri.ReadLine(line));
  // Unlike the RAW cursor above, this one keeps the spaces at both ends of the line. It stops
  // before the line end, so SkipToNextLine is needed to get past "\r\n".
  EXPECT_EQ(line.ToUtf8(), "  kept ");
  tri.SkipToNextLine();
  EXPECT_EQ(tri.Current(), 'n');
}

}  // namespace
