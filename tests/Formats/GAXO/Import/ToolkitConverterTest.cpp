// The converters of the outside CAD library's records: each kind into its entity class with what it
// references, the record header into source reference, status, name, colour and level, the edge cases of
// the kinds, and malformed records into key 0 with a warning (never a read past a record), the entities made
// before them kept.

#include <cmath>
#include <limits>

#include "ConverterFixture.h"
#include "Database/ColourDefinition.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"

namespace {

using namespace toolkit_testing;

// Attaches one file without a custom colour table before each test. Results collect in the
// fixture's list, so a test that counts them clears the list first.
class ToolkitConverter : public ConverterFixture {
protected:
  ToolkitConverter() { Attach(file); }
  CGAXOFile file{u"model.exp"};
};

TEST_F(ToolkitConverter, EachKindMakesItsEntityAndWhatItReferences) {
  // The type count covers the references as well as the entity itself, so a case fails on an extra
  // entity just as on one that is lacking.
  struct Case {
    const char* name;
    TkEntity* record;
    std::int32_t type;                   // of the key returned
    std::map<std::int32_t, int> made;  // the result list by type
  };
  auto* circle = b.New<TkPlacedConic>();
  // Entity wraps a bare record together with its kind number, and that kind is what the converters
  // choose by.
  circle->position = b.Entity(ToolkitKind::AxisPlacement3D, b.Placement({1, 2, 3}));
  circle->first = 5;
  auto* composite = b.Loop({{0, 0}, {1, 0}, {1, 1}}, 3);
  auto* revolution = b.New<TkSurfaceOfRevolution>();
  revolution->sweptCurve = b.LineEntity({1, 0, 0}, {1, 0, 5});
  revolution->axisPosition = b.New<TkAxis1Placement>();
  auto* trimmed = b.New<TkRectangularTrimmedSurface>();
  trimmed->basisSurface = b.Plane({0, 0, 0});
  trimmed->u2 = trimmed->v2 = 1;
  auto* face = b.Face(b.Plane({0, 0, 1}));
  face->count = 1;
  face->boundaries = b.List(std::vector<TkBoundaryCurve*>{b.Boundary(b.Loop({{0, 0}, {1, 0}, {0, 1}}, 3))});
  auto* set = b.New<TkGeometricSet>();
  set->kind = ToolkitKind::GeometricSet;
  set->count = 2;
  set->elements = b.List(std::vector<TkEntity*>{b.Entity(ToolkitKind::CartesianPoint, b.Point({1, 1, 1})),
                                                  b.LineEntity({0, 0, 0}, {1, 0, 0})});
  auto* sphere = b.Sphere({0, 0, 0}, 2);
  const Case cases[] = {
      {"line", b.LineEntity({0, 0, 0}, {1, 2, 3}), 2014, {{2014, 1}}},
      {"circle", b.Entity(ToolkitKind::Circle, circle), 2023, {{2025, 1}, {2023, 1}}},
      {"B-spline curve with knots",
       b.Entity(ToolkitKind::BSplineCurveWithKnots, b.Spline(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}})), 2037, {{2037, 1}}},
      {"rational B-spline curve with knots",
       b.Entity(ToolkitKind::RationalBSplineCurveWithKnots, b.RationalSpline(1, {{0, 0, 0}, {1, 1, 0}})), 2098,
       {{2098, 1}}},
      // Three segments, each on its line.
      {"composite curve", b.Entity(ToolkitKind::CompositeCurve, composite), 2020, {{2014, 3}, {2007, 3}, {2020, 1}}},
      {"plane", b.Plane({0, 0, 0}), 2019, {{2025, 1}, {2019, 1}}},
      {"sphere", sphere, 2067, {{2025, 1}, {2067, 1}}},
      {"surface of revolution", b.Entity(ToolkitKind::SurfaceOfRevolution, revolution), 2071,
       {{2014, 1}, {2081, 1}, {2071, 1}}},
      {"rectangular trimmed surface", b.Entity(ToolkitKind::RectangularTrimmedSurface, trimmed), 2074,
       {{2025, 1}, {2019, 1}, {2074, 1}}},
      // The framework's own face takes the record's boundary list.
      {"curve-bounded surface", b.Entity(ToolkitKind::CurveBoundedSurface, face), 2001,
       {{2014, 3}, {2007, 3}, {2006, 1}, {2025, 1}, {2019, 1}, {2001, 1}}},
      {"geometric set", b.Entity(ToolkitKind::GeometricSet, set), 2029, {{2005, 1}, {2014, 1}, {2029, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.Clear();
    // The kind number picks the entry point: 200 to 259 are surfaces, the geometric set has its
    // own converter, and the remaining cases are curves.
    const bool surface = c.record->kind >= 200 && c.record->kind < 260;
    const CEntityKey key =
        c.record->kind == ToolkitKind::GeometricSet ? file.ConvertGeometricItem(c.record)
        : surface                                   ? file.ConvertSurfaceRecord(c.record)
                                                    : file.ConvertCurveRecord(c.record);
    EXPECT_EQ(Type(key), c.type);
    EXPECT_EQ(ResultTypes(), c.made);
    EXPECT_EQ(results[results.GetCount() - 1], key) << "references are converted first";
  }
  // The log is not cleared inside the loop, so this covers every case above.
  EXPECT_TRUE(Warnings().empty());

  // Values as the records give them.
  results.Clear();
  // The circle record was already converted in the loop. Converting it again makes new entities,
  // which are the ones read here.
  const auto circleKey = file.ConvertCurveRecord(b.Entity(ToolkitKind::Circle, circle));
  auto c = Read<CGAXOCircle>(circleKey);
  EXPECT_EQ(c->radius, 5);
  auto placement = Read<CGAXOAxisPlacement3D>(c->position);
  EXPECT_EQ(placement->location, CVector3d(1, 2, 3));
  EXPECT_EQ(placement->axis, CVector3d(0, 0, 1));
  EXPECT_EQ(placement->referenceDirection, CVector3d(1, 0, 0));
  auto spline = Read<CGAXOBSplineCurveWithKnots>(
      file.ConvertCurveRecord(b.Entity(ToolkitKind::BSplineCurveWithKnots, b.Spline(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}))));
  EXPECT_EQ(spline->degree, 2);
  // The coordinates of the points are stored by axis, so x holds the first coordinate of all three
  // points.
  EXPECT_EQ(spline->x, (std::vector<double>{0, 1, 2}));
  // Three points of degree 2 need 3 + 2 + 1 = 6 knots, which are two distinct knots used three
  // times each.
  EXPECT_EQ(spline->knots.multiplicities, (std::vector<std::int32_t>{3, 3}));
}

TEST_F(ToolkitConverter, TheHeaderGivesSourceStatusNameColourAndLevel) {
  TkCartesianPoint* point = b.Point({1, 2, 3});
  // The two numbers are the colour code 3 and the level 12.
  RecordBuilder::Name(point->header, "Datum \xe9", 3, 12);
  point->header.blankStatus = 1;
  point->header.subordinateStatus = 2;
  const CEntityKey key = file.ConvertCartesianPoint(point);
  auto entity = Read<CGAXOCartesianPoint>(key);
  // The converted entity carries the source key that the fixture gave to the file when it was
  // attached.
  EXPECT_EQ(entity->GetSourceReference(), source);
  EXPECT_EQ(entity->blankStatus, 1);
  EXPECT_EQ(entity->subordinateStatus, 2);
  CEntityAttributesHolderR attributes(db.get(), key, true);
  EXPECT_EQ(attributes->GetName(), CString(u"Datum \u00e9")) << "names are Windows-1252";
  EXPECT_EQ(attributes->GetLevel(), 12);
  auto colour = Read<CColorDefinition>(attributes->GetColourAt(0));
  EXPECT_EQ(colour->GetPackedColor(), 0xff00ff00u) << "palette row 3 is green";
  EXPECT_FALSE(results.Contains(attributes->GetColourAt(0))) << "colours are nobody's geometry";

  // Nothing to record: no attributes of its own, only those its type shares.
  const CEntityKey plain = file.ConvertCartesianPoint(b.Point({0, 0, 0}));
  EXPECT_EQ(db->GetAttributesKey(plain), db->GetAttributesKey(file.ConvertCartesianPoint(b.Point({1, 0, 0}))));
  // The named point must have attributes of its own; writing its name into the shared ones would
  // rename every plain point.
  EXPECT_NE(db->GetAttributesKey(plain), db->GetAttributesKey(key));
}

TEST_F(ToolkitConverter, ColoursAreMadeOncePerCode) {
  // The code comes first and the percentages of red, green and blue last. The table only points at
  // this array, so the array has to stay alive while the file uses it.
  TkColourEntry entries[] = {{-5, 0, 50, 100, 0}};
  const TkColourTable table{entries, 1};
  CGAXOFile coloured(u"model.exp");
  Attach(coloured, &table);
  struct Case {
    std::int32_t code;
    bool coloured;
    std::uint32_t packed;
  };
  // Code 0 means no colour, a positive code picks a palette row and a negative one is looked up in
  // the custom table. In the packed value alpha is the top byte and red the lowest, so 50, 100 and
  // 0 percent give 7f, ff and 00 from the bottom up.
  const Case cases[] = {
      {0, false, 0},          {1, true, 0xff000000},  {8, true, 0xffffffff},
      {9, false, 0},  // past the nine palette rows: no colour rather than a row beyond the table
      {-5, true, 0xff00ff7f},  // 50 %, 100 %, 0 %: 127.5 truncated
      {-6, true, 0xffffffff},  // not in the table: white
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const CEntityKey first = coloured.GetColourKey(c.code);
    EXPECT_EQ(!first.IsNull(), c.coloured);
    // A code without a colour has no entity to read, so the remaining checks do not apply.
    if (first.IsNull()) continue;
    EXPECT_EQ(coloured.GetColourKey(c.code), first) << "one entity per code";
    EXPECT_EQ(Read<CColorDefinition>(first)->GetPackedColor(), c.packed);
    CEntityAttributesHolderR attributes(db.get(), first, true);
    EXPECT_EQ(attributes->GetName(), CString(c.code < 0 ? u"IGES Custom Colour" : u"IGES Predefined Colour"));
  }
  // The sign is part of the code, so 5 and -5 must not share an entity.
  EXPECT_NE(coloured.GetColourKey(5), coloured.GetColourKey(-5));
  // Without a custom table a negative code names nothing, and the record keeps its name and level.
  TkCartesianPoint* point = b.Point({0, 0, 0});
  // The fixture's own file converts these points, and it was attached without a custom table.
  RecordBuilder::Name(point->header, "P", -5, 4);
  TkCartesianPoint* uncoloured = b.Point({0, 0, 0});
  RecordBuilder::Name(uncoloured->header, "Q", 0, 4);
  CEntityAttributesHolderR attributes(db.get(), file.ConvertCartesianPoint(point), true);
  CEntityAttributesHolderR plain(db.get(), file.ConvertCartesianPoint(uncoloured), true);
  EXPECT_EQ(attributes->GetName(), CString(u"P"));
  EXPECT_EQ(attributes->GetLevel(), 4);
  // The two points differ only in name and colour code. Comparing them checks that the code -5
  // added nothing, whatever colours a point without one has.
  EXPECT_EQ(attributes->GetColours().GetCount(), plain->GetColours().GetCount());
  // With an empty list there is no colour at index 0 to compare.
  if (attributes->GetColours().GetCount() > 0) {
    EXPECT_EQ(attributes->GetColourAt(0), plain->GetColourAt(0));
  }
}

TEST_F(ToolkitConverter, EdgeCasesOfTheKinds) {
  // A record reached twice makes two entities.
  TkEntity* shared = b.LineEntity({0, 0, 0}, {1, 0, 0});
  auto* twice = b.New<TkCompositeCurve>();
  twice->count = 2;
  twice->segments = b.List(std::vector<TkCompositeCurveSegment*>{b.Segment(shared), b.Segment(shared, 0)});
  auto composite = Read<CGAXOCompositeCurve>(file.ConvertCompositeCurve(twice));
  // The indexing below needs both segments, so a wrong count has to end the test here.
  ASSERT_EQ(composite->segments.size(), 2u);
  EXPECT_NE(Read<CGAXOCompositeCurveSegment>(composite->segments[0])->parentCurve,
            Read<CGAXOCompositeCurveSegment>(composite->segments[1])->parentCurve);
  EXPECT_FALSE(composite->closed) << "the last segment's transition is 0";
  EXPECT_TRUE(Read<CGAXOCompositeCurve>(file.ConvertCompositeCurve(b.Loop({{0, 0}, {1, 0}, {1, 1}})))->closed);
  // A curve without segments has no last transition to judge by and counts as open.
  EXPECT_FALSE(Read<CGAXOCompositeCurve>(file.ConvertCompositeCurve(b.New<TkCompositeCurve>()))->closed);

  // A definitional representation of one item is that item.
  auto* one = b.New<TkDefinitionalRepresentation>();
  one->count = 1;
  one->items = b.List(std::vector<TkEntity*>{shared});
  EXPECT_EQ(Type(file.ConvertDefinitionalRepresentation(one)), 2014);
  auto* two = b.New<TkDefinitionalRepresentation>();
  two->count = 2;
  two->items = b.List(std::vector<TkEntity*>{shared, shared});
  // With two items the representation becomes an entity of its own, and the record listed twice
  // keeps both places.
  EXPECT_EQ(Read<CGAXODefinitionalRepresentationItem>(file.ConvertDefinitionalRepresentation(two))->items.size(), 2u);

  // A surface curve without associated geometry is its 3D curve, named by the surface curve; a sorted list
  // keeps the key once.
  for (const bool sorted : {false, true}) {
    // The list is replaced in place, because the file was given its address when it was attached.
    results = EntityList(sorted);
    auto* surfaceCurve = b.New<TkSurfaceCurve>();
    surfaceCurve->kind = ToolkitKind::SurfaceCurve;
    surfaceCurve->curve3D = shared;
    RecordBuilder::Name(surfaceCurve->header, "Edge");
    const CEntityKey key = file.ConvertSurfaceCurve(surfaceCurve);
    EXPECT_EQ(Type(key), 2014);
    // The line's key is added twice, once when the line is converted and again as the result of
    // the surface curve. An unsorted list keeps both entries.
    EXPECT_EQ(results.GetCount(), sorted ? 1 : 2);
    // No entity stands for the surface curve itself, so its name has to go onto the line that
    // replaces it.
    EXPECT_EQ(CEntityAttributesHolderR(db.get(), key, true)->GetName(), CString(u"Edge"));
  }

  // Trims by parameter keep -1 as their points, trims by point -1 as their parameters.
  auto* trimmed = b.New<TkTrimmedCurve>();
  trimmed->basisCurve = shared;
  // The kind says which field of the trim is to be read; the other one holds nothing.
  trimmed->trim1.kind = ToolkitKind::TrimByParameter;
  trimmed->trim1.parameter = 0.25;
  trimmed->trim2.kind = ToolkitKind::TrimByPoint;
  trimmed->trim2.point = b.Point({0.5, 0, 0});
  auto curve = Read<CGAXOTrimmedCurve>(file.ConvertTrimmedCurve(trimmed));
  EXPECT_EQ(curve->trim1.parameter, 0.25);
  EXPECT_EQ(curve->trim1.point, CVector3d(-1, -1, -1));
  EXPECT_EQ(curve->trim2.parameter, -1.0);
  EXPECT_EQ(curve->trim2.point, CVector3d(0.5, 0, 0));

  // A rectangular composite surface of 2 by 3 patches keeps them as rows.
  auto* grid = b.New<TkRectangularCompositeSurface>();
  grid->rows = 2;
  grid->columns = 3;
  // The grid is an array of row pointers, each leading to its own array of patches, so the rows
  // need not lie together in memory.
  grid->segments = b.Array<TkSurfacePatch**>(2);
  for (int i = 0; i < 2; ++i) {
    grid->segments[i] = b.Array<TkSurfacePatch*>(3);
    for (int j = 0; j < 3; ++j) grid->segments[i][j] = b.New<TkSurfacePatch>();
  }
  auto surface = Read<CGAXORectangularCompositeSurface>(file.ConvertRectangularCompositeSurface(grid));
  ASSERT_EQ(surface->segments.size(), 2u);
  EXPECT_EQ(surface->segments[1].size(), 3u);
  // The last patch of the last row would be lost or misplaced if rows and columns were exchanged.
  EXPECT_EQ(Type(surface->segments[1][2]), 2080);

  // A shell member given as a curve-bounded surface is made, and stands for nothing in its shell.
  results.Clear();
  auto* member = b.New<TkFace>();
  // Only the bounded surface is set in this member; it has no face definition of its own.
  member->boundedSurface = b.Face(b.Plane({0, 0, 0}));
  auto* shell = b.New<TkConnectedFaceSet>();
  shell->count = 1;
  shell->faces = b.List(std::vector<TkFace*>{member});
  auto* select = b.New<TkSelect>();
  // The select's record is an untyped pointer, so the kind has to agree with what it points at.
  select->kind = ToolkitKind::OpenShell;
  select->record = shell;
  auto open = Read<CGAXOOpenShell>(file.ConvertShell(select, nullptr));
  // The member leaves a null key in its place, so the list is still as long as the record's count.
  // Code that walks a shell's faces has to expect null keys.
  EXPECT_EQ(open->faces, std::vector<CEntityKey>{CEntityKey()});
  // The face was made and is in the result list, though the shell does not refer to it.
  EXPECT_EQ(ResultTypes()[2001], 1);
}

// What the library should never hand out: each gives key 0 (a warning unless the record is simply absent or of
// a kind nothing converts), and what was made before it stays.
TEST_F(ToolkitConverter, MalformedRecordsGiveKeyZeroAndKeepWhatCameBefore) {
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    // The conversion is wrapped in a function so that it runs inside the loop, after the log and
    // the results have been cleared. Run while the table is being built, its warning would be
    // wiped before the check.
    std::function<CEntityKey()> convert;
    bool warned;
  };
  // The count and the list are given separately, so that they can contradict each other.
  auto polyline = [&](std::int32_t count, TkCartesianPoint** points) {
    auto* r = b.New<TkPolyline>();
    r->count = count;
    r->points = points;
    return r;
  };
  TkCartesianPoint** two = b.List(std::vector<TkCartesianPoint*>{b.Point({0, 0, 0}), b.Point({1, 0, 0})});
  auto* wrongKnots = b.Spline(2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  // The multiplicities now add up to 3 + 2 = 5, while three points of degree 2 need 6.
  wrongKnots->multiplicities[1] = 2;
  auto* decreasing = b.Spline(1, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
  decreasing->knots[1] = -1;
  auto* zeroWeight = b.RationalSpline(1, {{0, 0, 0}, {1, 1, 0}});
  // A point of a rational curve is divided by the weighted sum of its basis functions, so a weight
  // of zero can leave nothing to divide by.
  zeroWeight->weights[1] = 0;
  auto* hugeGrid = b.New<TkBSplineSurface>();
  // 2^20 by 2^20 points make 2^40, which no longer fits in 32 bits. Only one row pointer is
  // allocated, so the record has to be refused on its counts before any row is read.
  hugeGrid->uCount = 1 << 20;
  hugeGrid->vCount = 1 << 20;
  hugeGrid->points = b.Array<TkCartesianPoint**>(1);
  // A composite curve whose segment lies on the composite curve itself.
  auto* cycle = b.New<TkCompositeCurve>();
  cycle->count = 1;
  // The segment can point back because the composite record already exists. Its conversion leads
  // to itself and would never end without a check for records still being converted.
  cycle->segments = b.List(std::vector<TkCompositeCurveSegment*>{b.Segment(b.Entity(ToolkitKind::CompositeCurve, cycle))});
  // A nested curve that wraps itself.
  auto* nested = b.New<TkSelect>();
  // The select holds an entity whose record is the same select, so unwrapping it never reaches a
  // curve.
  nested->record = b.Entity(ToolkitKind::NestedCurve, nested);
  auto* nanLine = b.Line({0, 0, 0}, {1, 0, 0});
  // A NaN compares false with everything, even itself, so an ordinary range test written as a
  // comparison may let it through.
  nanLine->secondPoint->y = nan;
  auto* nanTrim = b.New<TkTrimmedCurve>();
  // The basis curve is left unset. A reference that is simply absent gives no warning, so the one
  // expected here comes from the trim value.
  nanTrim->trim1.kind = ToolkitKind::TrimByParameter;
  nanTrim->trim1.parameter = nan;
  auto* missingTrimPoint = b.New<TkTrimmedCurve>();
  // The kind promises a point, but none is set.
  missingTrimPoint->trim1.kind = ToolkitKind::TrimByPoint;
  auto* missingRow = b.New<TkParametricSurface>();
  missingRow->uPatches = 2;
  missingRow->vPatches = 1;
  // Room is made for two row pointers, but no row is put into either.
  missingRow->patches = b.Array<TkParametricPatch**>(2);
  auto* negativeDegree = b.Spline(1, {{0, 0, 0}, {1, 0, 0}});
  // The spline is built consistently for degree 1 and only then given a negative degree, so its
  // points and knots are otherwise in order.
  negativeDegree->curve.degree = -3;
  const Case cases[] = {
      {"NullRecord", [&] { return file.ConvertCurveRecord(nullptr); }, false},
      {"NullToolkitRecord", [&] { return file.ConvertSurfaceRecord(b.Entity(ToolkitKind::Plane, nullptr)); }, false},
      {"UnknownCurveKind", [&] { return file.ConvertCurveRecord(b.Entity(999, b.Line({}, {1, 0, 0}))); }, false},
      {"UnknownShellKind", [&] { return file.ConvertShell(b.New<TkSelect>(), nullptr); }, false},
      {"NegativeCount", [&] { return file.ConvertPolyline(polyline(-1, two)); }, true},
      {"HugeCount", [&] { return file.ConvertPolyline(polyline(std::numeric_limits<std::int32_t>::max(), two)); }, true},
      {"MissingPointList", [&] { return file.ConvertPolyline(polyline(2, nullptr)); }, true},
      {"NullPointInList", [&] { return file.ConvertPolyline(polyline(2, b.List(std::vector<TkCartesianPoint*>{two[0], nullptr}))); }, true},
      {"NaNPoint", [&] { return file.ConvertCartesianPoint(b.Point({nan, 0, 0})); }, true},
      {"NaNLine", [&] { return file.ConvertLine(nanLine); }, true},
      {"NaNTrim", [&] { return file.ConvertTrimmedCurve(nanTrim); }, true},
      {"TrimByMissingPoint", [&] { return file.ConvertTrimmedCurve(missingTrimPoint); }, true},
      {"KnotsMiscounted", [&] { return file.ConvertBSplineCurveWithKnots(wrongKnots); }, true},
      {"KnotsDecreasing", [&] { return file.ConvertBSplineCurveWithKnots(decreasing); }, true},
      {"NegativeDegree", [&] { return file.ConvertBSplineCurveWithKnots(negativeDegree); }, true},
      {"WeightZero", [&] { return file.ConvertRationalBSplineCurveWithKnots(zeroWeight); }, true},
      {"GridBeyondAnyModel", [&] { return file.ConvertBSplineSurface(hugeGrid); }, true},
      {"MissingPatchRow", [&] { return file.ConvertParametricSurface(missingRow); }, true},
      {"NestedCurveWrapsItself", [&] { return file.ConvertNestedCurve(nested); }, true},
  };
  // Made before the failures so that each round can check that it is still there. Clearing the
  // result list later does not remove it from the database.
  const CEntityKey before = file.ConvertLine(b.Line({0, 0, 0}, {1, 0, 0}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    results.Clear();
    EXPECT_TRUE(c.convert().IsNull());
    // Neither a half-built entity nor anything it references may appear in the list of results.
    EXPECT_TRUE(results.IsEmpty());
    // One bad record gives exactly one warning, not one for each level of the conversion that
    // gives up. On failure the first warning is printed.
    EXPECT_EQ(Warnings().size(), c.warned ? 1u : 0u) << (Warnings().empty() ? "" : Warnings().front());
    EXPECT_EQ(Type(before), 2014) << "what was made before stays";
  }
  // The cycle is cut where it closes: the segment refers to nothing, and the curve is made once.
  log.Clear();
  results.Clear();
  // This record is kept out of the table because its key is not null: only the reference that
  // closes the circle is dropped, while the curve and its segment are made.
  auto curve = Read<CGAXOCompositeCurve>(file.ConvertCompositeCurve(cycle));
  ASSERT_EQ(curve->segments.size(), 1u);
  EXPECT_TRUE(Read<CGAXOCompositeCurveSegment>(curve->segments[0])->parentCurve.IsNull());
  // Comparing the whole list checks the wording and also that the loop is reported once.
  EXPECT_EQ(Warnings(), std::vector<std::string>{"A composite curve record from the CAD data-exchange library "
                                                 "refers back to itself; the reference is left out."});
  EXPECT_EQ(Warnings().size(), 1u);
}

// What the top-surface selection learns of a converted face: the record's blank and dependency status and
// every key the face references, its basis among them; the surface kinds it selects from all have a reader.
TEST_F(ToolkitConverter, SurfacesTellTheTopSurfaceSelectionTheirStatusAndWhatTheyBuildOn) {
  auto* face = b.Face(b.Plane({0, 0, 1}));
  face->count = 1;
  face->boundaries = b.List(std::vector<TkBoundaryCurve*>{b.Boundary(b.Loop({{0, 0}, {1, 0}, {0, 1}}, 3))});
  // The statuses are set on the face's own header, not on its basis plane or boundary, and must
  // reach the selection through the converted entity.
  face->header.blankStatus = 1;
  face->header.subordinateStatus = 3;
  const CEntityKey key = file.ConvertSurfaceRecord(b.Entity(ToolkitKind::CurveBoundedSurface, face));
  ASSERT_EQ(Type(key), 2001);
  const TopSurfaceFactReader reader = FindTopSurfaceFactReader(2001);
  // Without a reader the call below would be made through nothing, so the test has to stop here.
  ASSERT_TRUE(reader);
  CTopSurfaceFacts facts;
  reader(*Read<CGAXOCurveBoundedSurface>(key), facts);
  EXPECT_EQ(facts.blankStatus, 1);
  EXPECT_EQ(facts.dependency, 3);
  // The basis key is read back from the entity, since the conversion gave the plane a new key of
  // its own.
  EXPECT_TRUE(facts.referenced.Contains(Read<CGAXOCurveBoundedSurface>(key)->basisSurface));
  // These surface types are only checked for having a reader; the facts are compared for type 2001
  // alone.
  for (const std::int32_t type : {2002, 2003, 2004, 2061, 2071, 2074, 2076, 2099})
    EXPECT_TRUE(FindTopSurfaceFactReader(type)) << type;
  // Not a toolkit entity: nothing is read.
  CTopSurfaceFacts untouched;
  // The reader for type 2001 is handed an entity of another class. It has to check the class
  // itself and leave the facts at their initial values.
  reader(*Read<CSourceEntity>(source), untouched);
  EXPECT_EQ(untouched.dependency, 0);
  EXPECT_TRUE(untouched.referenced.IsEmpty());
}

}  // namespace
