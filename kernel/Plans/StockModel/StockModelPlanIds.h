#pragma once
// The parameters, inputs and outputs the stock model plans read by string id.

#include <cstdint>


namespace stock_stages {
constexpr int BuildBoxSet = 39000;
constexpr int Main = 39001;
constexpr int SetUp = 39072;
}  // namespace stock_stages
