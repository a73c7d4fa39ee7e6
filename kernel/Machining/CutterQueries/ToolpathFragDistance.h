#pragma once
// How near two frags come: the bounded minimum distance between them through a frag tool box set, and the
// nearness test that tries the cheap answers (box gap, alternating nearest positions from each end) first.

class EvaToolpathFrag;
class EvaToolBoxFrags;
class ToolBoxSet;
class ToolpathMoveIterator;

// The smallest distance from a's moves to frag b (number indexB of the set's fragCount frags), searched no
// farther than 1.1 x sqrt(limitSquared), which is the answer when nothing nearer is found. The walk stops
// once a distance below the limit is found, so a near answer is an upper bound of the true distance.
double MinDistanceToFrag(EvaToolBoxFrags& set, ToolpathMoveIterator& a, ToolpathMoveIterator& b, int indexB,
                         int fragCount, bool xyOnly, double limitSquared);
// Over a frag set: b's place in it found by key. Any other set, or none, gives the far answer of the search.
double MinDistanceBetweenFrags(ToolBoxSet* set, const EvaToolpathFrag& a, const EvaToolpathFrag& b,
                               double limitSquared, bool xyOnly);
bool AreFragsNear(ToolBoxSet* set, const EvaToolpathFrag& a, const EvaToolpathFrag& b, double limitSquared,
                  bool xyOnly, bool endsOnly);
