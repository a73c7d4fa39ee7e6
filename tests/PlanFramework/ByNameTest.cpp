// Expressions that name the parameters they read are declared with the numbers the macro natives take, the
// rest of their text as it stands.

#include <gtest/gtest.h>

#include <string>

#include "PlanFramework/ByName.h"

namespace {

TEST(ByName, PutsEachReadParametersNumberWhereItsNameStands) {
  const struct {
    const char16_t* resolved;
    const char16_t* expected;
  } cases[] = {
      {ByName<u"EvaluateR(MachiningPasses(), MachStepover)">, u"EvaluateR(MachiningPasses(), 6873)"},
      {ByName<u"LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), MachStepover) * 2)">,
       u"LinkRampDownToPasses() ? 0.0 : (EvaluateR(MachiningPasses(), 6873) * 2)"},
      // Two reads, another native, and a plan argument with arguments of its own.
      {ByName<u"IsParameter(Geometry(), ToolpathNumber) ? EvaluateI(GetSinglet(Extents(), 0), ToolpathNumber) : -1">,
       u"IsParameter(Geometry(), 7445) ? EvaluateI(GetSinglet(Extents(), 0), 7445) : -1"},
      // A name that merely ends like a native is no read, nor is a text without one.
      {ByName<u"ReEvaluate(Stepdown, 2) + \"EvaluateR(\"">, u"ReEvaluate(Stepdown, 2) + \"EvaluateR(\""},
      {ByName<u"ToolShaftRadius() * 1.1">, u"ToolShaftRadius() * 1.1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(std::u16string(c.resolved), std::u16string(c.expected));
}

}  // namespace
