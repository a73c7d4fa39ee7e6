// Inspection vectors and results: the probing direction and accessibility, the signed deviation with its
// tolerance classes, and the archive records, old and refused versions included.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

// Checks how inspection vectors derive a probing direction and how results turn a measured point
// into a signed deviation, tolerance flags and a display point. Set computes the derived values of
// a result, and the record tests make sure they survive a write and a read. RoundTrip also
// requires that reading uses up the whole record, and ErrorOf gives the message number of a
// refused one. Older result layouts are written by hand, since Write is not asked for a version.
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

// A read that raises nothing gives 0, which cannot be mistaken for the expected 8012.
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

// Sets the two points only; all other fields keep their starting values.
std::unique_ptr<CInspectionVector> Vector(const CVector3f& outer, const CVector3f& surface) {
  auto v = std::make_unique<CInspectionVector>();
  v->outerPoint = outer;
  v->surfacePoint = surface;
  return v;
}

TEST(InspectionVector, AccessibleFromAboveOrTheSideOnly) {
  struct Case {
    const char* name;
    CVector3f outer, surface;
    bool accessible;
  };
  // Level probing, with both points at z = 5, still counts as accessible. Coincident points do
  // not, as they give no direction to probe along.
  const Case cases[] = {
      {"vertical", {0, 0, 10}, {0, 0, 5}, true},
      {"horizontal", {3, 0, 5}, {0, 0, 5}, true},
      {"slanted up", {1, 1, 6}, {0, 0, 5}, true},
      {"downwards", {0, 0, 4}, {0, 0, 5}, false},
      {"coincident", {1, 2, 3}, {1, 2, 3}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Vector(c.outer, c.surface)->IsProbeAccessible(), c.accessible) << c.name;
}

TEST(InspectionVector, PointsAlongTheUnitDirectionFromTheSurface) {
  const auto v = Vector({3, 0, 9}, {0, 0, 5});
  // The difference (3, 0, 4) has length 5, hence (0.6, 0, 0.8). Ten units along it from the
  // surface point (0, 0, 5) give (6, 0, 13).
  EXPECT_EQ(v->GetDirection(), CVector3f(0.6f, 0, 0.8f));
  EXPECT_EQ(v->GetPointAtDistance(10), CVector3f(6, 0, 13));
  // Coincident points give no direction: the point at any distance is the surface point.
  const auto still = Vector({1, 2, 3}, {1, 2, 3});
  EXPECT_EQ(still->GetDirection(), CVector3f(0, 0, 0));
  EXPECT_EQ(still->GetPointAtDistance(9), CVector3f(1, 2, 3));
}

// The closed form: P = E + c + o n, d = ±|M - P| with the sign of n · (M - P).
TEST(InspectionResult, DeviationIsSignedFromTheStartSideAndClassedByInclusiveBounds) {
  struct Case {
    const char* name;
    float measuredZ;
    CVector3f calibration;
    double offset;
    double deviation;
    bool oversize, inTolerance;
  };
  // A deviation of zero counts as over-size. In the last row the corrected end is 5 + 0.25 + 0.125
  // = 5.375, so a measured 5.5 leaves 0.125, which is within the bound of 0.15.
  const Case cases[] = {
      {"on the surface", 5.0f, {0, 0, 0}, 0.0, 0.0, true, true},
      {"material left", 5.1f, {0, 0, 0}, 0.0, 0.1, true, true},
      {"just under the over-size bound", 5.125f, {0, 0, 0}, 0.0, 0.125, true, true},
      {"beyond the over-size bound", 5.2f, {0, 0, 0}, 0.0, 0.2, true, false},
      {"just inside the under-size bound", 4.995f, {0, 0, 0}, 0.0, -0.005, false, true},
      {"inside the material", 4.98f, {0, 0, 0}, 0.0, -0.02, false, false},
      {"calibrated and offset", 5.5f, {0, 0, 0.25f}, 0.125, 0.125, true, true},
  };
  for (const Case& c : cases) {
    CInspectionResult r;
    // Start, end and measured point share x = 10 and y = 20 with the start above, so the normal is
    // +z and the deviation is a plain difference in z. The bounds are 0.15 and -0.01, and 1000 is
    // the display magnification.
    r.Set({10, 20, 14}, {10, 20, 5}, {10, 20, c.measuredZ}, u"C1", 1000, 0.15, -0.01, c.calibration, c.offset);
    // The expected value is worked out in float, as the stored points are, so that it can be
    // compared exactly. The rounded figure in the table needs a tolerance, because 5.1 has no
    // exact float.
    const float pz = 5.0f + c.calibration.z + static_cast<float>(c.offset);
    const float dz = c.measuredZ - pz;
    EXPECT_EQ(r.GetCorrectedEnd(), CVector3f(10, 20, pz)) << c.name;
    EXPECT_EQ(r.GetDeviation(), static_cast<double>(dz)) << c.name;
    EXPECT_NEAR(r.GetDeviation(), c.deviation, 1e-6) << c.name;
    EXPECT_EQ(r.IsOversize(), c.oversize) << c.name;
    EXPECT_EQ(r.IsInTolerance(), c.inTolerance) << c.name;
    // The start moves by the calibration but not by the offset: 14.25 in the last row.
    EXPECT_EQ(r.GetCorrectedStart(), CVector3f(10, 20, 14 + c.calibration.z)) << c.name;
    // The magnified deviation is laid off from the uncorrected end: for a deviation of 0.125 the
    // point is at 5 + 1000 * 0.125 = 130.
    EXPECT_EQ(r.GetDisplayPoint(), CVector3f(10, 20, static_cast<float>(5.0 + 1000 * r.GetDeviation()))) << c.name;
  }
}

TEST(InspectionResult, ExactBoundsAreInTolerance) {
  // Deviations that are exactly the bounds, so the comparison itself is tested.
  CInspectionResult r;
  // 0.5 and -0.25 are exact in binary, so the deviation equals the bound with no rounding to blur
  // the comparison.
  r.Set({0, 0, 8}, {0, 0, 0}, {0, 0, 0.5f}, {}, 1, 0.5, -0.25, {0, 0, 0}, 0);
  EXPECT_TRUE(r.IsInTolerance());
  r.Set({0, 0, 8}, {0, 0, 0}, {0, 0, -0.25f}, {}, 1, 0.5, -0.25, {0, 0, 0}, 0);
  EXPECT_TRUE(r.IsInTolerance());
  EXPECT_FALSE(r.IsOversize());
  // The same deviation of 0.5 against a slightly smaller bound, 0.4375, which is exact as well.
  r.Set({0, 0, 8}, {0, 0, 0}, {0, 0, 0.5f}, {}, 1, 0.4375, -0.25, {0, 0, 0}, 0);
  EXPECT_FALSE(r.IsInTolerance());
}

TEST(InspectionRecords, ReadBackWhatWasWritten) {
  auto owned = Vector({1, 2, 3}, {4, 5, 6});
  CInspectionVector& v = *owned;
  v.taskLabel = u"C1";
  v.excluded = true;
  v.marker1 = {7, 8, 9};
  v.marker2 = {-1, -2, -3};
  v.markerRadius = 0.75;
  v.hasCircle = true;
  v.circleCentre = {1, 1, 1};
  v.circleAxis = {0, 0.6, 0.8};
  v.circleRadius = 12.5;
  const auto w = RoundTrip(v);
  EXPECT_EQ(w->outerPoint, v.outerPoint);
  EXPECT_EQ(w->surfacePoint, v.surfacePoint);
  EXPECT_EQ(w->taskLabel, v.taskLabel);
  EXPECT_TRUE(w->excluded);
  EXPECT_EQ(w->marker1, v.marker1);
  EXPECT_EQ(w->marker2, v.marker2);
  EXPECT_EQ(w->markerRadius, 0.75);
  EXPECT_TRUE(w->hasCircle);
  EXPECT_EQ(w->circleCentre, v.circleCentre);
  EXPECT_EQ(w->circleAxis, v.circleAxis);
  EXPECT_EQ(w->circleRadius, 12.5);

  CInspectionResult r;
  // The sideways calibration puts the corrected end at (0.5, 0, 1.25), off the line through start
  // and end. The measured point lies below it, so the deviation is negative, about -0.90, and both
  // flags are false.
  r.Set({0, 0, 9}, {0, 0, 1}, {0, 0, 0.5f}, u"C2", 10, 0.15, -0.01, {0.5f, 0, 0}, 0.25);
  const auto s = RoundTrip(r);
  EXPECT_EQ(s->GetStartPoint(), r.GetStartPoint());
  EXPECT_EQ(s->GetEndPoint(), r.GetEndPoint());
  EXPECT_EQ(s->GetMeasuredPoint(), r.GetMeasuredPoint());
  EXPECT_EQ(s->GetLabel(), r.GetLabel());
  EXPECT_EQ(s->GetDeviationVector(), r.GetDeviationVector());
  EXPECT_EQ(s->GetDeviation(), r.GetDeviation());
  EXPECT_EQ(s->GetDisplayPoint(), r.GetDisplayPoint());
  EXPECT_EQ(s->IsOversize(), r.IsOversize());
  EXPECT_EQ(s->IsInTolerance(), r.IsInTolerance());
  EXPECT_EQ(s->GetCorrectedStart(), r.GetCorrectedStart());
  EXPECT_EQ(s->GetCorrectedEnd(), r.GetCorrectedEnd());
}

// The older result layouts: no corrected points (they read as start and end), and the first one two unused
// doubles before the flags.
TEST(InspectionRecords, OlderResultVersionsTakeStartAndEndAsCorrected) {
  for (const int version : {1, 2}) {
    MemoryEntityArchive archive;
    archive.WriteInt(version);
    CInspectionResult().CTessGeometryBase::Write(archive);
    // Nine different numbers, three each for the start, end and measured points, so that a swapped
    // or shifted field shows.
    for (float f : {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f}) archive.WriteFloat(f);
    archive.WriteString(u"C3");
    for (float f : {0.f, 0.f, 3.f}) archive.WriteFloat(f);
    archive.WriteDouble(-0.5);
    for (float f : {4.f, 5.f, 5.5f}) archive.WriteFloat(f);
    if (version == 1) archive.WriteDouble(11).WriteDouble(12);
    // The over-size flag comes first, then the tolerance flag; differing values reveal a swap.
    archive.WriteBool(false).WriteBool(true);
    MemoryEntityArchive reader = archive.Reader();
    CInspectionResult r;
    // Fills the object with other values beforehand. A corrected start that Read left alone would
    // still be (10, 10, 10), from 9 + 1, and not the (1, 2, 3) checked below.
    r.Set({9, 9, 9}, {8, 8, 8}, {7, 7, 7}, {}, 1, 1, -1, {1, 1, 1}, 1);
    r.Read(reader);
    EXPECT_TRUE(reader.AtEnd()) << version;
    EXPECT_EQ(r.GetCorrectedStart(), CVector3f(1, 2, 3)) << version;
    EXPECT_EQ(r.GetCorrectedEnd(), CVector3f(4, 5, 6)) << version;
    EXPECT_EQ(r.GetMeasuredPoint(), CVector3f(7, 8, 9)) << version;
    EXPECT_EQ(r.GetLabel(), CString(u"C3")) << version;
    EXPECT_EQ(r.GetDeviation(), -0.5) << version;
    EXPECT_EQ(r.GetDisplayPoint(), CVector3f(4, 5, 5.5f)) << version;
    EXPECT_FALSE(r.IsOversize()) << version;
    EXPECT_TRUE(r.IsInTolerance()) << version;
  }
}

TEST(InspectionRecords, UnknownVersionsAreRefused) {
  struct Case {
    const char* name;
    std::int32_t version;
    std::function<void(EntityArchive&)> read;
  };
  // Results are tried with 0 and 4 because versions 1 and 2 are older layouts that still have to
  // be read.
  const Case cases[] = {
      {"vector 0", 0, [](EntityArchive& a) { CInspectionVector().Read(a); }},
      {"vector 2", 2, [](EntityArchive& a) { CInspectionVector().Read(a); }},
      {"result 0", 0, [](EntityArchive& a) { CInspectionResult().Read(a); }},
      {"result 4", 4, [](EntityArchive& a) { CInspectionResult().Read(a); }},
  };
  for (const Case& c : cases) {
    MemoryEntityArchive archive;
    // The record is the version word alone; no fields follow it.
    archive.WriteInt(c.version);
    MemoryEntityArchive reader = archive.Reader();
    EXPECT_EQ(ErrorOf([&] { c.read(reader); }), 8012) << c.name;
  }
}

}  // namespace
