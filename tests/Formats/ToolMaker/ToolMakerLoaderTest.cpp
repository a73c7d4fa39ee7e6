// Loading a ToolMaker database: one entity per live item with its name, number, level, colour and visible
// flag, the trimmed surface of a surface with a trimming boundary, the warnings of missing references, and
// the properties with their two pages.

#include <gtest/gtest.h>

#include <algorithm>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "TMModel.h"
#include "Formats/ToolMaker/Entities/TMBoundary.h"
#include "Formats/ToolMaker/Entities/TMPCurve.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Entry/TMDatabaseReader.h"

using namespace tm_testing;
using testing_support::TestDatabase;

namespace {

// Collects the loader's log, since a missing reference is reported there and does not fail the
// item.
class ToolMakerLoaderTest : public ::testing::Test {
protected:
  ToolMakerLoaderTest() {
    RegisterToolMakerClasses();
    auto sink = std::make_unique<CLogSink>();
    // The receiver is attached before the sink is moved into the database, because the local
    // pointer is empty afterwards.
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
  }

  // The logged lines without their trailing white space.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const auto& line : log.Lines()) {
      CString trimmed = line.text;
      lines.push_back(trimmed.TrimRight().ToUtf8());
    }
    return lines;
  }
  // Looks for the text anywhere in a line and respects case, so a negative check with a short word
  // covers every line of the log.
  bool Logged(const std::string& text) const {
    const auto lines = LogLines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  // Keeps the order of the list, so comparing the result checks the order of the entities as well
  // as their types.
  std::vector<std::int32_t> TypesOf(const EntityList& keys) {
    std::vector<std::int32_t> types;
    for (const CEntityKey key : keys) types.push_back(db->GetEntityTypeNumber(key));
    return types;
  }
  // Takes two steps, because the attributes hold the key of a colour definition and not the colour
  // itself.
  std::uint32_t ColourOf(CEntityKey key) {
    CEntityAttributesHolderR attributes(db.get(), key, true);
    CTypedDtbObjectPtrR<CColorDefinition> colour(db.get(), attributes->GetColourAt(0), true);
    return colour->GetPackedColor();
  }

  TestDatabase db;
  CLogLineCollector log;
  CThreadDatabaseScope scope{db.get()};
};

// Loads one item of every kind and checks the entity types, the attributes and the colours.
TEST_F(ToolMakerLoaderTest, EveryLiveItemBecomesAnEntityWithItsAttributes) {
  LoadedFile file(db, EveryKind().Bytes());
  ASSERT_TRUE(file.recognised && file.loaded);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // the list of a clean load.
  EXPECT_TRUE(file.failed.empty()) << file.Messages().front();
  // The types come in directory order. There are 17 of them although the header counts 19 items,
  // because items that are not live make no entity.
  EXPECT_EQ(TypesOf(file.keys), (std::vector<std::int32_t>{1009, 1010, 1008, 1002, 1004, 1005, 1006, 1007, 1003, 1012,
                                                          1017, 1011, 1024, 1025, 1013, 1013, 1018}));
  // The biarc's matrix and the NURB surface's trimmed surface.
  EXPECT_EQ(TypesOf(file.made), (std::vector<std::int32_t>{124, 1100}));
  // Items are looked up by name and number together: PC exists twice, with the numbers 1 and 2.
  const struct {
    const char* name;
    std::int32_t number, level;
  } expected[] = {{"P", 1, 1}, {"L", 1, 1}, {"C", 1, 2}, {"B", 1, 3}, {"NS", 1, 7}, {"PC", 2, 8}, {"PCTRIM", 7, 8}};
  for (const auto& item : expected) {
    const CEntityKey key = file.Named(item.name, item.number);
    ASSERT_FALSE(key.IsNull()) << item.name;
    CEntityAttributesHolderR attributes(db.get(), key, true);
    EXPECT_EQ(attributes->GetName().ToUtf8(), item.name);
    EXPECT_EQ(attributes->GetNumber(), item.number);
    EXPECT_EQ(attributes->GetLevel(), item.level) << item.name;
  }
  // Colour 3 of the table, shared by the point and the line; 16 is not in the table.
  EXPECT_EQ(ColourOf(file.Named("P")), 0xff4646ffu);
  {
    CEntityAttributesHolderR point(db.get(), file.Named("P"), true), line(db.get(), file.Named("L"), true);
    // Compares keys, not colour values: both items must refer to one shared definition.
    EXPECT_EQ(point->GetColourAt(0), line->GetColourAt(0));
  }
  // A colour number missing from the table falls back to the kernel's default colour.
  EXPECT_EQ(ColourOf(file.Named("B")), static_cast<std::uint32_t>(KernelSettings::kEntityDefaultColor));
}

// The trimmed surface is an entity of its own that refers to the surface and the boundary and
// takes over the surface's name and level. PL names a boundary that is not in the file, so it gets
// a warning and no trimmed surface.
TEST_F(ToolMakerLoaderTest, TrimmedSurfaceJoinsTheSurfaceAndItsBoundary) {
  LoadedFile file(db, EveryKind().Bytes());
  const CEntityKey surface = file.Named("NS"), boundary = file.Named("PCTRIM", 7);
  const CEntityKey trimmedKey = file.made.Elements().back();
  CTypedDtbObjectPtrR<TMTrimmedSurface> trimmed(db.get(), trimmedKey, true);
  EXPECT_EQ(trimmed->surface, surface);
  EXPECT_EQ(trimmed->boundary, boundary);
  EXPECT_EQ(*trimmed->GetSurfaceKey(), surface);
  EXPECT_TRUE(trimmed->visible);
  {
    CEntityAttributesHolderR attributes(db.get(), trimmedKey, true);
    EXPECT_EQ(attributes->GetName(), CString(u"NS"));
    EXPECT_EQ(attributes->GetLevel(), 7);
  }
  CTypedDtbObjectPtrR<TMBoundary> members(db.get(), boundary, true);
  // The order of the members is part of the check.
  EXPECT_EQ(members->members, (std::vector<CEntityKey>{file.Named("PC", 1), file.Named("PC", 2)}));
  CTypedDtbObjectPtrR<TMPCurve> lowerCaseName(db.get(), file.Named("PC", 2), true);
  EXPECT_EQ(lowerCaseName->surface, surface);
  EXPECT_TRUE(Logged("warning: pctrim(9) required by surface PL(1) does not exist. The surface will be loaded untrimmed."));
}

// In version 8996 the NURB item types map to nothing. NS is therefore missing when the pcurve
// looks for its part surface, which causes the warning.
TEST_F(ToolMakerLoaderTest, OldVersionHasNoNurbsNoTrimmingAndLevelsFromWordOne) {
  LoadedFile file(db, EveryKind(8996).Bytes());
  ASSERT_TRUE(file.loaded);
  const auto types = TypesOf(file.keys);
  EXPECT_EQ(std::count(types.begin(), types.end(), 1024) + std::count(types.begin(), types.end(), 1025), 0);
  // Only the biarc's matrix is left, as no trimmed surface is made.
  EXPECT_EQ(TypesOf(file.made), std::vector<std::int32_t>{124});
  CEntityAttributesHolderR sphere(db.get(), file.Named("SP"), true);
  EXPECT_EQ(sphere->GetLevel(), 4);
  EXPECT_TRUE(Logged("warning: The part surface NS(1), required by pcurve PC(1) does not exist."));
  // In this version not even the missing boundary of PL is reported, since no trimming reference
  // is read.
  EXPECT_FALSE(Logged("pctrim"));
}

// Follows the properties from the loader to the two pages of the sheet.
TEST_F(ToolMakerLoaderTest, PropertiesCountTheEntitiesMadeFromTheDirectory) {
  LoadedFile file(db, EveryKind().Bytes());
  // Takes the properties out of the file object, and the sheet then works on this copy held by the
  // test.
  const auto properties = file.file.TakeProperties();
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->TypeCounts().at(1013), 2);
  // The trimmed surface is made by the loader and has no directory entry, so it is not counted.
  EXPECT_EQ(properties->TypeCounts().count(1100), 0u);
  EXPECT_EQ(properties->header.nameCase, 2);
  CTMFilePropertiesDlg sheet(*properties);
  // The pages are examined after this call.
  sheet.DoModal();
  EXPECT_EQ(sheet.Caption(), CString(u"ToolMaker File Properties"));
  ASSERT_EQ(sheet.Pages().size(), 2u);
  EXPECT_EQ(sheet.Pages()[0]->TemplateId(), 4301);
  EXPECT_FALSE(sheet.HasApplyButton());
  const auto& header = sheet.headerPage.List();
  EXPECT_EQ(header.ControlId(), 4303);
  ASSERT_EQ(header.Rows().size(), 12u);
  EXPECT_EQ(header.Rows()[0], (std::vector<CString>{u"Version flag", u"9996"}));
  EXPECT_EQ(header.Rows()[1], (std::vector<CString>{u"Number of items", u"19"}));
  EXPECT_EQ(header.Rows()[11], (std::vector<CString>{u"Original filename", u"PART.DTB"}));
  const auto& directory = sheet.directoryPage.List();
  EXPECT_EQ(directory.ControlId(), 4300);
  // The rows follow the entity type numbers: the biarc, 1002, is the lowest, although it is the
  // fourth item in the file.
  EXPECT_EQ(directory.Rows().front(), (std::vector<CString>{u"ToolMaker Biarc", u"1"}));
  // There are 17 entities but 16 rows, because the two pcurves share one.
  EXPECT_EQ(directory.Rows().size(), 16u);
}

// Properties that were never filled from a file still show a complete header page with default
// values, and an empty directory page.
TEST_F(ToolMakerLoaderTest, NeverParsedPropertiesShowTheDefaults) {
  CTMFileProperties properties(u"none.dtb");
  CTMFilePropertiesDlg sheet(properties);
  sheet.DoModal();
  EXPECT_EQ(sheet.headerPage.List().Rows()[0][1], CString(u"9996"));
  EXPECT_TRUE(sheet.directoryPage.List().Rows().empty());
}

// A point item on the x axis. The name tests need only its name and number; x keeps the items
// apart.
Item Pt(const std::string& name, std::int32_t number, double x) {
  Item item;
  item.type = 9;
  item.name = name;
  item.number = number;
  item.body = Reals({x, 0, 0});
  return item;
}

// The case of the names in the file decides how they are compared. It is worked out from all
// names: mixed gives 1, all lower case gives 0.
TEST_F(ToolMakerLoaderTest, NamesResolveByTheFilesCaseAndTheLaterItem) {
  Database mixed;
  mixed.items = {Pt("Surf", 3, 1), Pt("pctrim", 3, 2), Pt("PCTRIM", 4, 3), Pt("Surf", 3, 4)};
  LoadedFile file(db, mixed.Bytes());
  // Mixed case: names match as they stand, and the later of two equal names wins.
  EXPECT_EQ(file.file.Properties()->header.nameCase, 1);
  // Items 0 and 3 are both Surf(3), and the lookup must give the one at index 3.
  EXPECT_EQ(file.Named("Surf", 3), file.keys.Elements()[3]);
  EXPECT_TRUE(file.Named("SURF", 3).IsNull());

  Database lower;
  lower.items = {Pt("surf", 1, 1), Pt("edge", 1, 2)};
  // Loaded into the same database under another file name, next to the first file.
  LoadedFile lowerFile(db, lower.Bytes(), "lower.dtb");
  EXPECT_EQ(lowerFile.file.Properties()->header.nameCase, 0);
  // In a file with only lower-case names, an upper-case request still finds the item.
  EXPECT_EQ(lowerFile.Named("SURF", 1), lowerFile.keys.Elements()[0]);
}

// A file without items is valid: it loads, gives no keys and reports no failure.
TEST_F(ToolMakerLoaderTest, EmptyDirectoryMakesOnlyTheSourceEntity) {
  Database empty;
  LoadedFile file(db, empty.Bytes());
  EXPECT_TRUE(file.loaded);
  EXPECT_TRUE(file.keys.IsEmpty());
  EXPECT_TRUE(file.failed.empty());
}

// Recognition and loading are separate stages. This file passes the first, as the detection test
// also expects, and is refused in the second before any entity is made.
TEST_F(ToolMakerLoaderTest, EntryWordsOtherThanFourteenAreRecognisedButNotLoaded) {
  Database db13 = EveryKind();
  db13.entryWords = 13;
  LoadedFile file(db, db13.Bytes());
  EXPECT_TRUE(file.recognised);
  EXPECT_FALSE(file.loaded);
  EXPECT_TRUE(file.keys.IsEmpty());
}

// Unknown members do not fail the boundary. The entity is still made, with an empty member list,
// and every missing name gets its own warning instead of just the first.
TEST_F(ToolMakerLoaderTest, BoundaryOfUnknownMembersWarnsForEachAndHasNone) {
  Database model;
  model.items = {BoundaryItem("PCTRIM", 1, {{"NONE", 1}, {"NONE", 2}, {"NONE", 3}})};
  LoadedFile file(db, model.Bytes());
  CTypedDtbObjectPtrR<TMBoundary> boundary(db.get(), file.keys.Elements()[0], true);
  EXPECT_TRUE(boundary->members.empty());
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(Logged("warning: The pcurve NONE(" + std::to_string(i) +
                       ") which is a member of the boundary PCTRIM(1) does not exist."));
}

// An item is not accepted as its own target, which would make a reference loop. The reference is
// dropped with the same warning as for a missing item, and both items still become entities.
TEST_F(ToolMakerLoaderTest, ItemsThatNameThemselvesAreLeftOut) {
  Database model;
  // A boundary whose member is itself, and a pcurve whose part surface is itself.
  model.items = {BoundaryItem("LOOP", 1, {{"LOOP", 1}}), PCurveItem("SELF", 1, {{0, 0}, {1, 1}}, "SELF", 1)};
  LoadedFile file(db, model.Bytes());
  ASSERT_TRUE(file.failed.empty());
  CTypedDtbObjectPtrR<TMBoundary> boundary(db.get(), file.keys.Elements()[0], true);
  EXPECT_TRUE(boundary->members.empty());
  CTypedDtbObjectPtrR<TMPCurve> curve(db.get(), file.keys.Elements()[1], true);
  // The curve is kept without a surface; building an evaluator on such a curve is refused as bad
  // input data.
  EXPECT_TRUE(curve->surface.IsNull());
  EXPECT_TRUE(Logged("warning: The pcurve LOOP(1) which is a member of the boundary LOOP(1) does not exist."));
  EXPECT_TRUE(Logged("warning: The part surface SELF(1), required by pcurve SELF(1) does not exist."));
}

}  // namespace
