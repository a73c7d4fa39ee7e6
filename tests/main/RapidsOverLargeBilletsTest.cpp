// The rapids of a raster over the bundled block, with every tool in every billet of the table
// (support/RapidsOverBillets.h); the other strategies' tables run with the slow tests.
#include <gtest/gtest.h>

#include "support/RapidsOverBillets.h"

namespace {

class RapidsOverBillets : public ::testing::TestWithParam<BilletCase> {};

TEST_P(RapidsOverBillets, NoTraverseMeetsStockAndEveryWayInIsAtThePlungeRate) { ExpectNoRapidIntoStock(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Raster, RapidsOverBillets, ::testing::ValuesIn(BilletTable(TMachiningType::mtRaster, "Raster")),
                         [](const auto& info) { return info.param.name; });

}  // namespace
