// Declaring plan parameters, inputs and outputs, and the plan-type texts the base parameters start from.

#include <gtest/gtest.h>

#include "Macro/MacroSingleExpression.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanKind.h"
#include "PlanFramework/PlanTypeTable.h"
#include "tests/Plans/PlanTestSupport.h"
#include "Runtime/Ids.h"

namespace {

using plan_test::CBarePlan;

// A plan built with a type number already holds four parameters before anything is declared on it.
// The list is compared in order, so a base parameter added, dropped or renumbered shows up here.
TEST(PlanDeclaration, BaseParametersInIdOrderWithTheirTexts) {
  CBarePlan plan(5124);
  std::vector<ParameterId> ids;
  for (const auto& [id, parameter] : plan.Parameters()) ids.push_back(id);
  EXPECT_EQ(ids, (std::vector<ParameterId>{ParameterId::Strategy, ParameterId::DefaultEntityLabel,
                                           ParameterId::PlanInstance, ParameterId::Caption}));
  // Defaults are macro source, not plain values: a string default carries its own quotes, while
  // Caption holds a call to Strategy() and so follows whatever that parameter yields.
  EXPECT_EQ(plan.FindParameter(ParameterId::Strategy).defaultExpression, CString(u"\"Raster Passes\""));
  EXPECT_EQ(plan.FindParameter(ParameterId::PlanInstance).defaultExpression, CString(u"0"));
  EXPECT_EQ(plan.FindParameter(ParameterId::Caption).defaultExpression, CString(u"Strategy()"));
  EXPECT_EQ(plan.FindParameter(ParameterId::DefaultEntityLabel).option, 1);
  // The first 53 characters end just after the opening bracket literal, so the rest of the label
  // text is not pinned by this test.
  EXPECT_EQ(plan.FindParameter(ParameterId::DefaultEntityLabel).defaultExpression.Left(53),
            CString(u"Strategy() + \" \" + IntToString(PlanInstance()) + \" [\""));
}

// A repeated declaration returns true although it changes nothing, so the result does not tell
// whether the parameter was added. Strategy is already there from the constructor; the corner
// radius keeps 3.5 and Length against the later 9 and None.
TEST(PlanDeclaration, FirstDeclarationOfAnIdStays) {
  CBarePlan plan;
  EXPECT_TRUE(plan.AddStringParameter(ParameterId::Strategy, u"Other"));
  EXPECT_TRUE(plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 3.5));
  EXPECT_TRUE(plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::None, 9));
  EXPECT_EQ(plan.FindParameter(ParameterId::Strategy).defaultExpression, CString(u"\"Stock Model\""));
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolCornerRadius).defaultExpression, CString(u"3.5"));
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolCornerRadius).quantityKind, QuantityKind::Length);
}

TEST(PlanDeclaration, DefaultTextFormats) {
  struct Case {
    double value;
    const char16_t* text;
  };
  // Whole numbers lose their decimal point (3.0 gives 3), and small ones stay in fixed notation:
  // 0.00002, not 2e-05.
  for (const Case& c : {Case{0.5, u"0.5"}, Case{3.0, u"3"}, Case{-0.25, u"-0.25"}, Case{20.0, u"20"},
                        Case{0.00002, u"0.00002"}, Case{0.0, u"0"}}) {
    // Each value needs a new plan, since a second declaration of the same id would leave the first
    // value's text in place.
    CBarePlan plan;
    plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, c.value);
    EXPECT_EQ(plan.FindParameter(ParameterId::ToolCornerRadius).defaultExpression, CString(c.text)) << c.value;
  }
  CBarePlan plan;
  plan.AddBoolParameter(ParameterId::PosContactOnly, true);
  plan.AddIntParameter(ParameterId::ToolLibraryToolTipID, -1);
  plan.AddStringParameter(ParameterId::ToolLibraryCatalogue, u"abc");
  plan.AddStringParameter(ParameterId::PreferredRotationModel, u"a\"b\\c");
  EXPECT_EQ(plan.FindParameter(ParameterId::PosContactOnly).defaultExpression, CString(u"true"));
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolLibraryToolTipID).defaultExpression, CString(u"-1"));
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolLibraryCatalogue).defaultExpression, CString(u"\"abc\""));
  // Escaped, so the quote and the backslash stay inside the literal.
  EXPECT_EQ(plan.FindParameter(ParameterId::PreferredRotationModel).defaultExpression, CString(u"\"a\\\"b\\\\c\""));
}

// Every %1 becomes a call of the parameter being declared and %% becomes one percent sign, so "%1
// > 5%%" on ToolShaftRadius ends as "ToolShaftRadius() > 5%". A format without a placeholder
// passes through unchanged.
TEST(PlanDeclaration, ValidationFormatsSubstituteTheParameterCall) {
  CBarePlan plan;
  plan.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 1, u"DDV_MinDistance(%1, 0) && %1 < 100");
  plan.AddRealParameter(ParameterId::ToolCutterDiameter, QuantityKind::Length, 1, u"true");
  plan.AddRealParameter(ParameterId::ToolShaftRadius, QuantityKind::Length, 1, u"%1 > 5%%");
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolCornerRadius).validationExpression,
            CString(u"DDV_MinDistance(ToolCornerRadius(), 0) && ToolCornerRadius() < 100"));
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolCutterDiameter).validationExpression, CString(u"true"));
  EXPECT_EQ(plan.FindParameter(ParameterId::ToolShaftRadius).validationExpression, CString(u"ToolShaftRadius() > 5%"));
}

TEST(PlanDeclaration, InputsAndOutputs) {
  CBarePlan plan;
  plan.AddInput(ParameterId::ConstraintBoundaries, 0, 11);
  plan.AddInput(ParameterId::Surfaces, 1, 12);
  plan.AddExistingOutput(ParameterId::MachiningPasses, 21);
  // An input's default expression is its parameter name with "ek" in front.
  EXPECT_EQ(plan.FindParameter(ParameterId::ConstraintBoundaries).defaultExpression,
            CString(u"ekConstraintBoundaries"));
  EXPECT_EQ(plan.GetInputKey(ParameterId::Surfaces), CEntityKey(12));
  // Only positions 0 and 1 are declared; a position past them gives the empty key instead of
  // failing.
  EXPECT_EQ(plan.GetInputKeyAt(2), CEntityKey());
  EXPECT_EQ(plan.GetOutputKeyAt(0), CEntityKey(21));
  // Setting a key does not declare an input: an id the plan lacks is refused.
  EXPECT_FALSE(plan.SetInputKey(ParameterId::MachiningPassesIn, 5));
  EXPECT_TRUE(plan.SetOutputKey(ParameterId::MachiningPasses, 22));
  // The list already holds 12 before the inputs 11 and 12 are collected, which shows that 12 is
  // not doubled and that 11 is placed ahead of it.
  EntityList sorted(true);
  sorted.Add(12);
  plan.CollectInputs(sorted);
  EXPECT_EQ(sorted.Elements(), (std::vector<CEntityKey>{11, 12}));
  // Toolpath was never declared as an output, so removing it leaves the one existing output alone.
  plan.RemoveOutput(ParameterId::Toolpath);
  EXPECT_EQ(plan.Outputs().size(), 1u);
  plan.RemoveOutput(ParameterId::MachiningPasses);
  EXPECT_TRUE(plan.Outputs().empty());
  // Removing an output takes its parameter away too.
  EXPECT_FALSE(plan.HasParameter(ParameterId::MachiningPasses));
  std::int32_t id = 0;
  EXPECT_TRUE(plan.FindParameterByName(u"Surfaces", id));
  EXPECT_EQ(id, 6831);
  // The lookup by name is case-sensitive.
  EXPECT_FALSE(plan.FindParameterByName(u"surfaces", id));
}

// Plain parameters are overwritten (PlanInstance) or added when the target lacks them
// (ToolCornerRadius), but an input both plans declare keeps the target's own expression, here
// ekOther.
TEST(PlanDeclaration, CopyParametersSkipsLinks) {
  CBarePlan from;
  from.AddInput(ParameterId::ConstraintBoundaries, 0);
  from.SetDefaultExpression(ParameterId::PlanInstance, u"4");
  from.AddRealParameter(ParameterId::ToolCornerRadius, QuantityKind::Length, 2);
  CBarePlan to;
  to.AddInput(ParameterId::ConstraintBoundaries, 0);
  to.SetDefaultExpression(ParameterId::ConstraintBoundaries, u"ekOther");
  to.CopyParametersFrom(from);
  EXPECT_EQ(to.FindParameter(ParameterId::PlanInstance).defaultExpression, CString(u"4"));
  EXPECT_EQ(to.FindParameter(ParameterId::ToolCornerRadius).defaultExpression, CString(u"2"));
  EXPECT_EQ(to.FindParameter(ParameterId::ConstraintBoundaries).defaultExpression, CString(u"ekOther"));
}

TEST(PlanDeclaration, PlanTypeTable) {
  EXPECT_EQ(PlanTypes().size(), 89u);
  // This type has no fixed strategy text; its expression asks the source plan for it.
  EXPECT_EQ(PlanTypeStrategyExpression(5210), CString(u"EvaluateS(SourcePlan(), 7015)"));
  EXPECT_EQ(PlanTypeLabelExpression(5210).Left(12), CString(u"\"Remaining \""));
  // The legacy machining plan reads the row of the next type.
  EXPECT_EQ(PlanTypeStrategyExpression(5128), CString(u"\"Shallow Areas\""));
  EXPECT_EQ(PlanTypeStrategyExpression(5226), CString(u"\"Detect Holes\""));
}

TEST(PlanDeclaration, StringDefaultsCannotInjectMacroCode) {
  EXPECT_TRUE(IsSingleMacroExpression(u"EvaluateR(MachiningPassesIn(), 6845)"));
  // The semicolon and brace sit inside a string literal and the escaped quote does not close one,
  // so the text still counts as a single expression.
  EXPECT_TRUE(IsSingleMacroExpression(u"\"a;b}\" + \"\\\"\""));
  EXPECT_TRUE(IsSingleMacroExpression(u"[r: 1, 2]"));
  // A closed comment inside the expression hides nothing of the generated source.
  EXPECT_TRUE(IsSingleMacroExpression(u"1 /* c */"));
  // Rejected are an empty text, anything that ends the expression and starts a statement,
  // unbalanced brackets, an open string, a line comment, which would swallow whatever follows it
  // on the line, and an include.
  for (const char16_t* text : {u"", u"1; }", u"1 } void Evil() { LogFile(3, \"x\")", u"(1", u"1)", u"\"open",
                               u"1 // comment", u"include \"x.mco\""})
    EXPECT_FALSE(IsSingleMacroExpression(text)) << CString(text);
}

TEST(PlanDeclaration, MachiningHelpers) {
  EXPECT_EQ(FormatScaledCosineExpression(ParameterId::ToolCornerRadius, ParameterId::ToolTaperAngle),
            CString(u"(ToolTaperAngle() == 0.0 ? ToolCornerRadius() : ToolCornerRadius() - ToolCornerRadius() * "
                    u"cos(90.0 - ToolTaperAngle()))"));
  // Without taper the blend height is the whole corner radius, matching the special case in the
  // expression text above.
  EXPECT_DOUBLE_EQ(CornerTaperBlendHeight(3, 0), 3);
  // 3 - 3 x cos(90 - 30) = 3 - 3 x 0.5 = 1.5, compared with a tolerance because the cosine is
  // rounded.
  EXPECT_NEAR(CornerTaperBlendHeight(3, 30), 1.5, 1e-12);
}

}  // namespace
