#include "SystemFunctionTestSupport.h"

namespace {

class PointCases : public SystemFunctionCases {};

TEST_P(PointCases, Compute) { Check(GetParam()); }

constexpr const char* kSetters =
    "point moved() { point p; p = MakePoint(1.0, 2.0, 3.0); SetXPosition(p, 7.0); SetZPosition(p, 9.0); return p; } ";

INSTANTIATE_TEST_SUITE_P(
    Points, PointCases,
    ::testing::Values(
        SystemFunctionCase{"real", "GetYPosition(MakePoint(1.0, 2.0, 3.0))", "2"},
        SystemFunctionCase{"point", "moved()", "(7 2 9)", "", kSetters},
        SystemFunctionCase{"real", "Distance(MakePoint(1.0, 2.0, 3.0), MakePoint(4.0, 6.0, 3.0))", "5"},
        SystemFunctionCase{"point", "Offset(MakePoint(1.0, 2.0, 3.0), 1.0)", "(2 3 4)"},
        SystemFunctionCase{"real", "DotProd(MakePoint(1.0, 2.0, 3.0), MakePoint(4.0, -5.0, 6.0))", "12"},
        SystemFunctionCase{"realList", "CrossProd(MakePoint(1.0, 0.0, 0.0), MakePoint(0.0, 1.0, 0.0))", "0,0,1"},
        SystemFunctionCase{"real", "GetMaxToolHolderDiameter([r: 10.0, 50.0, 20.0, 30.0])", "20"},
        SystemFunctionCase{"real", "GetMaxToolHolderDiameter([r: ])", "0"},
        SystemFunctionCase{"real", "GetMaxToolHolderDiameter([r: -4.0, 1.0])", "0"},
        SystemFunctionCase{"bool", "IsZProfilePassesPlan(5216)", "1"},
        SystemFunctionCase{"bool", "IsZProfilePassesPlan(5214)", "0"},
        // No steps looks at the end point alone; fewer than none looks at nothing.
        SystemFunctionCase{"real", "CalcSplineError(o(), o(), o(), o(), MakePoint(0.0, 0.0, 12.0), o(), 10.0, 0, false)", "2", "",
                           "point o() { return MakePoint(0.0, 0.0, 0.0); } "},
        SystemFunctionCase{"real", "CalcSplineError(o(), o(), o(), o(), MakePoint(0.0, 0.0, 12.0), o(), 10.0, -1, false)", "0", "",
                           "point o() { return MakePoint(0.0, 0.0, 0.0); } "}));

// An arc of radius 10 about the origin in the vertical plane y = 0, from (10, 0, 0) over the top to (0, 0, 10).
constexpr const char* kArc =
    "point k3; point k2; point k1; point s; point e; point c; "
    "void derive() { s = MakePoint(10.0, 0.0, 0.0); e = MakePoint(0.0, 0.0, 10.0); c = MakePoint(0.0, 0.0, 0.0); "
    "  DeriveVArcSpline(s, e, c, 10.0, true, k3, k2, k1); } ";

TEST_F(SystemFunctionTest, DerivedSplineStaysCloseOutsideTheArc) {
  ASSERT_TRUE(
      Compile(std::string(kArc).append("real f() { return CalcSplineError(k3, k2, k1, s, e, c, 10.0, 16, false); }")));
  ASSERT_TRUE(Program().CallFunction(u"derive", nullptr));
  CMacroList error(CMacroType::Real, false);
  ASSERT_TRUE(Program().CallFunction(u"f", &error));
  EXPECT_GE(error.GetReal(0), 0.0);
  EXPECT_LT(error.GetReal(0), 0.05);
  // The cubic runs from the end (t = 0) to the start (t = 1).
  CMacroList* k3 = Program().FindGlobal(u"k3");
  CMacroList* k2 = Program().FindGlobal(u"k2");
  CMacroList* k1 = Program().FindGlobal(u"k1");
  ASSERT_TRUE(k3 && k2 && k1);
  for (int axis = 0; axis < 3; ++axis) {
    const double atStart = k3->GetReal(axis) + k2->GetReal(axis) + k1->GetReal(axis) + (axis == 2 ? 10.0 : 0.0);
    EXPECT_NEAR(atStart, axis == 0 ? 10.0 : 0.0, 1e-9) << axis;
  }
}

TEST_F(SystemFunctionTest, DerivedSplineOverwritesItsOutParameters) {
  ASSERT_TRUE(Compile(std::string(kArc).append("void twice() { derive(); derive(); }")));
  ASSERT_TRUE(Program().CallFunction(u"twice", nullptr));
  for (const char16_t* name : {u"k3", u"k2", u"k1"}) EXPECT_EQ(Program().FindGlobal(name)->GetCount(), 3);
}

TEST_F(SystemFunctionTest, SplineErrorHandsEveryPointToThePostProcessorInOrder) {
  ASSERT_TRUE(Compile(std::string(kArc).append(
      "void ppGoto(point p) { LogFile(1, RealToString(GetXPosition(p), 3, false, \".\", true, false)); } "
      "real lin() { derive(); return CalcSplineError(k3, k2, k1, s, e, c, 10.0, 2, true); }")));
  CMacroList error(CMacroType::Real, false);
  ASSERT_TRUE(Program().CallFunction(u"lin", &error));
  const auto lines = log_.lines();
  ASSERT_EQ(lines.size(), 3u) << Log();
  EXPECT_EQ(lines.front(), "10");
  EXPECT_EQ(lines.back(), "0");
}

TEST_F(SystemFunctionTest, PointArgumentsNeedTheirCoordinates) {
  CMacroList none(CMacroType::Point, false), point(CMacroType::Point, false);
  point.AddPoint(1, 2, 3);
  ExpectCallRefused(u"GetXPosition", CMacroType::Real, {&none});
  ExpectCallRefused(u"Distance", CMacroType::Real, {&point, &none});
}

}  // namespace
