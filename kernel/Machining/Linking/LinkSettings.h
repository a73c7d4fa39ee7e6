#pragma once
// What the link movements and the fragment linker read of the linking plan: its link parameters in converted
// form (angles in radians, percentages as fractions, the single-precision values kept as floats), the pass
// kind of the passes being linked, both cutter shapes and the cutter drops onto the part. The linking plan's
// evaluator fills and implements it; tests fill it by hand.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "Geometry/Curves/CutterShape.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/Ordering/LinkingOptions.h"

class CEntityDatabase;
class CBoxSetCutterModel;
class CDropReachTable;
class LinkDropCeiling;
class EvaBoxSet;
class ToolBoxSet;

// The pass kinds of the passes plan being linked: the linker's codes, with "other" for a plan of none of them.
namespace LinkPassKind {
using namespace PassesKind;
constexpr int32_t Other = PassesKind::None;
}  // namespace LinkPassKind


// The linking plan as the movements see it: its values and its cutters.
class LinkSettings : public LinkingOptions {
public:
  virtual ~LinkSettings() = default;

  // The link cutter is the plan's cutter itself when it is not thickened.
  bool LinkCutterUnthickened() const { return link.linkMinThinningTolerance + link.linkClearSurfaceBy == 0.0; }

  virtual CEntityDatabase* Database() const = 0;
  virtual const CCutterShape& PlanCutter() const = 0;
  // The plan's cutter widened by the holder thickness and the link tolerances.
  virtual const CCutterShape& LinkCutter() const = 0;
  // The cutter dropped at the location's XY onto the part, from the location's height; never lower.
  virtual CCutterLocation DropPlanCutter(const CCutterLocation& from) const = 0;
  virtual CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const = 0;
  // The optional second box set and its two content counters.
  virtual EvaBoxSet* SecondBoxSet() const { return nullptr; }
  virtual int32_t SecondBoxSetCount(int which) const {
    (void)which;
    return 0;
  }
  // SurfaceRampTangentFactor, read when a tangent link sets up its guide.
  virtual double SurfaceRampTangentFactor() const = 0;
};

// One level of the area-clearance toolpaths being linked: its closed profiles as a tool box set and the height
// range the link keeps over it.
struct LinkLevel {
  ToolBoxSet* region = nullptr;
  float low = 0.0f;
  float high = 0.0f;
  bool fullyLinked = false;  // set by the linker once the last frag of the level has been linked
};

// The levels a link movement keeps clear of, in order, with the top height of all of them.
struct LinkLevelSet {
  std::vector<LinkLevel> entries;
  float topHeight = 0.0f;
};

// What the lead builds read of the fragment linker.
class LinkToolpathLevels {
public:
  virtual ~LinkToolpathLevels() = default;
  // The top height of a source toolpath, with a height offset.
  virtual double GetToolpathTopZ(int32_t sourceKey, float offset) const = 0;
  // The area-clearance levels link movements test clearance against; null when there are none to keep.
  virtual const LinkLevelSet* GetLinkToolBoxSet() const = 0;
  // The height the links travel at; no lead feeds above it.
  virtual double LinkSafeHeight() const { return std::numeric_limits<double>::infinity(); }
};

// The linking plan over a machining box set of the part: both cutters dropped by the drop cutter.
class LinkSettingsOnBoxSet : public LinkSettings {
public:
  // The box set and the database are not owned; the link cutter is made from the plan's cutter, the holder
  // thickness and the link tolerances of `link`. The box set's model is built for the plan's cutter; the link
  // cutter's drops are served by a facet model of their own, made on the first drop over the built set.
  LinkSettingsOnBoxSet(CEntityDatabase* database, EvaBoxSet& surfaces, const CCutterShape& planCutter,
                       double holderThickness, const LinkParameters& parameters);

  CEntityDatabase* Database() const override { return database_; }
  const CCutterShape& PlanCutter() const override { return planCutter_; }
  const CCutterShape& LinkCutter() const override { return linkCutter_; }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override;
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override;
  double SurfaceRampTangentFactor() const override { return tangentFactor; }

  double tangentFactor = 0.0;
  // Drops walked through the set by this object, and drops answered by the ceiling alone, for measuring.
  mutable int64_t drops = 0;
  mutable int64_t ceilingSkips = 0;
  // Walks that started from the last contact and found nothing there, so walked again from the drop's height.
  mutable int64_t warmStartMisses = 0;
  // Answer a drop that the cell tops show cannot raise the cutter without walking the cells, start a walk from
  // the last contact in reach and walk only the cells whose lists stand high enough; off, every drop walks every
  // cell in reach from its own height (the answers are the same).
  bool dropCeilings = true;

private:
  CCutterLocation Drop(const CCutterShape& cutter, bool modelCutter, const CCutterLocation& from) const;
  LinkDropCeiling* CeilingOf(const CCutterShape& cutter, bool modelCutter) const;

  CEntityDatabase* database_;
  EvaBoxSet* surfaces_;
  mutable std::shared_ptr<const CBoxSetCutterModel> linkModel_;
  mutable std::shared_ptr<LinkDropCeiling> planCeiling_, linkCeiling_;
  mutable std::shared_ptr<const CDropReachTable> planTable_, linkTable_;
  struct LastContact {
    CVector3d point;
    bool set = false;
  };
  mutable LastContact planContact_, linkContact_;
  CCutterShape planCutter_;
  CCutterShape linkCutter_;
};

