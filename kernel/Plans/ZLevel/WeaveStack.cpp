// The weave stack's entries and the stage that splits a region into its pockets or puts it back for its next
// level.

#include "Plans/ZLevel/WeaveStack.h"

#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Plans/ZLevel/EvaZProfilePlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"

// Sets up a region at its start height. The weave's own level is the start height itself, while z
// and zCopy lie the thickness above it: a start of 50 with a thickness of 2 gives zLevel 50 and z
// 52.
CZLevel::CZLevel(const ToolBoxSet& set, float margin, float resolution, double startHeight, double axialThickness,
                 const CCutterShape& shape) {
  ConstructOverBox(set, margin, resolution);
  thickness = axialThickness;
  z = zCopy = startHeight + axialThickness;
  zLevel = startHeight;
  cutter = shape;
  // The fibres' span widened by the cutter, at the start height.
  const float r = static_cast<float>(shape.radius);
  box = CBox3f();
  box.count = 6;
  box.xmin = families[0].spreadLo - r;
  box.xmax = families[0].spreadHi + r;
  box.ymin = families[1].spreadLo - r;
  box.ymax = families[1].spreadHi + r;
  // The box has no height yet; the horizontal level step sets its own height band before it
  // slices.
  box.zmin = box.zmax = static_cast<float>(startHeight);
}

// Drops the pockets found at the finished level but leaves the weave's coverage, height and tag,
// from which the next level starts. Profiles still needed must have been moved into results
// beforehand.
void CZLevel::ResetLevel() {
  nodes.clear();
  ambiguous.clear();
  bridges.clear();
  groups.clear();
  pocketResults.clear();
}

float RestrictToPockets(CWeave& weave, std::span<const CWeaveLoopEntry> loops, bool keepOnly) {
  // Keeping fills the gaps of every other loop; taking out fills those of the listed loops.
  return weave.FillSelectedGaps(loops, keepOnly);
}

// Joins the pockets' loops into one list, so that the gaps are filled in a single pass over the
// weave.
float RestrictToPockets(CWeave& weave, std::span<const CWeaveLoopGroup> pockets, bool keepOnly) {
  CWeaveLoopGroup loops;
  for (const CWeaveLoopGroup& pocket : pockets) loops.insert(loops.end(), pocket.begin(), pocket.end());
  return RestrictToPockets(weave, std::span<const CWeaveLoopEntry>(loops), keepOnly);
}

// Appends a tool box set built from the profiles' stored toolpaths at height z and returns its
// index in levelSets. The slot is made first and then takes over the released set.
int EvaZProfilePlan::AddStockShaftToolBox(const std::vector<ZPocketResult>& profiles, double z) {
  stack.levelSets.emplace_back();
  const int index = static_cast<int>(stack.levelSets.size()) - 1;
  EntityList keys;
  // The toolpaths stored from each record.
  for (const ZPocketResult& record : profiles) keys.Merge(record.keys2);
  auto set = CreateToolBoxTotalProfileArea(GetDatabase(), keys, z, clearance);
  stack.levelSets.back().Assign(set.release());
  stack.levelSets.back()->BuildBoxes(GetDatabase(), true, -1.0f, 1.0f);
  return index;
}

// Runs once the current entry's pockets have been processed. Either each surviving pocket becomes
// a stack entry of its own, or the entry stays whole with its killed pockets taken out. It reads
// stack.currentLevel, which must point at a real entry, and leaves it at the end, so the next
// level step chooses afresh.
void EvaZProfilePlan::SpawnPutBackWeaveStack(CProgressScope& progress) {
  WeaveStack& levels = stack.levels;
  const auto current = stack.currentLevel;
  WeaveStackEntry& E = *current;
  const std::size_t n = E.groups.size();
  const bool checkStock = ReadBool(ParameterId::CheckAreaClearanceStockShaft);
  // The flag lists may be shorter than the group list; a pocket without a flag counts as neither
  // killed nor failed.
  const auto killed = [&](std::size_t i) { return i < E.pocketEmpty.size() && E.pocketEmpty[i]; };
  const auto failed = [&](std::size_t i) { return i < E.pocketFailed.size() && E.pocketFailed[i]; };
  // The stock set is built from the entry's results at its z, so the profiles must be moved in and
  // z must be set before it.
  const auto carry = [&](WeaveStackEntry& entry, std::vector<ZPocketResult>&& profiles) {
    entry.results = std::move(profiles);
    if (checkStock) AddStockShaftToolBox(entry.results, entry.z);
  };
  bool keep = true;

  // A failed pocket forces the split even on the last step or without adaptive stepdown, since its
  // profiles must be kept apart from the others'. A single pocket never splits.
  if (n >= 2 && (E.anyPocketFailed || (!E.lastStep && ReadBool(ParameterId::AdaptiveStepdown)))) {
    CLogFilePtr(LogSeverity::Information).AppendText(u"Spawning weave into ").AppendInt(static_cast<int>(n)).AppendText(u" parts");
    float total = 0.0f;
    int spawned = 0;
    // Pocket 0 waits until last because it reuses E: the other parts copy E's weave and would lose
    // their regions if E were cut down first. The list keeps current and E valid while entries are
    // added at the front.
    for (std::size_t i = 1; i < n; ++i) {
      if (killed(i)) {
        CLogFilePtr(LogSeverity::Information).AppendText(u"part ").AppendInt(static_cast<int>(i)).AppendText(u" killed");
        continue;
      }
      WeaveStackEntry& C = levels.emplace_front(static_cast<const CWeave&>(E), E.thickness);
      C.z = E.z;
      C.zCopy = E.zCopy;
      C.tag = E.tag;
      C.weight = E.weight;
      C.fraction = E.fraction;
      C.firstLevel = false;
      C.gapMeasure = RestrictToPockets(C, std::span<const CWeaveLoopEntry>(E.groups[i]), true);
      total += C.gapMeasure;
      ++spawned;
      // A failed pocket still gets its entry, but its profiles are not carried along.
      if (!failed(i)) carry(C, std::move(E.pocketResults[i]));
    }
    if (killed(0)) {
      levels.erase(current);
      keep = false;
      CLogFilePtr(LogSeverity::Information).AppendText(u"part ").AppendInt(0).AppendText(u" killed");
    } else {
      E.gapMeasure = RestrictToPockets(E, std::span<const CWeaveLoopEntry>(E.groups[0]), true);
      total += E.gapMeasure;
      if (!failed(0)) carry(E, std::move(E.pocketResults[0]));
      // The weight is shared out by free length, once the total is complete: a weight of 0.6 with
      // lengths 30 and 10 gives 0.45 and 0.15. A total of zero gives zero weights instead of a
      // division by zero.
      E.weight *= total == 0.0f ? 0.0f : E.gapMeasure / total;
    }
    // The new parts are the first entries of the list and still hold the full weight copied from
    // E. This also holds when E has been erased.
    auto it = levels.begin();
    for (int k = 0; k < spawned; ++k, ++it) it->weight *= total == 0.0f ? 0.0f : it->gapMeasure / total;
  } else {
    CWeaveLoopGroup killedLoops;
    bool alive = false;
    for (std::size_t i = 0; i < n; ++i) {
      if (killed(i))
        killedLoops.insert(killedLoops.end(), E.groups[i].begin(), E.groups[i].end());
      else
        alive = true;
    }
    // With no live pocket, which includes an entry without any pockets, nothing is cut or carried
    // and the entry is removed below.
    if (alive) {
      E.gapMeasure = RestrictToPockets(E, std::span<const CWeaveLoopEntry>(killedLoops), false);
      // A failure can only reach this branch with a single pocket; the entry then keeps the
      // results it already had.
      if (!E.anyPocketFailed) {
        std::vector<ZPocketResult> profiles;
        for (std::size_t i = 0; i < n; ++i)
          for (ZPocketResult& record : E.pocketResults[i]) profiles.push_back(std::move(record));
        carry(E, std::move(profiles));
      }
    }
    // The entry goes after its last level even if pockets are alive. Any stock set made by carry
    // stays in levelSets.
    if (E.lastStep) {
      levels.erase(current);
      keep = false;
    } else if (!alive) {
      levels.erase(current);
      keep = false;
      CLogFilePtr(LogSeverity::Information).AppendText(u"Removing over offset pocket");
    }
  }
  // E refers to freed memory once its entry is erased, so it is touched only when kept.
  if (keep) E.ResetLevel();
  stack.currentLevel = levels.end();
  progress.SetProgress(1.0f);
}
