// The refinement's property run over 1,000 random star loops per surface; failures stay under one in fifty.

#include "../RandomStarLoops.h"

using namespace surface_testing;

TEST(TrimLoopRefinerProperty, ThousandRandomStarLoopsPerSurface) { CheckRandomStarLoops(1000, 20); }
