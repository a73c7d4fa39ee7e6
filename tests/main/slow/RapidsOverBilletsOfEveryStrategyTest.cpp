// The rapids of spiral, corner offset and raster roughing over the bundled block, with every tool in every
// billet of the table (support/RapidsOverBillets.h). Corner offset leaves out the tools below 2 mm, whose passes
// the kernel computes for minutes each.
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
                         ::testing::ValuesIn(BilletTable(TMachiningType::mtCornerOffset, "CornerOffset", 2)), kName);

}  // namespace
