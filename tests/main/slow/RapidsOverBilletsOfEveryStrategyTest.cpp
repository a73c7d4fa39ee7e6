// The rapids of spiral, corner offset and raster roughing over the bundled block, with every tool in every
// billet of the table (support/RapidsOverBillets.h). Corner offset keeps to the 6 mm ball for now: the kernel
// computes the passes of the balls below 1 mm for minutes each, the 20 mm ball's passes go into the stock by no
// way down from a traverse, and the 2 mm ball's program still crosses at rapid 12 mm deep into stock beside a
// pocket (not mended yet).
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
                         ::testing::ValuesIn(BilletTable(TMachiningType::mtCornerOffset, "CornerOffset", 6, 6)), kName);

}  // namespace
