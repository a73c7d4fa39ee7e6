// Work-plane transformations: step composition, determinants, strict step tests, snapped directions and the
// records of transformations and work-plane entities.

#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Messages.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "TessTestSupport.h"

using namespace tess_testing;

namespace {

// Builds a transformation from a flat list in groups of five: the step's kind, then a, b, c and d.
// In the cases below kind 0 rotates about the axis (a, b, c) by d degrees, 1 translates, 2 scales
// by three factors and 3 mirrors in the plane with the normal (a, b, c).
CWorkPlaneTransform From(std::vector<double> values) {
  CWorkPlaneTransform t;
  t.SetFromValues(values);
  return t;
}

// Compares each coordinate with a tolerance, because the sine and cosine of a right angle in
// radians are not exact in floating point.
void ExpectNear(const CVector3d& a, const CVector3d& b) {
  EXPECT_NEAR(a.x, b.x, 1e-12);
  EXPECT_NEAR(a.y, b.y, 1e-12);
  EXPECT_NEAR(a.z, b.z, 1e-12);
}

struct MappingCase {
  const char* name;
  std::vector<double> steps;
  CVector3d point;
  CVector3d image;
  double determinant;
};

}  // namespace

class WorkPlaneMapping : public ::testing::TestWithParam<MappingCase> {};

// The determinant is checked twice: as the transformation computes it, and as the work plane
// returns it after SetTransformSteps with a repeat count of 1, which must also mark the plane
// valid.
TEST_P(WorkPlaneMapping, MapsPointsAndCachesTheDeterminant) {
  const MappingCase& c = GetParam();
  const CWorkPlaneTransform t = From(c.steps);
  ExpectNear(t.TransformPoint(c.point), c.image);
  EXPECT_NEAR(t.Determinant(), c.determinant, 1e-12);
  CTessWorkPlane plane;
  plane.SetTransformSteps(t, 1);
  EXPECT_TRUE(plane.valid);
  EXPECT_NEAR(plane.GetDeterminant(), c.determinant, 1e-12);
}

// Steps act in list order: translate_then_rotate takes the origin to (10, 20, 30) and then turns
// it by 90° to (-20, 10, 30), while the reverse order ends at (10, 20, 30). A mirror normal of
// length 4 reflects like a unit normal. Seven values make one full group, and the two left over
// are dropped.
INSTANTIATE_TEST_SUITE_P(
    Steps, WorkPlaneMapping,
    ::testing::Values(
        MappingCase{"rotation_about_z", {0, 0, 0, 1, 90}, {1, 0, 0}, {0, 1, 0}, 1},
        MappingCase{"rotation_about_x", {0, 1, 0, 0, 90}, {0, 1, 0}, {0, 0, 1}, 1},
        MappingCase{"half_turn", {0, 1, 0, 0, 180}, {0, 1, 2}, {0, -1, -2}, 1},
        MappingCase{"translate_then_rotate", {1, 10, 20, 30, 0, 0, 0, 0, 1, 90}, {0, 0, 0}, {-20, 10, 30}, 1},
        MappingCase{"rotate_then_translate", {0, 0, 0, 1, 90, 1, 10, 20, 30, 0}, {0, 0, 0}, {10, 20, 30}, 1},
        MappingCase{"uniform_scale", {2, 2, 2, 2, 0}, {1, 1, 1}, {2, 2, 2}, 8},
        MappingCase{"mirror_x", {3, 1, 0, 0, 0}, {5, 1, 2}, {-5, 1, 2}, -1},
        MappingCase{"mirror_unnormalised", {3, 0, 0, 4, 0}, {5, 1, 2}, {5, 1, -2}, -1},
        MappingCase{"zero_axis_rotation_is_identity", {0, 0, 0, 0, 90}, {1, 2, 3}, {1, 2, 3}, 1},
        MappingCase{"partial_group_ignored", {1, 1, 0, 0, 0, 1, 5}, {0, 0, 0}, {1, 0, 0}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WorkPlaneSteps, RepeatCountAppliesTheStepsAgain) {
  CTessWorkPlane plane;
  plane.SetTransformSteps(From({1, 1, 0, 0, 0}), 2);
  ExpectNear(plane.TransformPoint({0, 0, 0}), {2, 0, 0});
  EXPECT_EQ(plane.transform.steps.size(), 2u);
  // A repeat count of 0 applies no step and also discards the earlier ones: (3, 0, 0) stays where
  // it is instead of moving by the former shift of 2.
  plane.SetTransformSteps(From({1, 1, 0, 0, 0}), 0);
  ExpectNear(plane.TransformPoint({3, 0, 0}), {3, 0, 0});
  EXPECT_EQ(plane.TransformPointF({1, 2, 3}), (CVector3f{1, 2, 3}));
  // A transformation can append its own steps.
  CWorkPlaneTransform t = From({1, 1, 0, 0, 0});
  // Source and target are the same object, so the append must neither chase its own growing list
  // nor read storage that the growth has moved. One shift by 1 becomes exactly two.
  t.AppendSteps(t);
  ExpectNear(t.TransformPoint({0, 0, 0}), {2, 0, 0});
  // Vectors ignore translation, so the two shifts leave (1, 1, 1) as it is.
  ExpectNear(t.TransformVector({1, 1, 1}), {1, 1, 1});
}

TEST(WorkPlaneSteps, StrictTestsOnlyFlagWhatArcsCannotFollow) {
  struct Case {
    std::vector<double> steps;
    bool reflection, rotation, scaling;          // strict
    bool anyReflection, anyRotation, anyScaling;  // not strict
  };
  // A turn about (0, 0, 1), an equal scaling and a mirror with the normal (1, 0, 0) pass the
  // strict tests. The strict rotation test takes the axis as given, so (0, 0, 2) is flagged
  // although it points along z. Factors 2, 2, 3 and the tilted normal (0, 0.5, 1) are flagged too.
  const Case cases[] = {
      {{0, 0, 0, 1, 30}, false, false, false, false, true, false},
      {{0, 0, 0, 2, 30}, false, true, false, false, true, false},
      {{0, 1, 0, 0, 30}, false, true, false, false, true, false},
      {{2, 2, 2, 2, 0}, false, false, false, false, false, true},
      {{2, 2, 2, 3, 0}, false, false, true, false, false, true},
      {{3, 1, 0, 0, 0}, false, false, false, true, false, false},
      {{3, 0, 0.5, 1, 0}, true, false, false, true, false, false},
      {{1, 5, 5, 5, 0}, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const CWorkPlaneTransform t = From(c.steps);
    SCOPED_TRACE(c.steps[0]);
    EXPECT_EQ(t.HasReflection(true), c.reflection);
    EXPECT_EQ(t.HasRotation(true), c.rotation);
    EXPECT_EQ(t.HasScaling(true), c.scaling);
    EXPECT_EQ(t.HasReflection(false), c.anyReflection);
    EXPECT_EQ(t.HasRotation(false), c.anyRotation);
    EXPECT_EQ(t.HasScaling(false), c.anyScaling);
  }
}

TEST(WorkPlaneSteps, DirectionsSnapToAxesWithinTheAngle) {
  struct Case {
    std::vector<double> steps;
    CVector3d direction, expected;
  };
  const Case cases[] = {
      {{}, {0, 0.00001, 1}, {0, 0, 1}},
      {{}, {0, 0.00001, -1}, {0, 0, -1}},
      {{}, {1, 0.00005, 0}, {1, 0, 0}},
      {{}, {0.00002, -1, 0}, {0, -1, 0}},
      {{}, {0.001, 0, 0.999}, {0.001, 0, 0.999}},  // outside the snapping angle: unchanged
      {{0, 1, 0, 0, 90}, {0, 1, 0}, {0, 0, 1}},   // transformed first, then snapped
      {{2, 2, 2, 2, 0}, {0, 0, 0.5}, {0, 0, 1}},  // not normalised: (0, 0, 1) is the dot clamped to 1
  };
  for (const Case& c : cases) {
    const CVector3d r = From(c.steps).TransformDirectionSnapped(c.direction);
    // Exact equality is intended: a snapped direction has exact axis components, which also
    // removes the rounding left by the 90° turn. Deviations up to 0.00005 snap here, one of 0.001
    // does not.
    EXPECT_EQ(r, c.expected) << r.x << " " << r.y << " " << r.z;
  }
}

TEST(WorkPlaneSteps, DescriptionsComeFromTheStringTable) {
  EXPECT_EQ(CWorkPlaneTransform::DescribeStep({0, 0, 0, 1, 90}).str(), u"Rotate 90°, axis 0 0 1");
  EXPECT_EQ(CWorkPlaneTransform::DescribeStep({1, 1.5, 0, -2, 0}).str(), u"Translate 1.5 0 -2");
  EXPECT_EQ(CWorkPlaneTransform::DescribeStep({2, 2, 2.25, 2, 0}).str(), u"Scale by factors 2 2.25 2");
  EXPECT_EQ(CWorkPlaneTransform::DescribeStep({3, 1, 0, 0, 0}).str(), u"Mirror in plane 1 0 0");
  // A kind without a description, here 7, gives an empty text rather than an error.
  EXPECT_TRUE(CWorkPlaneTransform::DescribeStep({7, 1, 0, 0, 0}).IsEmpty());
}

TEST(WorkPlaneRecords, EntityRoundTripsAndOldScalingStepsBecomeUniform) {
  CTessWorkPlane plane;
  plane.SetTransformSteps(From({0, 0, 0, 1, 30, 3, 1, 0, 0, 0}), 1);
  CTessWorkPlane read;
  RoundTrip(plane, read);
  EXPECT_EQ(read.transform.matrix, plane.transform.matrix);
  EXPECT_EQ(read.transform.steps.size(), 2u);
  EXPECT_EQ(read.determinant, plane.determinant);
  EXPECT_TRUE(read.valid);

  ByteFixture old;
  old.Int(1);
  for (double m : {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}) old.Double(m);
  // One step follows the twelve matrix values: count 1, step version 1, kind 2, then a to d. This
  // version keeps its single factor in d, so reading must copy the 3 into a, b and c and clear d.
  old.Int(1).Int(1).Int(2).Double(0).Double(0).Double(0).Double(3);
  CWorkPlaneTransform t;
  MemoryEntityArchive in = old.Archive();
  t.Read(in);
  ASSERT_EQ(t.steps.size(), 1u);
  EXPECT_EQ(t.steps[0].a, 3.0);
  EXPECT_EQ(t.steps[0].b, 3.0);
  EXPECT_EQ(t.steps[0].c, 3.0);
  EXPECT_EQ(t.steps[0].d, 0.0);
}

TEST(WorkPlaneRecords, UnknownVersionsAndCountsAreRefused) {
  // Writes a transformation record with a zero matrix. A step follows only for a positive count,
  // so the record with count -1 ends right after the count.
  const auto transform = [](std::int32_t version, std::int32_t count, std::int32_t stepVersion) {
    ByteFixture f;
    f.Int(version);
    for (int i = 0; i < 12; ++i) f.Double(0);
    f.Int(count);
    if (count > 0) f.Int(stepVersion).Int(0).Double(0).Double(0).Double(0).Double(0);
    return f;
  };
  // The records fail for different reasons: a transformation version of 2, a negative count and a
  // step version of 3.
  for (const ByteFixture& bad : {transform(2, 0, 2), transform(1, -1, 2), transform(1, 1, 3)}) {
    CWorkPlaneTransform t;
    MemoryEntityArchive in = bad.Archive();
    EXPECT_THROW(t.Read(in), CEntityArchiveException);
  }
  CTessWorkPlane plane;
  ByteFixture wrong;
  wrong.Int(2);
  ExpectArchiveError(plane, wrong.Archive());
}
