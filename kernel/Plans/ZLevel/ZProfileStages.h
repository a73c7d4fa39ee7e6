#pragma once
// Progress stage ids of the z-level plans' runs, shared by every z-level evaluator.

namespace zprofile_stage {
constexpr int BuildBoxSet = 39000;
constexpr int Main = 39001;
constexpr int ZProfileLevel = 39004;
constexpr int HackWeave = 39005;
constexpr int SinglePocket = 39006;
constexpr int ExtractSinglePocket = 39007;
constexpr int ChasesSinglePocket = 39008;
constexpr int TrimConcAtAdjLevel = 39010;
constexpr int SpawnPutBackWeaveStack = 39011;
constexpr int Finalise = 39034;
constexpr int ShaftProfile = 39035;
constexpr int SetUp = 39072;
}  // namespace zprofile_stage
