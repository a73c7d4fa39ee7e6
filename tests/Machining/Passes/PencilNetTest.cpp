// The pencil net's interface: the net that this version has ends the plan naming itself at every operation,
// and the step criteria it is given keep the flat-sensitivity limits.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Machining/Passes/PencilNet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"

namespace {

CString FailureText(const std::function<void()>& f) {
  try {
    f();
  } catch (const CException& e) {
    return e.Text();
  }
  return u"(no failure)";
}

TEST(PencilNetTest, EveryOperationEndsThePlanNamingThePencilNet) {
  CPencilNet net;
  const CCutterShape ball(3.0, 3.0);
  const CPencilStepCriteria criteria(0.01, -1.0, 2.5, 0.35, 2.0, ball, -1.0, -1.0);
  CProgressScope silent = CProgressScope::ConstructSilent();
  ToolpathBuilder builder;
  CPencilChain chain;
  const struct {
    const char16_t* call;
    std::function<void()> run;
  } cases[] = {
      {u"CPencilNet::Build", [&] { net.Build(17.5f, 0.0f, nullptr, 0.0, -1.0); }},
      {u"CPencilNet::Run", [&] { net.Run(criteria, nullptr, silent); }},
      {u"CPencilNet::AddChainToBuilder", [&] { net.AddChainToBuilder(builder, chain, 0.0f, 0, 1); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(CString(c.call).ToUtf8());
    EXPECT_EQ(FailureText(c.run), FormatResourceString(62240, CString(c.call), CString(u"the pencil net")));
  }
  EXPECT_TRUE(net.Chains().empty());
}

TEST(PencilNetTest, FlatSensitivityLimitsFollowTheAngleAndSlotLimit) {
  const CCutterShape flat(5.0, 0.0);
  const double capped = static_cast<double>(0.16f);
  const struct {
    double angle, slot;
    double cosine, sin2, slot2;
  } cases[] = {
      {-1.0, 0.5, -1.0, 0.0, -1.0},  // off: the slot limit is not taken
      {0.3, 0.5, std::cos(0.3), 1.0 - std::cos(0.3) * std::cos(0.3), 0.25},
      {1.0, -1.0, std::cos(1.0), capped, -1.0},  // sin² 0.708 capped
      {0.0, 0.0, 1.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    const CPencilStepCriteria k(0.01, -1.0, 2.5, 0.35, 2.0, flat, c.angle, c.slot);
    EXPECT_EQ(k.minHorizontalChange, 0.01);
    EXPECT_EQ(k.maxVerticalChange, 2.0);
    EXPECT_EQ(&k.Cutter(), &flat);
    EXPECT_EQ(k.cosFlatAngle, c.cosine);
    EXPECT_EQ(k.flatSin2, c.sin2);
    EXPECT_EQ(k.slotLimit, c.angle == -1.0 ? -1.0 : c.slot);
    EXPECT_EQ(k.slotLimit2, c.slot2);
  }
}

}  // namespace
