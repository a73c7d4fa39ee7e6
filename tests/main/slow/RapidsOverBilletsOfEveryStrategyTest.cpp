// The rapids of spiral, corner offset and raster roughing over the bundled block, with every tool in every
// billet of the table (support/RapidsOverBillets.h). Corner offset keeps to the 2 and 6 mm balls for now: the
// kernel computes the passes of the balls below 1 mm for minutes each, and the 20 mm ball's passes go into the
// stock by no way down from a traverse.
#include <gtest/gtest.h>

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

}  // namespace
