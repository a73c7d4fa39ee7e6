#pragma once
// A ring's points are drops of the cutter, but its moves are chords across the weave's cells: over a convex
// edge that the cutter's corner rounds, a chord passes under where the cutter rests and leaves less than the
// plan's thickness. Such moves are split at drops until every chord keeps within the allowance.

#include <vector>

#include "Machining/CutterQueries/DropCutterQuery.h"

class CAreaOffsetPlan;

// Probes every move of the closed profile (from each point's predecessor, the last point's to the first)
// longer than `shortestStep` across, and inserts the deepest probe where the cutter needs more than
// `allowance` above the chord, until no move does. A point inserted between two points marked alike is
// marked like them, else as the plan's area test of window 0 finds it.
void SplitRingMovesUnderTheCutter(std::vector<CCutterLocation>& profile, std::vector<bool>& marked,
                                  CAreaOffsetPlan& plan, double allowance, double shortestStep);
