// The value a job's refusal says would pass does pass, and is the least to its shown figures: a user who types
// it is not refused again, and one a unit in its last figure lower would be.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PlanFramework/JobSizeCheck.h"
#include "Runtime/Exceptions.h"
#include "Runtime/SystemQueries.h"

namespace {

// The text of the refusal, or nothing when the job passes.
std::string Refusal(double value, const JobCountAt& countAt, double limit) {
  try {
    CheckJobSize(ParameterId::MachStepover, value, countAt(value), 0.0, limit, u"points", countAt);
  } catch (const CException& e) {
    return e.Text().ToUtf8();
  }
  return {};
}

// The value the refusal names after "MachStepover ", ahead of " or more would pass.".
double NamedValue(const std::string& text) {
  const std::string tail = " or more would pass.";
  const std::size_t end = text.rfind(tail);
  const std::size_t start = text.rfind("MachStepover ", end);
  if (end == std::string::npos || start == std::string::npos || end + tail.size() != text.size()) return NAN;
  return std::stod(text.substr(start + 13, end - start - 13));
}

TEST(JobSizeCheck, TheValueARefusalNamesIsTheLeastThatPasses) {
  const struct {
    const char* name;
    JobCountAt countAt;
    double value, limit, unit;
  } cases[] = {
      // Lines across a 4.3 m box, each of 47,500 points: the count falls slower than the value grows.
      {"lines of points", [](double s) { return (4300.0 / s + 1.0) * 47500.0; }, 0.6, double(1 << 24), 0.1},
      {"a count that lands on a figure", [](double s) { return 1000.0 / s; }, 0.5, 100.0, 0.1},
      // Shown to the micron, the finest a refusal shows a value.
      {"below a micron", [](double s) { return 1.0 / s; }, 1e-8, 1e6 / 3.0, 1e-6},
      {"far above the value", [](double s) { return 1e12 / s; }, 1.0, 10.0, 1e9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Refusal(c.value, c.countAt, c.limit);
    const double named = NamedValue(text);
    ASSERT_TRUE(std::isfinite(named)) << text;
    EXPECT_EQ(Refusal(named, c.countAt, c.limit), "");
    EXPECT_NE(Refusal(named - c.unit, c.countAt, c.limit), "");
  }
}

// Where no value passes, or the job gives no way to count it at another, the refusal names none.
TEST(JobSizeCheck, ARefusalNamesNoValueWhereNoneWouldPass) {
  const struct {
    const char* name;
    JobCountAt countAt;
  } cases[] = {
      {"a count no value lowers", [](double) { return 1000.0; }},
      {"no count at another value", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    try {
      CheckJobSize(ParameterId::MachStepover, 1.0, 1000.0, 0.0, 100.0, u"points", c.countAt);
    } catch (const CException& e) {
      text = e.Text().ToUtf8();
    }
    EXPECT_EQ(text, "MachStepover 1 would make 1000 points: more than the 100 this plan takes on any machine. Nothing "
                    "was computed.");
  }
}

}  // namespace
