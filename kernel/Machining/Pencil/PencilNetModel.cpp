#include "Machining/Pencil/PencilNetModel.h"

namespace {

// The markers are the addresses of these nodes; the none marker's low status is neither use mark.
CPencilEdgeNode gMarkers[6];

}  // namespace

namespace PencilMarkers {
CPencilEdgeNode* None() { return &gMarkers[0]; }
CPencilEdgeNode* BarePlus() { return &gMarkers[1]; }
CPencilEdgeNode* BareMinus() { return &gMarkers[2]; }
CPencilEdgeNode* Plus() { return &gMarkers[3]; }
CPencilEdgeNode* Minus() { return &gMarkers[4]; }
CPencilEdgeNode* Pair() { return &gMarkers[5]; }
}  // namespace PencilMarkers
