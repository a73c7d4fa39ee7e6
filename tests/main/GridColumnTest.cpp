// Grid columns: the stored form of cell texts, integer cells, cell options and types, names, and the column
// layout saved to and loaded from a string list and from the program's settings.
#include <gtest/gtest.h>

#include <QStringList>

#include "base/IniFile.h"
#include "controls/ColumnGrid.h"
#include "controls/GridColumn.h"

namespace {

// One pair that has to hold in both directions. logical is the text as the grid hands it out, its
// lines parted by CR LF; stored is the single line kept for the cell, its lines parted by commas.
// name only labels the case.
struct CommaCase {
  const char* name;
  QString logical;
  QString stored;
};

class CommaText : public ::testing::TestWithParam<CommaCase> {};

// Since the pair is checked both ways, only texts that survive the round trip belong here. A text
// with a lone LF comes back with CR LF instead, so such texts are tested one way in
// CommaTextLines.
TEST_P(CommaText, EncodesAndDecodesBack) {
  const CommaCase& c = GetParam();
  EXPECT_EQ(EncodeCommaText(c.logical), c.stored);
  EXPECT_EQ(DecodeCommaText(c.stored), c.logical);
}

// Each line is quoted on its own, and only if it holds a space, a comma or a quote: "first line"
// CR LF "second" gives "first line" in quotes, then a comma and a bare second. An empty line is
// stored as nothing between commas, so a closing break leaves a trailing comma, which decoding
// must turn back into the break.
INSTANTIATE_TEST_SUITE_P(
    Cells, CommaText,
    ::testing::Values(CommaCase{"plain", "abc", "abc"}, CommaCase{"empty", "", ""},
                      CommaCase{"space is quoted", "a b", "\"a b\""},
                      CommaCase{"comma is quoted", "1,5", "\"1,5\""},
                      CommaCase{"quotes doubled", "say \"hi\"", "\"say \"\"hi\"\"\""},
                      CommaCase{"two lines", "first line\r\nsecond", "\"first line\",second"},
                      CommaCase{"ends with a break", "abc\r\n", "abc,"},
                      CommaCase{"empty middle line", "a\r\n\r\nb", "a,,b"}),
    [](const ::testing::TestParamInfo<CommaCase>& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter name and needs each
      // to be unique, so "space is quoted" becomes space_is_quoted. Two labels that differ only in
      // punctuation would clash.
      std::string name = info.param.name;
      // The cast matters because isalnum is undefined for a negative char other than EOF.
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(CommaTextLines, LoneBreaksSplitTheTextAsTheyComeFirst) {
  // A CR ends a line before any LF; an LF before the next CR stays inside the line (and is quoted).
  EXPECT_EQ(EncodeCommaText(QStringLiteral("a\nb\rc")), QStringLiteral("\"a\nb\",c"));
  // With no CR in the text, the LF itself ends the line, unlike the LF in front of a CR above.
  EXPECT_EQ(EncodeCommaText(QStringLiteral("a\nb")), QStringLiteral("a,b"));
  // Blanks around an unquoted item are dropped, and the lines are always joined with CR LF.
  EXPECT_EQ(DecodeCommaText(QStringLiteral("  x ,  y")), QStringLiteral("x\r\ny"));
  // A quote that is never closed runs to the end of the text and raises no error.
  EXPECT_EQ(DecodeCommaText(QStringLiteral("\"open")), QStringLiteral("open"));
}

// A text that is an integer as a whole keeps its sign and loses the blanks around it. Otherwise
// only the digits at its very start count, and a sign is not a digit: "-7" stays -7 but "-7x"
// gives 0, while "3.5" gives 3. Without leading digits the result is 0, and a number too large for
// 32 bits stops at 2147483647.
TEST(LenientInteger, KeepsAnIntegerOrItsLeadingDigits) {
  const std::pair<const char*, const char*> cases[] = {
      {"12abc", "12"}, {"abc", "0"}, {"-7", "-7"}, {"-7x", "0"}, {" 42 ", "42"}, {"3.5", "3"}, {"", "0"},
      {"99999999999", "2147483647"}};
  for (const auto& [text, stored] : cases)
    EXPECT_EQ(LenientIntegerText(QString::fromLatin1(text)), QString::fromLatin1(stored)) << text;
}

TEST(CompareFolded, FoldsOnlyAsciiLetters) {
  // The order is by character and not by number: "10" comes before "9" because '1' is below '9'. A
  // text that is the start of another comes first.
  EXPECT_EQ(CompareTextFolded(QStringLiteral("abc"), QStringLiteral("ABC")), 0);
  EXPECT_LT(CompareTextFolded(QStringLiteral("10"), QStringLiteral("9")), 0);
  EXPECT_LT(CompareTextFolded(QStringLiteral("ab"), QStringLiteral("abc")), 0);
  EXPECT_GT(CompareTextFolded(QStringLiteral("_"), QStringLiteral("a")), 0);  // 'A' (65) < '_' (95)
}

// A grid with one column and one row, so 0 is the only valid row index in these tests. The column
// belongs to the grid's collection; the pointer is only a shortcut to it.
class GridCells : public ::testing::Test {
protected:
  void SetUp() override {
    column = grid.Columns().Add();
    grid.Cells().AddRow();
  }
  TKStringGrid grid;
  TKGridColumn* column = nullptr;
};

// A space makes the stored text quoted but does not make a list; a line break does. The LF written
// comes back as CR LF because the value is read through its stored form, one,two.
TEST_F(GridCells, LineBreaksMakeAListCell) {
  column->SetValue(0, QStringLiteral("one two"));
  EXPECT_EQ(column->StoredText(0), QStringLiteral("\"one two\""));
  EXPECT_EQ(column->ValueOptions(0), 0u);
  column->SetValue(0, QStringLiteral("one\ntwo"));
  EXPECT_EQ(column->Values(0), QStringLiteral("one\r\ntwo"));
  EXPECT_EQ(column->ValueOptions(0), voList);
  column->SetValue(0, QStringLiteral("single"));
  EXPECT_EQ(column->ValueOptions(0), voList);  // never removed by a write
}

TEST_F(GridCells, IntegerCells) {
  column->SetValue(0, QStringLiteral("3.5"));
  // Changing the type converts the text already in the cell, so "3.5" is cut to "3" at once and
  // not at the next write.
  column->SetValueType(0, TValueType::vtInteger);
  EXPECT_EQ(column->Values(0), QStringLiteral("3"));
  column->SetValue(0, QStringLiteral("12abc"));
  EXPECT_EQ(column->Values(0), QStringLiteral("12"));
  // An integer cell can't have a list or a button: those two bits are dropped and only read-only
  // is kept.
  column->SetValueOptions(0, voList | voButton | voReadOnly);
  EXPECT_EQ(column->ValueOptions(0), voReadOnly);
  EXPECT_EQ(column->ValueType(0), TValueType::vtInteger);
  // Going back to a string does not bring back the bits dropped while the cell was an integer.
  column->SetValueType(0, TValueType::vtString);
  EXPECT_EQ(column->ValueOptions(0), voReadOnly);  // options kept across a type change
}

TEST_F(GridCells, OptionsOfStringCells) {
  column->SetValueOptions(0, voList | voButton | voReadOnly);
  EXPECT_EQ(column->ValueOptions(0), voList | voButton | voReadOnly);
  column->SetValue(0, QStringLiteral("a\r\nb"));
  // Setting options replaces the old set, so read-only goes away here although it was not named.
  // The list bit is the exception as long as the text has more than one line.
  column->SetValueOptions(0, voButton);
  EXPECT_EQ(column->ValueOptions(0), voList | voButton);  // the text still has a line break
}

TEST_F(GridCells, IndexesOutsideTheRowsRaise) {
  // The fixture has one row, so 1 is the first index past the end.
  EXPECT_THROW(column->Values(1), EKGridError);
  EXPECT_THROW(column->SetValue(-1, QString()), EKGridError);
  EXPECT_THROW(column->SetGridIndex(-1), EKGridError);
}

// These columns stand in a collection without a grid, so the name rules hold without one.
TEST(GridColumnNames, DuplicatesAreRefusedWithoutRegardToCase) {
  TKGridColumns columns;
  TKGridColumn* a = columns.Add();
  TKGridColumn* b = columns.Add();
  a->SetName(QStringLiteral("Tool"));
  b->SetName(QStringLiteral("Diameter"));
  // Caught by hand and not with EXPECT_THROW because the message is checked too: it quotes the
  // name as asked for, TOOL, and not the existing Tool.
  try {
    b->SetName(QStringLiteral("TOOL"));
    FAIL() << "duplicate accepted";
  } catch (const EKGridColumnsError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Column name \"TOOL\" already exists"));
  }
  // The name is checked before it is stored, so a refused column keeps its old one.
  EXPECT_EQ(b->Name(), QStringLiteral("Diameter"));
  // A column is not a duplicate of itself, so changing only the case of its own name is allowed.
  a->SetName(QStringLiteral("TOOL"));
  EXPECT_EQ(a->Name(), QStringLiteral("TOOL"));
  EXPECT_EQ(columns.ColumnByName(QStringLiteral("tool")), a);
  EXPECT_EQ(columns.ColumnByName(QStringLiteral("none")), nullptr);
}

TEST(GridColumnList, AddByGridIndexKeepsInsertionOrderOfEqualIndexes) {
  TKGridColumns columns;
  TKGridColumnList list;
  TKGridColumn* a = columns.Add();
  TKGridColumn* b = columns.Add();
  TKGridColumn* c = columns.Add();
  // The indexes are given out of order and with a tie: a and c share 1, b has 0.
  a->StoreGridIndex(1);
  b->StoreGridIndex(0);
  c->StoreGridIndex(1);
  // Each call returns the position taken. a enters the empty list at 0, b with its lower index
  // goes in front of it at 0, and c goes behind its equal a at 2, giving b, a, c.
  EXPECT_EQ(list.AddByGridIndex(a), 0);
  EXPECT_EQ(list.AddByGridIndex(b), 0);
  EXPECT_EQ(list.AddByGridIndex(c), 2);
  // A column that was given no index goes to the end and takes its position there, 3, as its
  // index.
  TKGridColumn* unplaced = columns.Add();
  EXPECT_EQ(list.AddByGridIndex(unplaced), 3);
  EXPECT_EQ(unplaced->GridIndex(), 3);
}

// Three visible columns whose captions equal their names. Items(0) to Items(2) follow the order of
// creation, whatever the display order becomes, so the tests can keep addressing a column after
// moving it.
class ColumnLayout : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"No", "Description", "Diameter"}) {
      TKGridColumn* column = grid.Columns().Add();
      column->SetName(QString::fromLatin1(name));
      column->SetCaption(QString::fromLatin1(name));
    }
  }
  // The names in display order, hidden columns left out; most layout checks compare this list.
  QStringList VisibleNames() const {
    QStringList names;
    for (int i = 0; i < grid.ColumnLayout().Visible().Count(); ++i) names << grid.ColumnLayout().Visible().Items(i)->Name();
    return names;
  }
  TKStringGrid grid;
};

// The first section lists the column names and then each column has its own section, each section
// closed by an empty line. Columns left alone show the defaults: no colour, width 64, unsorted,
// visible.
TEST_F(ColumnLayout, SavedLinesFollowTheLayoutFormat) {
  grid.Columns().Items(1)->SetColor(clNone);
  // A system colour is written as a signed 32-bit number, which is why clBtnFace appears as a
  // negative one below.
  grid.Columns().Items(2)->SetColor(clBtnFace);
  grid.Columns().Items(2)->SetWidth(80);
  QStringList lines;
  grid.Columns().SaveToStrings(lines);
  const QStringList expected = {"[Columns]", "No", "Description", "Diameter", "",
                                "[Column:No]", "Index=0", "Caption=No", "Color=536870911", "SortOrder=0", "Visible=1",
                                "Width=64", "",
                                "[Column:Description]", "Index=1", "Caption=Description", "Color=536870911",
                                "SortOrder=0", "Visible=1", "Width=64", "",
                                "[Column:Diameter]", "Index=2", "Caption=Diameter", "Color=-16777201", "SortOrder=0",
                                "Visible=1", "Width=80", ""};
  EXPECT_EQ(lines, expected);
}

TEST_F(ColumnLayout, LoadRestoresWhatWasSaved) {
  TKGridColumns& columns = grid.Columns();
  columns.Items(0)->SetCaption(QStringLiteral("Number"));
  columns.Items(1)->SetColor(0x00FF00);
  columns.Items(1)->SetSortOrder(TColumnSorting::csDsc);
  columns.Items(2)->SetWidth(120);
  // Moving Diameter to 0 gives Diameter, No, Description; hiding No then leaves the two names
  // asserted below.
  columns.Items(2)->SetGridIndex(0);
  columns.Items(0)->SetVisible(false);
  QStringList saved;
  columns.SaveToStrings(saved);
  ASSERT_EQ(VisibleNames(), (QStringList{"Diameter", "Description"}));

  // Every saved property is now changed, or the checks after the load would pass even if it did
  // nothing.
  columns.Items(0)->SetVisible(true);
  columns.Items(0)->SetCaption(QStringLiteral("changed"));
  columns.Items(1)->SetColor(clNone);
  columns.Items(1)->SetSortOrder(TColumnSorting::csNone);
  columns.Items(2)->SetWidth(30);
  columns.Items(0)->SetGridIndex(0);
  // Guards the test itself: the order must differ before the load for its return to prove
  // anything.
  ASSERT_NE(VisibleNames(), (QStringList{"Diameter", "Description"}));

  columns.LoadFromStrings(saved, TKColumnsLoadOptions::loUpdate);
  EXPECT_EQ(VisibleNames(), (QStringList{"Diameter", "Description"}));
  EXPECT_EQ(columns.Items(0)->Caption(), QStringLiteral("Number"));
  EXPECT_FALSE(columns.Items(0)->Visible());
  EXPECT_EQ(columns.Items(1)->Color(), 0x00FF00);
  EXPECT_EQ(columns.Items(1)->SortOrder(), TColumnSorting::csDsc);
  EXPECT_EQ(columns.Items(2)->Width(), 120);
  // The width must reach the grid as well as the column. Position 0 of the grid is Diameter, which
  // is Items(2) of the collection.
  EXPECT_EQ(grid.ColWidths(0), 120);
  EXPECT_FALSE(grid.Updating());
}

TEST_F(ColumnLayout, UnknownNamesAreSkippedOrAdded) {
  const QStringList layout = {"[Columns]", "Extra", "", "[Column:Extra]", "Index=1", "Caption=More", "Visible=1",
                              "Width=50"};
  // loUpdate touches only columns that already exist, so Extra is passed over. loAddUpdate creates
  // it, and loRenew further down also drops the columns that the layout does not name.
  grid.Columns().LoadFromStrings(layout, TKColumnsLoadOptions::loUpdate);
  EXPECT_EQ(grid.Columns().Count(), 3);
  grid.Columns().LoadFromStrings(layout, TKColumnsLoadOptions::loAddUpdate);
  ASSERT_EQ(grid.Columns().Count(), 4);
  EXPECT_EQ(grid.Columns().Items(3)->Name(), QStringLiteral("Extra"));
  EXPECT_EQ(grid.Columns().Items(3)->Caption(), QStringLiteral("More"));
  EXPECT_EQ(grid.Columns().Items(3)->Color(), 0);  // a missing number reads as 0
  EXPECT_EQ(VisibleNames(), (QStringList{"No", "Description", "Extra", "Diameter"}));  // equal indexes keep their order
  grid.Columns().LoadFromStrings(layout, TKColumnsLoadOptions::loRenew);
  EXPECT_EQ(VisibleNames(), (QStringList{"Extra"}));
}

// Blanks around a section line and the case of section and key names don't matter. The bad width
// raises only after the caption and the visibility were taken, so a failed load leaves the column
// partly changed.
TEST_F(ColumnLayout, SectionsAreFoundInAnyCaseAndANonNumberRaises) {
  const QStringList layout = {"  [columns]  ", "Diameter", "[COLUMN:DIAMETER]", "caption=Dia", "Width=abc"};
  EXPECT_THROW(grid.Columns().LoadFromStrings(layout, TKColumnsLoadOptions::loUpdate), EKGridConvertError);
  EXPECT_EQ(grid.Columns().Items(2)->Caption(), QStringLiteral("Dia"));
  EXPECT_FALSE(grid.Updating());  // the load still ends its update and places the columns
  EXPECT_EQ(grid.ColumnLayout().Visible().Count(), 2);  // "Visible" was missing, so 0
}

// Without a [Columns] section an update has nothing to apply. A renewing load of an empty list
// still clears the grid, and with no columns left the current column is -1.
TEST_F(ColumnLayout, MissingSectionChangesNothing) {
  grid.Columns().LoadFromStrings(QStringList{"[Other]", "x=1"}, TKColumnsLoadOptions::loUpdate);
  EXPECT_EQ(VisibleNames(), (QStringList{"No", "Description", "Diameter"}));
  grid.Columns().LoadFromStrings(QStringList{}, TKColumnsLoadOptions::loRenew);
  EXPECT_EQ(grid.Columns().Count(), 0);
  EXPECT_EQ(grid.Col(), -1);
}

TEST_F(ColumnLayout, SettingsFormRestoresWhatWasSavedAndReplacesTheOldKey) {
  IniFile settings;
  // Gone stands for a column saved earlier that no longer exists; Other lies outside the key.
  // Saving must remove the first, or a later adding load would bring it back, and must leave the
  // second.
  settings.WriteString(QStringLiteral("Grids\\Tools\\Gone"), QStringLiteral("Index"), QStringLiteral("5"));
  settings.WriteString(QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("1"));
  TKGridColumns& columns = grid.Columns();
  columns.Items(0)->SetCaption(QStringLiteral("Tool number"));
  columns.Items(1)->SetColor(clBtnFace);
  columns.Items(1)->SetSortOrder(TColumnSorting::csAsc);
  columns.Items(2)->SetWidth(120);
  columns.Items(2)->SetGridIndex(0);
  columns.Items(0)->SetVisible(false);
  columns.SaveToRegistry(settings, QStringLiteral("\\Grids\\Tools\\"));  // the same key as "Grids\Tools"
  EXPECT_FALSE(settings.SectionExists(QStringLiteral("Grids\\Tools\\Gone")));
  EXPECT_TRUE(settings.SectionExists(QStringLiteral("Other")));
  // Each column has its own section below the key, named after the column.
  EXPECT_EQ(settings.ReadInteger(QStringLiteral("Grids\\Tools\\Description"), QStringLiteral("Color"), 0), clBtnFace);

  columns.Items(0)->SetVisible(true);
  columns.Items(0)->SetCaption(QStringLiteral("changed"));
  columns.Items(1)->SetSortOrder(TColumnSorting::csNone);
  columns.Items(2)->SetWidth(30);
  columns.Items(0)->SetGridIndex(0);
  columns.LoadFromRegistry(settings, QStringLiteral("Grids\\Tools"), TKColumnsLoadOptions::loUpdate);
  EXPECT_EQ(VisibleNames(), (QStringList{"Diameter", "Description"}));
  EXPECT_EQ(columns.Items(0)->Caption(), QStringLiteral("Tool number"));
  EXPECT_FALSE(columns.Items(0)->Visible());
  EXPECT_EQ(columns.Items(1)->Color(), clBtnFace);
  EXPECT_EQ(columns.Items(1)->SortOrder(), TColumnSorting::csAsc);
  EXPECT_EQ(grid.ColWidths(0), 120);
  EXPECT_FALSE(grid.Updating());

  // Written out and read back, the layout survives the settings file.
  IniFile reread;
  reread.Parse(settings.ToBytes());
  TKStringGrid other;
  // The new grid has no columns, so they must be created by the load. They are created in their
  // saved order, with No first, while the display order follows the index and starts with
  // Diameter.
  other.Columns().LoadFromRegistry(reread, QStringLiteral("Grids\\Tools"), TKColumnsLoadOptions::loAddUpdate);
  ASSERT_EQ(other.Columns().Count(), 3);
  EXPECT_EQ(other.Columns().Items(0)->Caption(), QStringLiteral("Tool number"));
  EXPECT_EQ(other.ColumnLayout().Visible().Items(0)->Name(), QStringLiteral("Diameter"));
}

TEST_F(ColumnLayout, SettingsKeyThatIsMissingOrBadIsHandled) {
  IniFile settings;
  grid.Columns().LoadFromRegistry(settings, QStringLiteral("Grids\\None"), TKColumnsLoadOptions::loUpdate);
  EXPECT_EQ(VisibleNames(), (QStringList{"No", "Description", "Diameter"}));

  // A value that is missing or no number is the settings' read error; what was read so far stays.
  settings.WriteString(QStringLiteral("Grids\\Bad\\Diameter"), QStringLiteral("Index"), QStringLiteral("0"));
  settings.WriteString(QStringLiteral("Grids\\Bad\\Diameter"), QStringLiteral("Caption"), QStringLiteral("Dia"));
  // Index and Caption are good and read first, so the error comes at Color, with both already
  // applied.
  settings.WriteString(QStringLiteral("Grids\\Bad\\Diameter"), QStringLiteral("Color"), QStringLiteral("red"));
  EXPECT_THROW(grid.Columns().LoadFromRegistry(settings, QStringLiteral("Grids\\Bad"), TKColumnsLoadOptions::loUpdate),
               EKGridSettingsReadError);
  EXPECT_EQ(grid.Columns().Items(2)->Caption(), QStringLiteral("Dia"));
  // Diameter now shares index 0 with No and goes behind it, as equal indexes keep their order.
  EXPECT_EQ(VisibleNames(), (QStringList{"No", "Diameter", "Description"}));  // placed by the index read
  EXPECT_FALSE(grid.Updating());

  // With its outer backslashes taken off, this key is empty, and an empty key is refused.
  EXPECT_THROW(grid.Columns().SaveToRegistry(settings, QStringLiteral("\\")), EKGridColumnsError);
  // A renewing load from a key that does not exist clears the columns, as it does for an empty
  // list.
  grid.Columns().LoadFromRegistry(settings, QStringLiteral("Grids\\None"), TKColumnsLoadOptions::loRenew);
  EXPECT_EQ(grid.Columns().Count(), 0);
}

}  // namespace
