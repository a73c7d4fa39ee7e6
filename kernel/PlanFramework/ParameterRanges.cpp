#include "PlanFramework/ParameterRanges.h"

#include <string>

namespace {

// Retract 0 curl, 1 retract, 2 to the safe height; direction 0 one way, 1 both ways, 2 and 3 down milling. A
// tool number (0: none given) and a spindle speed in revolutions a minute are posted as they are: a control's
// tool table and spindle take five digits and 100,000 rpm at most, so a larger number is a mistake. A picture
// has a pixel at the least along each side, and the off-screen renderer draws 16384 at the most. A drilling cycle
// is one of the eight the posts write (0 spot drilling to 7 fine boring), its gouge check one of three (0 none, 1
// the holder, 2 the drill and its holder).
constexpr CParameterRange kRanges[] = {
    {ParameterId::BitmapWidth, 1, 16384},
    {ParameterId::BitmapHeight, 1, 16384},
    {ParameterId::ToolpathToolNumber, 0, 99999},
    {ParameterId::ToolpathSpindleSpeed, 0, 100000},
    {ParameterId::LinkDirectionStyle, 0, 3},
    {ParameterId::LinkRetractStyle, 0, 2},
    {ParameterId::DrillingCycleType, 0, 7},
    {ParameterId::DrillingGougeProtection, 0, 2},
};

}  // namespace

CString CParameterRange::Text() const { return CString::FromUtf8(std::to_string(low) + " to " + std::to_string(high)); }

const CParameterRange* FindParameterRange(ParameterId id) {
  for (const CParameterRange& range : kRanges)
    if (range.id == id) return &range;
  return nullptr;
}
