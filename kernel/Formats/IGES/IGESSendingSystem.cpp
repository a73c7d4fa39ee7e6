/*
 * Recognises the system that wrote an IGES file by comparing its two global strings with literals
 * held here. The tests are independent of each other, keep no state and return true when the
 * system is one of those they list. Some need an exact pair of system and version, others a prefix
 * or a substring of the system name, and comparison is case-sensitive throughout. The last
 * function hands one of the tests to the evaluators as a callback, so it has to run before they
 * can ask it.
 */
#include "Formats/IGES/IGESSendingSystem.h"

#include <initializer_list>
#include <string_view>

#include "Evaluator/PolynomialFlagTest.h"

namespace {

struct Pair {
  std::u16string_view systemId;
  std::u16string_view version;
};

std::u16string_view View(const CString& text) { return text; }

// Both strings of one pair must match in full. "ZEL.CAM" with "VERSION 8.60" satisfies
// CopiousExtraValuesTest, while the same system with "VERSION 10.3-18" satisfies only
// SplineTerminalPointTest.
bool EqualsPair(const IGESSendingSystem& system, std::initializer_list<Pair> pairs) {
  for (const Pair& pair : pairs)
    if (View(system.systemId) == pair.systemId && View(system.preprocessorVersion) == pair.version) return true;
  return false;
}

// substr stops at the end of the text, so a text shorter than the prefix compares unequal and
// nothing is read past it.
bool BeginsWith(std::u16string_view text, std::u16string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool Contains(std::u16string_view text, std::u16string_view part) { return text.find(part) != std::u16string_view::npos; }

}  // namespace

bool ShortDateTest(const IGESSendingSystem& system) {
  return EqualsPair(system, {{u"FastSURF98", u"IGES 5.1"}, {u"Solids98", u"IGES 5.1"}, {u"VARIMETRIX", u"1.0"}});
}

bool CompositeReorderTest(const IGESSendingSystem& system) {
  return EqualsPair(system, {{u"STRIM100 CFAO 3D Version 6.3.0", u"Interface IGES Version 6.3.0"},
                             {u"COMPUTERVISION CADDS5 REV 5.3 GRAPHIC SYSTEM",
                              u"CV Translators IGES/VDA Revision 2.1, STEP Revision 1.2"}});
}

bool CompositeOrientationTest(const IGESSendingSystem& system) {
  const std::u16string_view id = View(system.systemId);
  if (id == u"ITI ACIS/IGES TRANSLATOR" || id == u"Pro/ENGINEER by Parametric Technology Corporation") return true;
  // A trailing space or bracket in a prefix is part of the match: "Parasolid(" is narrower here
  // than the "Parasolid" of ArcZeroStartTest. ACIS stands twice because case counts.
  for (std::u16string_view prefix :
       {u"ACIS", u"acis", u"AutoCAD", u"AutoDesk Inventor ", u"COMPUTERVISION CADDS5 REV ",
        u"COMPUTERVISION CADDStation REV ", u"CAMAX Manufacturing Technologies; SmartCAM; CAM Connection Version ",
        u"IBM CATIA IGES - CATIA ", u"EUCLID STYLER ", u"I-DEAS ", u"Parasolid(", u"SolidWorks ", u"STRIM100 ",
        u"Unigraphics ", u"Ashlar Vellum "})
    if (BeginsWith(id, prefix)) return true;
  if (BeginsWith(id, u"PS-Exchange ") && Contains(id, u" by Delcam plc")) return true;
  // A file whose system name matched nothing above can still qualify through its preprocessor
  // version.
  return BeginsWith(View(system.preprocessorVersion), u"I-DEAS ");
}

bool PolynomialFlagTest(const IGESSendingSystem& system) {
  return EqualsPair(system, {{u"Unigraphics Version 10.2", u"UG/IGES Version 10.3.3"},
                             {u"Unigraphics Version 15.0", u"UG/IGES Version 15.0"},
                             {u"Unigraphics Version 16.0", u"UG/IGES Version 16.0"},
                             {u"COMPUTERVISION CADDS5 REV 5.0 GRAPHIC SYSTEM",
                              u"CV Translator Products, Revision 1.1.3 PATCH"}});
}

bool ArcZeroStartTest(const IGESSendingSystem& system) {
  const std::u16string_view id = View(system.systemId);
  return BeginsWith(id, u"SolidWorks ") || BeginsWith(id, u"Parasolid");
}

bool SplineTerminalPointTest(const IGESSendingSystem& system) {
  if (EqualsPair(system, {{u"prt/Cimatron V10.02", u"Cimatron IGES (V5.3) Convertor V5.0.6.39"},
                          {u"prt/Cimatron V11.00", u"Cimatron IGES (V5.3) Convertor V5.0.6.20"},
                          {u"ZEL.CAM", u"VERSION 10.3-18"}}))
    return true;
  const std::u16string_view id = View(system.systemId);
  // Case separates this prefix from the "FastSURF98" of ShortDateTest, which does not match it.
  return Contains(id, u"CADETT") || BeginsWith(id, u"FASTSURF") || Contains(id, u"TOGO-CAD") ||
         BeginsWith(id, u"Unigraphics II ");
}

bool CopiousExtraValuesTest(const IGESSendingSystem& system) {
  return EqualsPair(system, {{u"ZEL.CAM", u"VERSION 8.60"}, {u"LICOM-APS 1.0", u"IGESOUT 2.0"}});
}

bool SurfaceExtraLimitsTest(const IGESSendingSystem& system) { return EqualsPair(system, {{u"SATIS", u"IGES REV 5.0"}}); }

bool TrimmedSurfaceExtraFieldTest(const IGESSendingSystem& system) {
  return EqualsPair(system, {{u"SABRE 5000 version 12.9", u"IGES 12.9"}});
}

bool ShellPointerFixTest(const IGESSendingSystem& system) {
  return View(system.systemId) == u"Pro/ENGINEER by Parametric Technology Corporation";
}

void InstallIGESPolynomialFlagTest() {
  // The lambda captures nothing, so no object has to outlive the installation. The braces fill
  // IGESSendingSystem in declaration order, so swapping its two fields would swap the strings
  // without a compile error.
  SetPolynomialFlagUnreliableTest([](const CString& sendingSystem, const CString& version) {
    return PolynomialFlagTest(IGESSendingSystem{sendingSystem, version});
  });
}
