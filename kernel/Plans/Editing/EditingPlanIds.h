#pragma once
// String ids of the inputs, outputs, parameters and progress stages of the plans that edit other plans'
// passes or outputs.

#include <cstdint>


namespace EditingStages {
constexpr int BuildBoxSet = 39000;
constexpr int Main = 39001;
constexpr int UnionResult = 39014;
constexpr int ShaftProfile = 39035;
constexpr int Dunno = 39043;
}  // namespace EditingStages
