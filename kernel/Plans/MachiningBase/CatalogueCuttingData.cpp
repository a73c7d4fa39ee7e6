// What the NC program needs of a linked toolpath besides its moves: tool number, spindle speed and the feeds
// by feed index. Nothing gives them unless the macro does, so 0 stands for "not given" and a post refuses it;
// the ramp feeds follow the cutting feed.

#include "Plans/MachiningBase/CatalogueTable.h"
#include "Runtime/Ids.h"

namespace catalogue {

namespace {

using namespace table_names;

constexpr Row kRows[] = {
    {ParameterId::ToolpathToolNumber, Int, N, u"linking", Text, u"0", u"DDV_MinInt(%1, 0)"},
    {ParameterId::ToolpathSpindleSpeed, Int, N, u"linking", Text, u"0", u"DDV_MinInt(%1, 0)"},
    {ParameterId::FeedrateRapid, Real, L, u"linking", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FeedrateCutting, Real, L, u"linking", Text, u"0", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FeedrateRampDown, Real, L, u"linking", Text, u"FeedrateCutting()", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::FeedrateRampUp, Real, L, u"linking", Text, u"FeedrateCutting()", u"DDV_MinDistance(%1, 0)"},
    {ParameterId::ToolpathFeedrates, RealList, L, u"linking", Text,
     u"[r: FeedrateRapid(), FeedrateRampDown(), FeedrateCutting(), FeedrateRampUp()]"},
};

}  // namespace

std::span<const Row> CuttingDataRows() { return kRows; }

}  // namespace catalogue
