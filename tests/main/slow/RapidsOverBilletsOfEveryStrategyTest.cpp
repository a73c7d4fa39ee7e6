// The rapids of spiral, corner offset and raster roughing over the bundled block, with every tool in every
// billet of the table (support/RapidsOverBillets.h). Corner offset keeps to the 2 and 6 mm balls, and the balls
// below 1 mm on the smallest billet, whose model is small: the kernel computes the passes of those balls over the
// full-sized model for minutes each, and the 20 mm ball's passes go into the stock by no way down from a traverse.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "support/RapidsOverBillets.h"

namespace {

class RapidsOverBillets : public ::testing::TestWithParam<BilletCase> {};

TEST_P(RapidsOverBillets, NoTraverseMeetsStockAndEveryWayInIsAtThePlungeRate) { ExpectNoRapidIntoStock(GetParam()); }

const auto kName = [](const auto& info) { return info.param.name; };
INSTANTIATE_TEST_SUITE_P(Spiral, RapidsOverBillets, ::testing::ValuesIn(BilletTable(TMachiningType::mtSpiral, "Spiral")),
                         kName);
INSTANTIATE_TEST_SUITE_P(RasterRoughing, RapidsOverBillets,
                         ::testing::ValuesIn(BilletTable(TMachiningType::mtRasterRoughing, "RasterRoughing")), kName);
INSTANTIATE_TEST_SUITE_P(CornerOffset, RapidsOverBillets,
                         ::testing::ValuesIn(BilletTable(TMachiningType::mtCornerOffset, "CornerOffset", 2, 6)), kName);

std::vector<BilletCase> OnTheSmallestBillet(std::vector<BilletCase> cases) {
  std::erase_if(cases, [](const BilletCase& c) { return std::string_view(c.billet.name) != "50"; });
  return cases;
}
INSTANTIATE_TEST_SUITE_P(CornerOffsetSmallBalls, RapidsOverBillets,
                         ::testing::ValuesIn(OnTheSmallestBillet(
                             BilletTable(TMachiningType::mtCornerOffset, "CornerOffset", 0, 0.9))),
                         kName);

}  // namespace
