#pragma once
// The parameters, inputs and outputs the stock model plans read by string id.

#include <cstdint>

namespace stock_ids {
constexpr std::int32_t ConstraintBoundaries = 6977;
constexpr std::int32_t MachiningPassesIn = 7088;
constexpr std::int32_t Tessellations = 6810;
constexpr std::int32_t ToolARotation = 6833;
constexpr std::int32_t ToolBRotation = 6834;
constexpr std::int32_t ToolCRotation = 7427;
constexpr std::int32_t PosZLo = 6855;
constexpr std::int32_t PosZHi = 6856;
constexpr std::int32_t ToolpathInterpolationArcTolerance = 7284;
constexpr std::int32_t MachWeaveResolution = 6970;
constexpr std::int32_t ToolThicknessZ = 7456;
constexpr std::int32_t ToolThicknessXY = 7457;
constexpr std::int32_t StockModelHorizontalStep = 7320;
constexpr std::int32_t StockModelVerticalStep = 7321;
constexpr std::int32_t StockModelVerticalShaftStep = 7322;
constexpr std::int32_t StockModelDrawBlockSize = 7323;
constexpr std::int32_t StockModelMaxNormalChange = 7324;
constexpr std::int32_t StockModelMinZStep = 7394;
constexpr std::int32_t StockModelMaxZStep = 7380;
constexpr std::int32_t ThinCurveTolerance = 6864;
constexpr std::int32_t ThinSegmentLengthMin = 6866;
constexpr std::int32_t ThinAngleTolerance = 6867;
}  // namespace stock_ids

namespace stock_stages {
constexpr int BuildBoxSet = 39000;
constexpr int Main = 39001;
constexpr int SetUp = 39072;
}  // namespace stock_stages
