// The datum point, drilling data and hole entities: their accessors and their archive records, old and
// refused versions included.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Runtime/KernelSettings.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/Holes/HoleData.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

// Checks the geometry that hole entities derive from their inputs and the records they write and
// read. RoundTrip writes an entity, reads it into a freshly built one and requires the reader to
// be at its end, so a field written but not read fails even without a check of its own. ErrorOf
// turns a refused read into its message number for the tests of bad records. Old layouts and
// corrupt ones are put together by hand, word by word, in the order Read expects.
template <class T>
std::unique_ptr<T> RoundTrip(const T& entity) {
  MemoryEntityArchive archive;
  entity.Write(archive);
  MemoryEntityArchive reader = archive.Reader();
  auto copy = std::make_unique<T>();
  copy->Read(reader);
  EXPECT_TRUE(reader.AtEnd());
  return copy;
}

// Returns 0 when the read succeeds, so an accepted record differs from the expected error number.
// An exception of an unrelated type, such as a failed allocation, is not caught here and fails the
// test.
int ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  } catch (const CExceptionSourceLocation& e) {
    return e.MessageId();
  }
  return 0;
}

// Hole sizes start at -1 but drilling data at 0, which is also what a version 1 drilling record
// leaves in the fields it lacks.
TEST(HoleEntities, NewObjectsHoldTheirStartValues) {
  const CHoleData hole;
  EXPECT_EQ(hole.GetDiameter(), -1.0);
  EXPECT_EQ(hole.GetDepth(), -1.0);
  EXPECT_FALSE(hole.IsThrough());
  const CConicalHoleData cone;
  EXPECT_EQ(cone.GetBottomDiameter(), -1.0);
  const CDrillingData datum;
  EXPECT_EQ(datum.GetDepth(), 0.0);
  EXPECT_EQ(datum.GetBottomDiameter(), 0.0);
  EXPECT_EQ(CDatumPoint().scale, 1.0);
  EXPECT_EQ(CCompositeHoleData().GetSectionCount(), 0);
}

TEST(HoleEntities, SetNormalisesTheAxisAndTheBottomLiesAlongIt) {
  CHoleData hole;
  // The two numbers are diameter 6 and depth 4. The axis is cut to length 1 before use, so the
  // bottom is at z = 3 - 4 = -1; with the raw length of 5 it would be at -17.
  hole.Set({1, 2, 3}, {0, 0, 5}, 6, 4, true);
  EXPECT_EQ(hole.GetAxis(), CVector3d(0, 0, 1));
  EXPECT_EQ(hole.GetBottomCentre(), CVector3d(1, 2, -1));
  // A zero axis is kept as given.
  hole.Set({1, 2, 3}, {0, 0, 0}, 6, 4, false);
  EXPECT_EQ(hole.GetAxis(), CVector3d(0, 0, 0));
  CConicalHoleData cone;
  cone.Set({0, 0, 0}, {3, 0, 4}, 8, 2, 10, false);
  // The axis (3, 0, 4) has length 5, giving 3/5 and 4/5. The tiny tolerance allows for rounding in
  // the division.
  EXPECT_NEAR(cone.GetAxis().x, 0.6, 1e-15);
  EXPECT_NEAR(cone.GetAxis().z, 0.8, 1e-15);
  // The display asks virtually: a cone answers its own bottom diameter, a cylinder its diameter.
  const CHoleData& asHole = cone;
  EXPECT_EQ(asHole.GetBottomDiameter(), 2.0);
}

TEST(HoleEntities, DrillingBottomIsPositionLessDepthAlongDirection) {
  CDrillingData datum;
  datum.Set({10, 20, 0}, {0, 0, 1}, 5.0, 6.0, 3.0);
  EXPECT_EQ(datum.GetBottom(), CVector3f(10, 20, -5));
  // The direction is stored as given.
  datum.Set({0, 0, 0}, {0, 0, 2}, 5.0, 6.0, 3.0);
  // The length of the direction counts here, unlike in the hole classes: 0 - 2 * 5 = -10.
  EXPECT_EQ(datum.GetBottom(), CVector3f(0, 0, -10));
}

TEST(HoleEntities, CompositeSectionsGiveEndsAndTotalLength) {
  CCompositeHoleData hole;
  EXPECT_EQ(hole.GetFirstPoint(), CVector3d());
  EXPECT_EQ(hole.GetLastPoint(), CVector3d());
  EXPECT_EQ(hole.GetTotalLength(), 0.0);
  hole.AddSection({0, 0, 20}, {0, 0, 15}, 12, 12);
  hole.AddSection({0, 0, 15}, {0, 0, 0}, 6, 6);
  EXPECT_EQ(hole.GetSectionCount(), 2);
  // Each section adds two points, its top and its bottom, so index 3 is the bottom of the second
  // section.
  EXPECT_EQ(hole.GetPoint(3), CVector3d(0, 0, 0));
  // Diameters are indexed like the points, not by section: index 2 is the top of the second
  // section.
  EXPECT_EQ(hole.GetSectionDiameter(2), 6.0);
  EXPECT_EQ(hole.GetLastPoint(), CVector3d(0, 0, 0));
  // The section lengths add up: 5 from z = 20 to 15, then 15 down to 0.
  EXPECT_EQ(hole.GetTotalLength(), 20.0);
}

TEST(HoleEntities, DatumAxisEndsLieTheAxisLengthTimesScaleOut) {
  CDatumPoint point;
  point.Set({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  EXPECT_EQ(point.GetXAxisEnd(), CVector3f(21, 2, 3));
  point.scale = 2.5;
  // The scale stretches the length of 20 to 50, which is added to the origin's y: 2 + 50 = 52.
  EXPECT_EQ(point.GetYAxisEnd(), CVector3f(1, 52, 3));
  EXPECT_EQ(point.GetZAxisEnd(), CVector3f(1, 2, 53));
  EXPECT_EQ(DatumAxisLength(), 20.0);
}

TEST(HoleEntities, RecordsReadBackWhatWasWritten) {
  CDatumPoint point;
  point.Set({1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  point.scale = 0.5;
  const auto p = RoundTrip(point);
  EXPECT_EQ(p->origin, point.origin);
  EXPECT_EQ(p->zAxis, point.zAxis);
  EXPECT_EQ(p->scale, 0.5);

  CDrillingData datum;
  // Depth, diameter and bottom diameter all differ, so a bottom diameter read from a neighbouring
  // field would show.
  datum.Set({1, 2, 3}, {0, 0, 1}, 5, 6, 7);
  const auto d = RoundTrip(datum);
  EXPECT_EQ(d->GetPosition(), datum.GetPosition());
  EXPECT_EQ(d->GetDirection(), datum.GetDirection());
  EXPECT_EQ(d->GetBottomDiameter(), 7.0);

  CConicalHoleData cone;
  cone.Set({1, 2, 3}, {0, 0, 1}, 8, 2, 10, true);
  const auto c = RoundTrip(cone);
  EXPECT_EQ(c->GetTopCentre(), cone.GetTopCentre());
  EXPECT_EQ(c->GetBottomDiameter(), 2.0);
  EXPECT_TRUE(c->IsThrough());

  CCompositeHoleData composite;
  composite.AddSection({0, 0, 20}, {0, 0, 15}, 12, 12);
  composite.AddSection({0, 0, 15}, {0, 0, 0}, 6, 6);
  composite.SetThrough(true);
  const auto k = RoundTrip(composite);
  EXPECT_EQ(k->GetSectionCount(), 2);
  EXPECT_EQ(k->GetLastPoint(), CVector3d(0, 0, 0));
  EXPECT_EQ(k->GetSectionDiameter(0), 12.0);
  EXPECT_TRUE(k->IsThrough());
}

// A cone's record starts with its own version and then holds a plain hole's record, with that
// record's version. A change to the plain hole's layout therefore changes cone records as well.
TEST(HoleEntities, ConicalRecordHoldsTwoVersionWords) {
  CConicalHoleData cone;
  MemoryEntityArchive archive;
  cone.Write(archive);
  MemoryEntityArchive reader = archive.Reader();
  EXPECT_EQ(reader.ReadInt(), 1);  // its own
  EXPECT_EQ(reader.ReadInt(), 1);  // the embedded plain hole's
}

TEST(HoleEntities, VersionOneDrillingDataReadsThePositionOnly) {
  CDrillingData written;
  written.Set({4, 5, 6}, {0, 0, 1}, 5, 6, 7);
  MemoryEntityArchive archive;
  archive.WriteInt(1);
  // The qualified call writes only the base part, which sits between the version and the position
  // in this layout.
  written.CTessGeometryBase::Write(archive);
  archive.WriteFloat(4).WriteFloat(5).WriteFloat(6);
  MemoryEntityArchive reader = archive.Reader();
  CDrillingData datum;
  // Every field gets a non-zero value first, so the zeros checked below prove that Read resets
  // what the old record does not hold.
  datum.Set({0, 0, 0}, {1, 1, 1}, 1, 1, 1);
  datum.Read(reader);
  EXPECT_EQ(datum.GetPosition(), CVector3f(4, 5, 6));
  EXPECT_EQ(datum.GetDirection(), CVector3f(0, 0, 0));
  EXPECT_EQ(datum.GetDepth(), 0.0);
  EXPECT_EQ(datum.GetDiameter(), 0.0);
  EXPECT_EQ(datum.GetBottomDiameter(), 0.0);
}

TEST(HoleEntities, UnknownVersionsAndImpossibleCountsAreRefused) {
  struct Case {
    const char* name;
    std::function<void(EntityArchive&)> write;
    std::function<void(EntityArchive&)> read;
  };
  // Builds a writer that stores the version word and nothing after it.
  const auto version = [](std::int32_t v) { return [v](EntityArchive& a) { a.WriteInt(v); }; };
  const Case cases[] = {
      {"datum point 2", version(2), [](EntityArchive& a) { CDatumPoint().Read(a); }},
      {"drilling data 3", version(3), [](EntityArchive& a) { CDrillingData().Read(a); }},
      {"hole 2", version(2), [](EntityArchive& a) { CHoleData().Read(a); }},
      {"conical 2", version(2), [](EntityArchive& a) { CConicalHoleData().Read(a); }},
      {"composite 0", version(0), [](EntityArchive& a) { CCompositeHoleData().Read(a); }},
      {"composite with a huge count",
       [](EntityArchive& a) {
         a.WriteInt(1);
         CCompositeHoleData().CTessGeometryBase::Write(a);
         // The count promises 2147483647 entries and no data follows. The refusal has to be the
         // archive error; an allocation failure would escape ErrorOf.
         a.WriteInt(0x7fffffff);
       },
       [](EntityArchive& a) { CCompositeHoleData().Read(a); }},
      {"composite with a negative count",
       [](EntityArchive& a) {
         a.WriteInt(1);
         CCompositeHoleData().CTessGeometryBase::Write(a);
         // A negative count must be refused as such and not be taken for an empty hole.
         a.WriteInt(-1);
       },
       [](EntityArchive& a) { CCompositeHoleData().Read(a); }},
  };
  for (const Case& c : cases) {
    MemoryEntityArchive archive;
    c.write(archive);
    MemoryEntityArchive reader = archive.Reader();
    EXPECT_EQ(ErrorOf([&] { c.read(reader); }), 8012) << c.name;
  }
}

}  // namespace
