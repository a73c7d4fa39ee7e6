#pragma once
// Ramping down onto a fragment along its own track: n steps of a fixed length along the fragment, zig-zagging
// at the ends of an open fragment and winding round a closed one, each step losing an equal share of the
// height, so that the tool arrives at the fragment's start at the fragment's height.

#include <cstdint>
#include <vector>

#include "Machining/Toolpaths/ToolpathFragEnd.h"

class EvaToolpathFrag;
class ToolpathBuilder;
class ToolpathMoveIterator;

struct CRampStep {
  CToolpathFragEnd position;
  std::int32_t remaining = 0;  // steps still to be taken when the tool reaches this position
};

// The number of steps for a descent from zFrom to zTo of `step` each: at least 1; 1 when step is 0.
int RampStepCount(double zFrom, double zTo, float step);

// Appends the step positions in visiting order (the ramp's far end first, the fragment's start last, or its
// end with fromEnd). True when the last step ran backwards; always true on a closed fragment.
bool BuildRampSteps(const EvaToolpathFrag& frag, int n, double step, std::vector<CRampStep>& steps, bool fromEnd);

// Writes the ramp from height `top` down the steps as one profile; `reversed` is BuildRampSteps' result.
void AddRampDownMoves(ToolpathBuilder& builder, const EvaToolpathFrag& frag, const std::vector<CRampStep>& steps,
                      double top, bool reversed);

// The iterator's moves raised by an offset growing linearly from off0 to off1 over the XY length `chord`.
void AddRampPiece(ToolpathBuilder& builder, ToolpathMoveIterator& iterator, double off0, double off1, double chord);
