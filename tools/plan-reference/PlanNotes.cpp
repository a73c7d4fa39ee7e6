/*
 * Supplies the hand-written Markdown that follows a plan type's parameter table in the generated
 * plan reference. The lookup goes by type number and yields a fixed text; it keeps no state and
 * reads no kernel table, so the wording has to be edited by hand when the parameter values or the
 * post output it describes change. WritePlan in main.cpp streams the result unaltered, without the
 * escaping its table cells get, so the text carries its own table markup and ends in a blank line
 * to keep the next plan's heading apart.
 */
#include "PlanNotes.h"

namespace {

// Compared for equality with the type number WritePlan passes in. If the two numbers ever differ,
// the notes drop out of the reference with no error, because an empty text is a normal answer.
constexpr std::int32_t kDrillingCyclePlan = 5222;

// The cycle types and what the shipped LinuxCNC post writes for each (kernel/Post/posts/linuxcnc.mco).
constexpr const char* kDrillingCycleNotes =
    "Cycle types (`DrillingCycleType`; a value outside 0 to 7 is refused, as CreatePlan refuses any value "
    "outside its range):\n\n"
    "| Type | Cycle | The LinuxCNC post writes |\n"
    "|---|---|---|\n"
    "| 0 | Spot Drilling Cycle | `G81`; `G82` with `DrillingDwell` as `P` when the dwell is above 0 |\n"
    "| 1 | Deep Drilling Cycle | `G83`, pecking `DrillingPeckDepth` (`Q`) |\n"
    "| 2 | Deep Drilling Cycle (chip breaker) | `G73`, pecking `DrillingPeckDepth` (`Q`) |\n"
    "| 3 | Reaming Cycle | `G85`; `G89` with `DrillingDwell` as `P` when the dwell is above 0 |\n"
    "| 4 | Tapping Cycle (RH) | `G84`, fed `TappingPitch` per spindle turn (the toolpath needs a spindle speed) |\n"
    "| 5 | Tapping Cycle (LH) | `G74`, fed as type 4 |\n"
    "| 6 | Boring Cycle | `G86`, with `DrillingDwell` as `P` |\n"
    "| 7 | Boring Cycle (spindle orientate) | nothing: LinuxCNC has no milling cycle for it, and the post stops |\n\n"
    "Every cycle is written over its holes from `R`, `DrillingSetUpClearance` above each hole's top, to `Z`, the "
    "hole's depth below it, returning to the clearance level between holes (`G98`).\n\n"
    "Depths: each hole is drilled `DrillingDepth` below its top, but never past a floor it is known to have (a "
    "Drilling Data record's depth, the floor of a blind hole a Detect Holes plan found): such a hole is drilled "
    "to its floor, with a warning that names it and the depth used, unless `DrillingPastFloors` is true, which "
    "drills it `DrillingDepth` deep all the same (with a warning naming the hole and how far past its floor it "
    "goes; the gouge check then stands the drill at the floor, since below it the part is meant to be cut). To "
    "drill each detected hole to its own depth, give a `DrillingDepth` as deep as the deepest hole: "
    "every blind hole stops at its floor and every through hole goes `DrillingDepth` deep (the part's thickness "
    "and the drill's point, to break through).\n\n"
    "Gouge checks (`DrillingGougeProtection`, 0 to 2): before a hole is drilled, the check cutter stands at the "
    "hole's depth and is tested against the triangles of `Surfaces`:\n\n"
    "| Value | Checks |\n"
    "|---|---|\n"
    "| 0 | nothing: every hole is drilled |\n"
    "| 1 | the tool holder alone (`ToolHolderDefinition`, from `ToolBodyLength` above the drill's tip); with no "
    "holder given, nothing |\n"
    "| 2 (the default) | the drill, its flank and body narrowed by `DrillingGougeProtectionOffset` so that a drill "
    "the size of its hole passes the hole's tessellated wall, and the holder above it |\n\n"
    "A hole the check finds cut is not drilled: it goes to `DrillingRemovedData`, with a warning that names it "
    "and where the cut is (`Hole CP1-1 (8,  20,  20) is not drilled: the drill would cut the part at (...)`). "
    "A hole whose direction is not the tool's is left out as well: one that opens away from the tool with an "
    "information line, one tilted off the tool axis with a warning.\n\n";

}  // namespace

// Both branches are C strings, copied into a new std::string on each call, so the caller owns what
// it gets. Type 5222 gives the drilling notes; 5221, like every other number, gives an empty text,
// and that plan's section then ends with its parameter table and a blank line.
std::string PlanNotes(std::int32_t type) { return type == kDrillingCyclePlan ? kDrillingCycleNotes : ""; }
