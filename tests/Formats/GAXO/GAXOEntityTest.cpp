// The toolkit entity family: what the factory makes of each number, the records read back byte for byte,
// refused versions and malformed counts, the keys each kind reports, the selection test and the placement
// frame.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "Database/EntityFactory.h"
#include "Database/EntityTypeTable.h"
#include "Formats/GAXO/Entities/GAXOBSplines.h"
#include "Formats/GAXO/Entities/GAXOTopology.h"
#include "Formats/GAXO/GAXOGeometryClasses.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Runtime/Exceptions.h"
#include "support/MemoryEntityArchive.h"

namespace {

// Every number of the family that has a class of its own (2053 included: the converter creates it).
const std::vector<std::int32_t>& ClassTypes() {
  // Together with the placeholder numbers listed in the factory test this covers 2001 to 2101
  // without a gap or an overlap, 75 here and 26 there. A number that gains a class of its own has
  // to move from that list to this one.
  static const std::vector<std::int32_t> types = {
      2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 2018,
      2019, 2020, 2022, 2023, 2024, 2025, 2026, 2027, 2028, 2029, 2030, 2031, 2032, 2033, 2035, 2036, 2037, 2041,
      2045, 2046, 2049, 2050, 2052, 2053, 2054, 2057, 2058, 2059, 2060, 2061, 2062, 2065, 2066, 2067, 2068, 2070,
      2071, 2074, 2075, 2076, 2077, 2078, 2079, 2080, 2081, 2084, 2085, 2089, 2092, 2093, 2094, 2095, 2097, 2098,
      2099, 2100, 2101};
  return types;
}

// The bytes of a fresh archive start with the entity's own record, so offsets can be counted from
// either end of the result.
std::vector<std::uint8_t> Record(const CEntityBase& entity) {
  MemoryEntityArchive archive;
  entity.Write(archive);
  return archive.Bytes();
}

// Reads the bytes into a new object of the type and gives the message id it was refused with (0 if none).
int ReadFailure(std::int32_t type, std::vector<std::uint8_t> bytes) {
  // The type must be one the factory knows, because the object is used without a null check. Bytes
  // left over after the read are not looked at; a result of 0 says no more than that Read returned
  // normally.
  std::unique_ptr<CEntityBase> copy(CreateEntityObject(type));
  MemoryEntityArchive reader(std::move(bytes));
  try {
    copy->Read(reader);
  } catch (const CEntityArchiveException& e) {
    // Two exception types carry a message id, and both are turned into a plain number. Anything
    // else that is thrown leaves the function and fails the calling test.
    return e.MessageId();
  } catch (const CExceptionSourceLocation& e) {
    return e.MessageId();
  }
  return 0;
}

// Compares through the bytes, so no entity class needs an equality operator. The copy comes from
// the factory by number, which also ties the number to the class that can read its record.
void ExpectRoundTrip(const CEntityBase& entity) {
  const std::vector<std::uint8_t> written = Record(entity);
  std::unique_ptr<CEntityBase> copy(CreateEntityObject(entity.GetTypeNumber()));
  ASSERT_TRUE(copy);
  MemoryEntityArchive reader(written);
  copy->Read(reader);
  // A Read that stops early could still fill the fields it knows; the end check catches a Write
  // and a Read that disagree about the length.
  EXPECT_TRUE(reader.AtEnd());
  EXPECT_EQ(Record(*copy), written);
}

// For tests that look at single fields: T is known here, so the copy is made directly and keeps
// its type, where the factory would give the base class.
template <class T>
std::unique_ptr<T> ReadBack(const T& entity) {
  auto copy = std::make_unique<T>();
  MemoryEntityArchive reader(Record(entity));
  copy->Read(reader);
  return copy;
}

// Copied into a vector so that a whole list can be compared with a literal one, order and
// duplicates included.
std::vector<CEntityKey> Dependents(const CEntityBase& entity) {
  EntityList keys;
  entity.AddDependents(keys);
  return {keys.begin(), keys.end()};
}

// The index counts four-byte words, not bytes, and is not checked against the size. Copying with
// memcpy keeps the read valid at whatever alignment the buffer has.
std::int32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t word) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + 4 * word, 4);
  return value;
}

class GAXOEntityTest : public ::testing::Test {
protected:
  // Google Test builds a new fixture for every test, so both registrations have run before each
  // body asks the factory for an object.
  GAXOEntityTest() {
    RegisterIGESGeometryClasses();  // the placeholder kind
    RegisterGAXOGeometryClasses();
  }
};

TEST_F(GAXOEntityTest, FactoryMakesEveryClassUnderItsNumber) {
  for (const std::int32_t type : ClassTypes()) {
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    ASSERT_TRUE(entity) << type;
    EXPECT_EQ(entity->GetTypeNumber(), type);
    // The placeholder class also answers with the number it was made for, so the number alone
    // proves little; the cast to the family's base tells a real class from a placeholder.
    EXPECT_NE(dynamic_cast<CGAXOBase*>(entity.get()), nullptr) << type;
  }
  // A number just below the family gives a null pointer and not a placeholder.
  EXPECT_EQ(CreateEntityObject(2000), nullptr);
  // Placeholder rows and base-only numbers give the placeholder carrying the number.
  for (const std::int32_t type : {2021, 2034, 2038, 2039, 2040, 2042, 2043, 2044, 2047, 2048, 2051, 2055, 2056, 2063,
                                  2064, 2069, 2072, 2073, 2082, 2083, 2086, 2087, 2088, 2090, 2091, 2096}) {
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    ASSERT_TRUE(entity) << type;
    EXPECT_EQ(dynamic_cast<CGAXOBase*>(entity.get()), nullptr) << type;
    auto* placeholder = dynamic_cast<CGeometryBase*>(entity.get());
    ASSERT_TRUE(placeholder) << type;
    EXPECT_EQ(placeholder->GetRepresentedType(), type);
  }
  // The roles by which the rest of the kernel knows surfaces (0), faces (1), curves (2) and boundaries (3).
  for (const auto& [type, role] : std::vector<std::pair<int, int>>{
           {2019, 0}, {2076, 0}, {2001, 1}, {2093, 1}, {2014, 2}, {2037, 2}, {2006, 3}, {2008, 3}, {2005, 11}})
    EXPECT_EQ(GetEntityTypeRole(type), role) << type;
}

TEST_F(GAXOEntityTest, EveryDefaultRecordReadsBackByteForByte) {
  for (const std::int32_t type : ClassTypes()) {
    SCOPED_TRACE(type);
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    ExpectRoundTrip(*entity);
  }
}

TEST_F(GAXOEntityTest, VersionTwoAtAnyToolkitLevelIsRefused) {
  for (const std::int32_t type : ClassTypes()) {
    SCOPED_TRACE(type);
    std::unique_ptr<CEntityBase> entity(CreateEntityObject(type));
    // A record that begins 1, 1, 1, 3 gives levels = 3, and the loop further down then spoils
    // words 0, 1 and 2 in turn. Only leading words equal to 1 are counted, so a level that moves
    // to another version needs this test changed with it.
    const std::vector<std::uint8_t> written = Record(*entity);
    // The toolkit levels' version words lead the record; the geometry base's own version 3 follows them.
    std::size_t levels = 0;
    while (WordAt(written, levels) == 1) ++levels;
    EXPECT_EQ(WordAt(written, levels), 3);
    // Without a lower bound, a record with no leading version words would let the loop below run
    // zero times and pass.
    EXPECT_GE(levels, 2u);
    for (std::size_t level = 0; level < levels; ++level) {
      // A fresh copy for each level keeps a single bad version word in the record, so the refusal
      // is down to that level.
      std::vector<std::uint8_t> bytes = written;
      // The low byte comes first in the word, so this one byte turns the value 1 into 2.
      bytes[4 * level] = 2;
      EXPECT_EQ(ReadFailure(type, bytes), ToInt(MessageId::ArchiveNewerVersion)) << "level " << level;
    }
  }
}

// The default round trip cannot notice a wrong default, since the written value simply comes back.
// That is why these values are pinned one by one.
TEST_F(GAXOEntityTest, DefaultsAreTheToolkitsUnsetValues) {
  EXPECT_EQ(CGAXODirection().dimension, -1);
  EXPECT_EQ(CGAXOTrimmedCurve().masterRepresentation, 2);
  EXPECT_EQ(CGAXOCompositeCurveSegment().sameSense, -1);
  EXPECT_EQ(CGAXOOffsetCurve2D().selfIntersect, -1);
  const CGAXOBSplineCurveWithKnots knotted;
  EXPECT_EQ(knotted.knotKind, 1);
  EXPECT_EQ(knotted.curveForm, 5);
  EXPECT_EQ(knotted.closed, -1);
  EXPECT_EQ(CGAXOBSplineSurface().surfaceForm, 11);
  EXPECT_EQ(CGAXOCurveBoundedSurface().implicitOuter, -1);
  const CGAXOGeometricSet set;
  EXPECT_EQ(set.further1, -1);
  EXPECT_EQ(set.further2, -1);
  EXPECT_EQ(CGAXOOffsetSurface().selfIntersect, -1);
}

TEST_F(GAXOEntityTest, FilledRecordsKeepListsAndGridsAsWritten) {
  CGAXOPolyline polyline;
  // The count says 5 while x holds two values, y one and z none. All of them must come back
  // unchanged, so neither Write nor Read may even them out.
  polyline.pointCount = 5;  // not derived from the lists
  polyline.x = {1, 2};
  polyline.y = {3};
  CGAXOBSplineCurve curve;
  curve.degree = 2;
  curve.controlPointCount = 3;
  curve.x = {1, 2, 3};
  curve.y = {4};
  CGAXORationalBSplineSurfaceWithKnots surface;
  surface.uDegree = surface.vDegree = 1;
  surface.uCount = surface.vCount = 2;
  // Rows of two and three values, with y and z left empty: each row has to carry its own length in
  // the record.
  surface.x = {{0, 1}, {0, 1, 2}};
  surface.weights = {{1, 2}, {3, 4}};
  // The order is count, multiplicities, values. Multiplicities 2 + 2 = 4 match two control points
  // of degree 1, as 2 + 1 + 1 = 4. The weights are all positive for a like reason: a record with
  // unusable ones is refused on read.
  surface.knots.u = {2, {2, 2}, {0, 1}};
  surface.knots.v = {2, {2, 2}, {0, 3}};
  CGAXOParametricSurface parametric;
  parametric.patches = {{1, 2, 3}, {4}};
  parametric.flag = true;
  parametric.uEnd = 2.5;
  CGAXOParametricRepresentationContext context;
  context.identifier = CString::FromUtf8("2D SPACE");
  context.value = 9;
  CGAXOTrimmedCurve trimmed;
  trimmed.trim1 = {true, -1.0, {1, 2, 3}};
  trimmed.senseAgreement = true;
  const CEntityBase* filled[] = {&polyline, &curve, &surface, &parametric, &context, &trimmed};
  for (const CEntityBase* entity : filled) {
    SCOPED_TRACE(entity->GetTypeNumber());
    ExpectRoundTrip(*entity);
  }
  // Equal bytes would also result if Write itself evened the lists out, so a few fields are
  // checked against the values set above.
  EXPECT_EQ(ReadBack(polyline)->pointCount, 5);
  EXPECT_EQ(ReadBack(curve)->y.size(), 1u);
  EXPECT_EQ(ReadBack(surface)->x[1].size(), 3u);
  EXPECT_EQ(ReadBack(parametric)->patches[1], std::vector<CEntityKey>{4});
}

TEST_F(GAXOEntityTest, RecordOrderDiffersFromFieldOrderWhereTheToolkitSaysSo) {
  CGAXOToroidalSurface torus;
  torus.Set(CEntityKey(), 10.0, 2.0);
  const std::vector<std::uint8_t> bytes = Record(torus);
  double first = 0, second = 0;
  // The radii are the last sixteen bytes of the record. Set takes the major radius 10 before the
  // minor radius 2, yet the minor one is written first.
  std::memcpy(&first, bytes.data() + bytes.size() - 16, 8);
  std::memcpy(&second, bytes.data() + bytes.size() - 8, 8);
  EXPECT_EQ(first, 2.0);
  EXPECT_EQ(second, 10.0);
  const auto back = ReadBack(torus);
  EXPECT_EQ(back->majorRadius, 10.0);
  EXPECT_EQ(back->minorRadius, 2.0);

  // A surface curve's own part starts with the surface, though its 3D curve comes first in memory.
  CGAXOSurfaceCurve surfaceCurve;
  surfaceCurve.surface = 77;
  surfaceCurve.curve3D = 88;
  const std::vector<std::uint8_t> curveBytes = Record(surfaceCurve);
  // Counted from the end, so the length of the base part does not matter. The empty list still
  // takes one word for its length, which makes five words in all.
  const std::size_t own = curveBytes.size() / 4 - 5;  // surface, curve, count, empty list, master
  EXPECT_EQ(WordAt(curveBytes, own), 77);
  EXPECT_EQ(WordAt(curveBytes, own + 1), 88);

  // The set replica writes the set's first further value twice; the second reading wins.
  CGAXOGeometricSetReplica replica;
  replica.further1 = 7;
  std::vector<std::uint8_t> replicaBytes = Record(replica);
  const std::size_t words = replicaBytes.size() / 4;
  EXPECT_EQ(WordAt(replicaBytes, words - 1), 7);
  EXPECT_EQ(WordAt(replicaBytes, words - 5), 7);
  // The two copies are made to differ, 7 in the earlier word and 9 in the last, so the value read
  // back shows which of them was kept.
  replicaBytes[4 * (words - 1)] = 9;
  auto copy = std::make_unique<CGAXOGeometricSetReplica>();
  MemoryEntityArchive reader(replicaBytes);
  copy->Read(reader);
  EXPECT_EQ(copy->further1, 9);

  // Any nonzero word reads as true.
  CGAXOAdvancedFace face;
  face.sameSense = true;
  std::vector<std::uint8_t> faceBytes = Record(face);
  // The flag is the last word of the record, and its low byte is changed from 1 to 5.
  faceBytes[faceBytes.size() - 4] = 5;
  auto readFace = std::make_unique<CGAXOAdvancedFace>();
  MemoryEntityArchive faceReader(faceBytes);
  readFace->Read(faceReader);
  EXPECT_TRUE(readFace->sameSense);
}

TEST_F(GAXOEntityTest, MalformedRecordsAreRefused) {
  // Counts that the bytes cannot hold size nothing.
  CGAXOCompositeCurve composite;
  composite.segments = {1, 2};
  std::vector<std::uint8_t> huge = Record(composite);
  // The tail of six words is the list length, the two keys and three further words. The assertion
  // below stops the test if the layout shifts, before a wrong word is overwritten.
  const std::size_t countWord = huge.size() / 4 - 6;
  ASSERT_EQ(WordAt(huge, countWord), 2);
  // A negative length, one that would need a gigabyte of four-byte keys, and the largest 32-bit
  // value, whose size in bytes no longer fits 32 bits. Each must be refused by comparison with the
  // bytes at hand, not by a failed allocation.
  for (const std::int32_t count : {-1, 1 << 28, 0x7fffffff}) {
    std::memcpy(huge.data() + 4 * countWord, &count, 4);
    EXPECT_EQ(ReadFailure(composite.GetTypeNumber(), huge), ToInt(MessageId::ArchiveNewerVersion)) << count;
  }
  // Every truncation of a full record fails instead of reading past its end.
  CGAXOBSplineSurfaceWithKnots surface;
  surface.uDegree = surface.vDegree = 1;
  surface.uCount = surface.vCount = 2;
  surface.x = surface.y = surface.z = {{0, 1}, {0, 1}};
  surface.knots.u = surface.knots.v = {2, {2, 2}, {0, 1}};
  const std::vector<std::uint8_t> whole = Record(surface);
  // Steps of three against four-byte words make the cuts fall inside words as well as between
  // them: 0, 3, 6, 9, 12. The full length is left out, since that record is complete.
  for (std::size_t length = 0; length < whole.size(); length += 3) {
    std::unique_ptr<CEntityBase> copy(CreateEntityObject(surface.GetTypeNumber()));
    MemoryEntityArchive reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(length)));
    EXPECT_ANY_THROW(copy->Read(reader)) << length;
  }
}

struct KnotCase {
  const char* name;
  GAXOKnots knots;
  std::vector<double> weights;
};

TEST_F(GAXOEntityTest, KnotsAndWeightsNoSplineCanUseAreRefusedOnRead) {
  // A cubic of four control points needs eight knots.
  const KnotCase cases[] = {
      {"sound", {2, {4, 4}, {0, 1}}, {1, 2, 2, 1}},
      {"decreasing", {2, {4, 4}, {1, 0}}, {1, 1, 1, 1}},
      {"repeated distinct knot", {3, {4, 1, 3}, {0, 1, 1}}, {1, 1, 1, 1}},
      {"too few", {2, {3, 4}, {0, 1}}, {1, 1, 1, 1}},
      {"zero multiplicity", {3, {4, 0, 4}, {0, 0.5, 1}}, {1, 1, 1, 1}},
      {"unpaired", {2, {4, 4}, {0, 1, 2}}, {1, 1, 1, 1}},
      {"zero weight", {2, {4, 4}, {0, 1}}, {1, 0, 1, 1}},
      {"negative weight", {2, {4, 4}, {0, 1}}, {1, -2, 1, 1}},
  };
  // Each bad row breaks one rule and keeps the others. "too few" has 3 + 4 = 7 knots, while
  // "repeated distinct knot" still has 4 + 1 + 3 = 8 and "zero multiplicity" 4 + 0 + 4 = 8, so a
  // check of the sum alone would let those two through.
  for (const KnotCase& c : cases) {
    SCOPED_TRACE(c.name);
    CGAXORationalBSplineCurveWithKnots curve;
    curve.degree = 3;
    curve.controlPointCount = 4;
    curve.x = curve.y = curve.z = {0, 1, 2, 3};
    curve.knots = c.knots;
    curve.weights = c.weights;
    // The expected outcome hangs on the row's name, so a second valid row would need this test
    // extended.
    const bool sound = std::strcmp(c.name, "sound") == 0;
    EXPECT_EQ(ReadFailure(curve.GetTypeNumber(), Record(curve)), sound ? 0 : ToInt(MessageId::ArchiveNewerVersion));
  }
  CGAXORationalBSplineSurface surface;
  // The negative weight sits in the last place of the last row, so a check that stops after the
  // first row would miss it.
  surface.weights = {{1, 1}, {1, -1}};
  EXPECT_EQ(ReadFailure(surface.GetTypeNumber(), Record(surface)), ToInt(MessageId::ArchiveNewerVersion));
}

struct DependentCase {
  const char* name;
  // A maker and not an object, so one table can hold many classes and each entity lives just for
  // its own comparison.
  std::function<std::unique_ptr<CEntityBase>()> make;
  std::vector<CEntityKey> expected;
};

template <class T>
std::function<std::unique_ptr<CEntityBase>()> Filled(std::function<void(T&)> fill) {
  // The filler is captured by value because the returned function outlives the argument.
  return [fill] {
    auto entity = std::make_unique<T>();
    fill(*entity);
    // The conversion is spelled out so that the lambda returns a pointer to the base, which is
    // what the table's function type promises.
    return std::unique_ptr<CEntityBase>(std::move(entity));
  };
}

TEST_F(GAXOEntityTest, EachKindReportsTheKeysItsLayoutNames) {
  // The lists are compared in order. A null key is reported too, as the {0} rows show, and an
  // empty list means that the kind reports nothing even when its key fields are set. Rows that
  // fill a key missing from the expected list, such as swept curve 5 beside extrusion axis 6, pin
  // that a derived kind replaces the list of its base instead of adding to it.
  const DependentCase cases[] = {
      {"circle position", Filled<CGAXOCircle>([](auto& e) { e.position = 3; }), {3}},
      {"polyline zero position", Filled<CGAXOPolyline>([](auto&) {}), {0}},
      {"b-spline curve position", Filled<CGAXOBSplineCurveWithKnots>([](auto&) {}), {0}},
      {"plane position", Filled<CGAXOPlane>([](auto& e) { e.position = 4; }), {4}},
      {"swept curve", Filled<CGAXOSweptSurface>([](auto& e) { e.sweptCurve = 5; }), {5}},
      {"extrusion axis only", Filled<CGAXOSurfaceOfLinearExtrusion>([](auto& e) { e.sweptCurve = 5; e.extrusionAxis = 6; }), {6}},
      {"revolution axis only", Filled<CGAXOSurfaceOfRevolution>([](auto& e) { e.sweptCurve = 5; e.axisPosition = 7; }), {7}},
      {"trimmed basis", Filled<CGAXOTrimmedCurve>([](auto& e) { e.basisCurve = 8; }), {8}},
      {"segment parent", Filled<CGAXOCompositeCurveSegment>([](auto& e) { e.parentCurve = 9; }), {9}},
      {"offset curve basis", Filled<CGAXOOffsetCurve2D>([](auto& e) { e.basisCurve = 10; }), {10}},
      {"offset curve 3D basis", Filled<CGAXOOffsetCurve3D>([](auto& e) { e.basisCurve = 10; }), {10}},
      {"p-curve pair", Filled<CGAXOPCurve>([](auto& e) { e.basisSurface = 11; e.referenceToCurve = 12; }), {11, 12}},
      {"curve replica", Filled<CGAXOCurveReplica>([](auto& e) { e.parentCurve = 13; e.transformation = 14; }), {13, 14}},
      {"surface replica", Filled<CGAXOSurfaceReplica>([](auto& e) { e.parentSurface = 13; e.transformation = 14; }), {13, 14}},
      {"boundary segments, not surface", Filled<CGAXOOuterBoundaryCurve>([](auto& e) { e.segments = {15, 16}; e.surface = 99; }), {15, 16}},
      {"definitional items", Filled<CGAXODefinitionalRepresentationItem>([](auto& e) { e.items = {17}; }), {17}},
      {"set members", Filled<CGAXOGeometricCurveSet>([](auto& e) { e.elements = {18, 19}; }), {18, 19}},
      {"set replica", Filled<CGAXOGeometricSetReplica>([](auto& e) { e.elements = {1}; e.parentSet = 20; e.transformation = 21; }), {20, 21}},
      {"face basis then boundaries", Filled<CGAXOCurveBoundedSurface>([](auto& e) { e.basisSurface = 22; e.boundaries = {23, 24}; }), {22, 23, 24}},
      {"seam curve", Filled<CGAXOSeamCurve>([](auto& e) { e.curve3D = 25; e.surface = 26; e.associatedGeometry = {27}; }), {25, 26, 27}},
      {"offset surface", Filled<CGAXOOffsetSurface>([](auto& e) { e.basisSurface = 28; e.direction = 29; }), {28, 29}},
      {"composite surface grid", Filled<CGAXORectangularCompositeSurface>([](auto& e) { e.segments = {{30}, {31, 32}}; }), {30, 31, 32}},
      {"patch grid", Filled<CGAXOParametricSurface>([](auto& e) { e.patches = {{33, 34}}; }), {33, 34}},
      {"trimmed surface basis", Filled<CGAXORectangularTrimmedSurface>([](auto& e) { e.basisSurface = 35; }), {35}},
      {"surface patch parent", Filled<CGAXOSurfacePatch>([](auto& e) { e.parentSurface = 36; }), {36}},
      {"line", Filled<CGAXOLine>([](auto&) {}), {}},
      {"b-spline surface", Filled<CGAXOBSplineSurfaceWithKnots>([](auto&) {}), {}},
      {"topology", Filled<CGAXOAdvancedFace>([](auto& e) { e.bounds = {37}; e.faceGeometry = 38; }), {}},
      {"edge", Filled<CGAXOEdgeCurve>([](auto& e) { e.edgeStart = 39; e.element = 40; }), {}},
      {"trimming select", Filled<CGAXOTrimmingSelect>([](auto&) {}), {}},
  };
  // The entity made here lives until the end of the full expression, long enough for its keys to
  // be copied out.
  for (const DependentCase& c : cases) EXPECT_EQ(Dependents(*c.make()), c.expected) << c.name;
}

TEST_F(GAXOEntityTest, FaceStandsForItsBasisSurface) {
  CGAXOCurveBoundedSurface face;
  // Even without a basis the face returns something that can be dereferenced, and it holds the
  // null key.
  EXPECT_EQ(*face.GetSurfaceKey(), CEntityKey());
  face.basisSurface = 42;
  EXPECT_EQ(*face.GetSurfaceKey(), CEntityKey(42));
  CGAXOPlane plane;
  // A plane stands for itself and answers with its own key.
  EXPECT_EQ(plane.GetSurfaceKey(), plane.GetKey());
}

TEST_F(GAXOEntityTest, SelectionFollowsBlankAndSubordinateStatus) {
  struct Case {
    std::int32_t blank, subordinate;
    // Expected results for the two arguments of IsSelectable: neither set, the first, the second,
    // both.
    bool plain, hidden, dependent, both;
  };
  // A nonzero blank status passes only with the first argument set. Subordinate status 1 or 3
  // passes only with the second, while 2 does not hinder selection. In the row {1, 1} both hold
  // the circle back, so it takes both arguments.
  const Case cases[] = {
      {0, 0, true, true, true, true},     {2, 0, false, true, false, true}, {0, 2, true, true, true, true},
      {0, 3, false, false, true, true},   {1, 1, false, false, false, true},
  };
  for (const Case& c : cases) {
    CGAXOCircle circle;
    circle.blankStatus = c.blank;
    circle.subordinateStatus = c.subordinate;
    SCOPED_TRACE(testing::Message() << c.blank << "/" << c.subordinate);
    EXPECT_EQ(circle.IsSelectable(false, false), c.plain);
    EXPECT_EQ(circle.IsSelectable(true, false), c.hidden);
    EXPECT_EQ(circle.IsSelectable(false, true), c.dependent);
    EXPECT_EQ(circle.IsSelectable(true, true), c.both);
  }
}

TEST_F(GAXOEntityTest, PlacementFrameTakesTheAxisAsStored) {
  CGAXOAxisPlacement3D placement;
  placement.location = {1, 2, 3};
  placement.axis = {0, 0, 1};
  placement.referenceDirection = {1, 0, 1};
  CVector3d origin, x, y, z;
  // The reference direction loses its part along the axis: (1, 0, 1) less 1 times (0, 0, 1) is (1,
  // 0, 0), and y is then z cross x.
  placement.GetFrame(&origin, &x, &y, &z);
  EXPECT_EQ(origin, CVector3d(1, 2, 3));
  EXPECT_EQ(x, CVector3d(1, 0, 0));
  EXPECT_EQ(y, CVector3d(0, 1, 0));
  EXPECT_EQ(z, CVector3d(0, 0, 1));
  // An axis of length 2 takes four times its component off: x is no longer perpendicular to it.
  placement.axis = {0, 0, 2};
  // Outputs that are not wanted may be null, and the others are still filled.
  placement.GetFrame(nullptr, &x, nullptr, &z);
  // The product of (1, 0, 1) and (0, 0, 2) is 2, and 2 times the axis is (0, 0, 4). That leaves
  // (1, 0, -3), of length the root of 10.
  EXPECT_NEAR(x.x, 1 / std::sqrt(10.0), 1e-15);
  EXPECT_NEAR(x.z, -3 / std::sqrt(10.0), 1e-15);
  // The z direction is returned at unit length even though the stored axis is not.
  EXPECT_EQ(z, CVector3d(0, 0, 1));
  // A reference direction along the axis has no frame of its own.
  placement.referenceDirection = {0, 0, 5};
  placement.GetFrame(nullptr, &x, &y, nullptr);
  // The direction (0, 0, 5) has no part across the axis, so x and y fall back to the coordinate
  // directions.
  EXPECT_EQ(x, CVector3d(1, 0, 0));
  EXPECT_EQ(y, CVector3d(0, 1, 0));
}

TEST_F(GAXOEntityTest, SettersFillBaseFieldsTheToolkitGives) {
  CGAXOLine line;
  line.Set({1, 2, 3}, {4, 5, 6}, {1, 0, 0}, 3.0, 3);
  EXPECT_EQ(line.dimension, 3);
  CGAXOBoundaryCurve boundary;
  // Set before the call so that the null check below shows Set clearing it and not just leaving it
  // alone.
  boundary.surface = 5;
  boundary.Set(2, {7, 8}, 0);
  EXPECT_TRUE(boundary.closed);
  EXPECT_TRUE(boundary.surface.IsNull());
  EXPECT_EQ(boundary.segmentCount, 2);
  CGAXOVector vector;
  vector.orientation = {1, 0, 0};
  vector.magnitude = 5;
  EXPECT_EQ(ReadBack(vector)->orientation, CVector3d(1, 0, 0));
  EXPECT_EQ(ReadBack(CGAXODirection())->dimension, -1);
}

}  // namespace
