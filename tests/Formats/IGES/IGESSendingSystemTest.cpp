// The tests that recognise sending systems with known faults: whole-string, prefix and containment rules.

#include <gtest/gtest.h>

#include "Formats/IGES/IGESSendingSystem.h"

namespace {

using Test = bool (*)(const IGESSendingSystem&);

// Checks the sending-system rules from one table: each row pairs a rule with the two strings a
// file gives about its sender and the answer expected. A single loop builds an IGESSendingSystem
// from the two strings and calls the rule through its function pointer, so a new case needs only a
// new row. Many rows come in contrasting pairs, where one string goes to two rules or a near miss
// sits beside a match.
struct SystemCase {
  const char* name;
  Test test;
  // The exact text matters: "acis 7" passes the composite rule while "Acis 7" does not, and one
  // leading blank makes "SolidWorks 2007" fail.
  const char16_t* systemId;
  // Empty where the system alone decides. For paired rules both strings count: "Solids98" passes
  // with "IGES 5.1" and fails with "IGES 5.2".
  const char16_t* version;
  bool expected;
};

TEST(IGESSendingSystem, EachTestRecognisesItsSystems) {
  const SystemCase cases[] = {
      {"SolidWorks with a year: arc", ArcZeroStartTest, u"SolidWorks 2007", u"", true},
      {"SolidWorks with a year: composite", CompositeOrientationTest, u"SolidWorks 2007", u"", true},
      {"leading blank: arc", ArcZeroStartTest, u" SolidWorks 2007", u"", false},
      {"leading blank: composite", CompositeOrientationTest, u" SolidWorks 2007", u"", false},
      {"Parasolid without a parenthesis: arc", ArcZeroStartTest, u"Parasolid 12", u"", true},
      {"Parasolid without a parenthesis: composite", CompositeOrientationTest, u"Parasolid 12", u"", false},
      {"empty fields pass no test", CompositeOrientationTest, u"", u"", false},
      {"lower-case acis", CompositeOrientationTest, u"acis 7", u"", true},
      {"Acis", CompositeOrientationTest, u"Acis 7", u"", false},
      {"PS-Exchange by Delcam", CompositeOrientationTest, u"PS-Exchange 4 by Delcam plc", u"", true},
      {"PS-Exchange alone", CompositeOrientationTest, u"PS-Exchange 4", u"", false},
      {"I-DEAS as the preprocessor", CompositeOrientationTest, u"other", u"I-DEAS 9", true},
      {"short date pair", ShortDateTest, u"Solids98", u"IGES 5.1", true},
      {"short date needs both halves", ShortDateTest, u"Solids98", u"IGES 5.2", false},
      {"reorder", CompositeReorderTest, u"STRIM100 CFAO 3D Version 6.3.0", u"Interface IGES Version 6.3.0", true},
      {"reorder implies orientation", CompositeOrientationTest, u"STRIM100 CFAO 3D Version 6.3.0", u"", true},
      {"polynomial flag", PolynomialFlagTest, u"Unigraphics Version 15.0", u"UG/IGES Version 15.0", true},
      {"spline terminal contains CADETT", SplineTerminalPointTest, u"my CADETT system", u"", true},
      {"spline terminal pair", SplineTerminalPointTest, u"ZEL.CAM", u"VERSION 10.3-18", true},
      {"copious extra values", CopiousExtraValuesTest, u"LICOM-APS 1.0", u"IGESOUT 2.0", true},
      {"surface extra limits", SurfaceExtraLimitsTest, u"SATIS", u"IGES REV 5.0", true},
      {"trimmed extra field", TrimmedSurfaceExtraFieldTest, u"SABRE 5000 version 12.9", u"IGES 12.9", true},
      {"shell pointer", ShellPointerFixTest, u"Pro/ENGINEER by Parametric Technology Corporation", u"", true},
      {"shell pointer exact only", ShellPointerFixTest, u"Pro/ENGINEER", u"", false},
  };
  for (const SystemCase& c : cases) {
    // All rows share one expectation, so only this trace tells which row failed.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.test(IGESSendingSystem{c.systemId, c.version}), c.expected);
  }
}

}  // namespace
