// A ToolMaker surface with one bad number, loaded and tessellated: the tessellation refuses it up front with
// the size check's text (a surface whose points are not numbers needs unbounded triangles), instead of
// refining it for minutes; the sound surface beside them tessellates.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <limits>

#include "tests/Plans/DatabasePlanTestSupport.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Runtime/SystemQueries.h"
#include "TMModel.h"
#include "Tessellation/TessellationClasses.h"
#include "Entry/TMDatabaseReader.h"
#include "Runtime/Ids.h"

using namespace tm_testing;

namespace {

class ToolMakerTessellationTest : public plan_test::PlanDatabaseTest {
protected:
  ToolMakerTessellationTest() {
    RegisterDatabasePlans();
    RegisterCollectionClasses();
    RegisterToolMakerDatabaseReader();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
    previousBudget_ = SetMemoryBudgetFunction([]() -> std::uint64_t { return 1ull << 32; });
  }
  ~ToolMakerTessellationTest() override { SetMemoryBudgetFunction(previousBudget_); }

  // The failure text of loading `bytes` and tessellating what was read (the last error of a failed run);
  // "(tessellated)" when it succeeds.
  std::string Tessellate(const std::string& bytes) {
    const CEntityKey loader = plan_test::MakeLoader(db, plan_test::Quoted(folder.Write("part.dtb", bytes)));
    {
      EvaDatabaseLoaderPlan evaluator(&db, loader);
      EXPECT_TRUE(evaluator.Run(nullptr));
    }
    const CEntityKey plan = Create(CSurfaceTessellationPlan::kTypeNumber);
    const CEntityKey helper = Create(plan_test::kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
      p.SetInputKey(ParameterId::Geometry, loader);
    });
    try {
      EvaSurfaceTessellationPlan evaluator(&db, plan);
      if (!evaluator.Execute(nullptr)) return ErrorLines().empty() ? "(failed)" : ErrorLines().back().ToUtf8();
    } catch (const CException& e) {
      return e.Text().ToUtf8();
    }
    return "(tessellated)";
  }

private:
  MemoryBudgetFunction previousBudget_ = nullptr;
};

// The quarter-cylinder NURB surface, its first control point's x (5.375) a word of its own.
std::string SurfaceBytes(std::uint32_t (*change)(std::uint32_t), std::uint32_t original) {
  Database model;
  model.items.push_back(NurbSurfaceItem(0.375, 0, 0));
  std::string bytes = model.Bytes();
  if (!change) return bytes;
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t word;
    std::memcpy(&word, bytes.data() + at, 4);
    if (word != original) continue;
    word = change(word);
    std::memcpy(bytes.data() + at, &word, 4);
    return bytes;
  }
  ADD_FAILURE() << "no such word";
  return bytes;
}

TEST_F(ToolMakerTessellationTest, ABadNumberInASurfaceIsRefusedUpFront) {
  // The refusal of a surface whose points are numbers, but far beyond any part (its count is all digits).
  static constexpr const char* kHuge = " triangles: more than the 10737418 this machine can hold. Nothing was computed.";
  const std::uint32_t x = Real(5.375);
  const std::uint32_t weight = Real(kQuarterWeight);
  const struct {
    const char* name;
    std::uint32_t original;
    std::uint32_t (*change)(std::uint32_t);
    const char* text;
  } cases[] = {
      {"as written", x, nullptr, "(tessellated)"},
      {"0x7FFFFFFF", x, [](std::uint32_t) { return 0x7FFFFFFFu; }, nullptr},
      {"-1", x, [](std::uint32_t) { return 0xFFFFFFFFu; }, nullptr},
      {"NaN", x, [](std::uint32_t) { return std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); }, nullptr},
      {"inf", x, [](std::uint32_t) { return std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()); }, nullptr},
      {"weight inf", weight, [](std::uint32_t) { return std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()); }, nullptr},
      {"eight bits flipped: x 3e38", x, [](std::uint32_t w) { return w ^ 0x3FC00000u; }, kHuge},
      {"eight bits flipped: weight -2.8", weight, [](std::uint32_t w) { return w ^ 0xFF000000u; },
       "None of the 1 surfaces given could be tessellated, so there is nothing to machine."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Tessellate(SurfaceBytes(c.change, c.original));
    const std::string expected = c.text ? c.text
                                        : "Tolerance 0.02 would make unbounded triangles: more than the 10737418 "
                                          "this machine can hold. Nothing was computed.";
    EXPECT_NE(text.find(expected), std::string::npos) << text;
    if (c.text == kHuge) {
      EXPECT_EQ(text.rfind("Tolerance 0.02 would make ", 0), 0u) << text;
    }
  }
}

// A cylinder whose range of quarter turns a damaged word made a billion long: its integer break values would
// fill the memory before the size check saw them, so the evaluator refuses it and the plan says nothing was
// tessellated.
TEST_F(ToolMakerTessellationTest, ARangeOfABillionTurnsIsRefused) {
  for (const double v1 : {4.0, 1e9}) {
    SCOPED_TRACE(v1);
    Database model;
    model.items.push_back(AxisItem(5, "CY", {20, 0, 0, 20, 0, 10, 23, 0, 10, 0, 0, 1, 0}, 0, 1, 0, v1));
    const std::string text = Tessellate(model.Bytes());
    EXPECT_NE(text.find(v1 == 4.0 ? "(tessellated)"
                                  : "None of the 1 surfaces given could be tessellated, so there is nothing to machine."),
              std::string::npos)
        << text;
  }
}

// A plane whose u range a damaged word made start at -1.7e38: its points are exact in double precision, but
// the grid keeps them in single, where their rounding alone is far past the tolerance and no split brings a
// chord within it. The size check sees that and refuses the surface up front, as for the NURB surface above.
TEST_F(ToolMakerTessellationTest, APlaneTooLongForItsUnitsIsRefusedUpFront) {
  for (const double u0 : {0.0, -1.70141183e38}) {
    SCOPED_TRACE(u0);
    Database model;
    model.items.push_back(AxisItem(4, "PL", {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 1, 0}, u0, 1, 0, 1));
    const std::string text = Tessellate(model.Bytes());
    if (u0 == 0.0) {
      EXPECT_EQ(text, "(tessellated)");
    } else {
      EXPECT_EQ(text.rfind("Tolerance 0.02 would make ", 0), 0u) << text;
      EXPECT_NE(text.find(" triangles: more than the 10737418 this machine can hold. Nothing was computed."),
                std::string::npos)
          << text;
    }
  }
}

}  // namespace
