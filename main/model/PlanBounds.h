#pragma once
// Plan bounds: the working box a Base Raster plan machines (the floor of the cut model, one tenth of a
// millimetre thick), and the rule by which the custom-bounds edits keep each minimum below its maximum.

#include "model/MachiningTypes.h"

using TPlanBox = TBox3;

// Billet frame: the billet's footprint widened by the borders, from the cut model's floor up by 0.1.
TPlanBox BaseRasterBounds(double billetX, double billetY, double cutModelSizeZ, double modelPosZ, double xBorder,
                          double yBorder);

// One of the six custom-bounds edits changed: axis 0..2, `isMax` for the maximum edits. A minimum typed above
// its maximum becomes maximum - 1; a maximum typed below its minimum becomes minimum + 1. Returns the value the
// edit must show.
double CorrectCustomBound(TPlanBox& box, int axis, bool isMax, double typed);
