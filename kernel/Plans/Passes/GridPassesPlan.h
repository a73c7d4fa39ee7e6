#pragma once
// The evaluators of the grid pass plans: passes are laid out as planar polylines in groups, every polyline is
// stepped along with drops of the cutter, and every group is stored as one mill toolpath with its frags,
// trimmed and recorded in the plan's fragment adjacency for the linker. The linear plans (raster, radial)
// lay out straight lines that are clipped to the boundaries, grown and joined; the spiral plan linearises a
// spiral into turns; the boundary passes plan follows its drive boundaries.

#include <cstdint>
#include <vector>

#include "Machining/Passes/GridPassAhead.h"
#include "Machining/Passes/GridPassLayout.h"
#include "Machining/Passes/GridPassStepping.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class CProgressScope;

class EvaGridPassesPlan : public EvaMachiningBasePlan, private GridPassSurface {
public:
  EvaGridPassesPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaGridPassesPlan() override;

  bool Execute(CPlanProgress* progress) override;
  bool RunMain(CProgressScope& scope);

  // The grid built by BuildPasses, and the stepping of its passes (for measuring runs).
  const GridPassGrid& Grid() const { return grid_; }
  const GridPassStepper& Stepper() const { return stepper_; }
  // What the steppers of the last run did, on every thread.
  const GridPassCounters& Counters() const { return counters_; }
  // Threads that step later groups ahead while earlier ones are stored: 0 for every core, 1 for none. A plan
  // whose contact check drops onto other models or reads parameters steps on its own thread only.
  void SetSteppingThreads(int threads) { steppingThreads_ = threads; }

protected:
  virtual void JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap);
  // Fills the grid.
  virtual void BuildPasses() = 0;
  // Refuses, before the model's box set is built, a layout that would not fit the machine.
  virtual void RefuseOversizedLayout() {}
  // Called once the toolpath of a group is stored (null when the group stored nothing).
  virtual void LinkGroupOutputs(std::size_t group) = 0;
  virtual void AdjustSegments(GridSegments& segments, const GridLineStore& store);
  // Clips the lines from `firstLine` on to the constraint boundaries, then adjusts and joins the pieces.
  virtual void ClipLinesToBoundaries(GridSegments& segments, const GridLineStore& store, std::size_t firstLine);

  // The stored toolpath of each group so far (null for a group that stored nothing).
  std::vector<CEntityKey> groupToolpaths;
  // Links the stored toolpath of a group to the last stored one before it.
  void LinkToPreviousGroup(std::size_t group);

  GridPassGrid grid_;

private:
  class WorkerSurface;
  static CToolPosition Position(const CDropCutterQuery& drop);
  CToolPosition Drop(const CVector2d& point) override;
  double Classify(const CToolPosition& position, bool loose) override;
  void StoreGroup(std::size_t group, CProgressScope& stage);
  // Steps the polylines of a group; each finished pass goes to `passes`, or into the builder without it.
  void StepGroup(std::size_t group, GridPassStepper& stepper, std::vector<GridPass>* passes);
  int SteppingThreads(std::size_t groups) const;

  GridPassLimits limits_;
  GridPassStepper stepper_;
  GridPassCounters counters_;
  int steppingThreads_ = 0;
};

// The most lines the pass layout holds (two points each in its store of 2^24), and what a stored pass holds
// at the least (its toolpath, frag and linking records): the sizes a linear layout is refused beyond.
inline constexpr double kMaxLinearPasses = double(1 << 23);
inline constexpr double kBytesPerLinearPass = 1024.0;
// The most points the passes of a layout hold, at a point and its share of the stepped pass each.
inline constexpr double kMaxPassPoints = double(1 << 24);
inline constexpr double kBytesPerPassPoint = 256.0;
// Refuses `passes` lines of `length` when dropping the cutter at least every `step` along them would take more
// drops than some hours of work: a huge layout is refused up front, not after hours of drops.
void RefuseTooManyPassDrops(double passes, double length, double step);

class EvaLinearPassesPlan : public EvaGridPassesPlan {
public:
  using EvaGridPassesPlan::EvaGridPassesPlan;

protected:
  void BuildPasses() override;
  void AdjustSegments(GridSegments& segments, const GridLineStore& store) override;
  virtual void LayOutLines(GridLineStore& store) = 0;
};

class EvaRasterPassesPlan : public EvaLinearPassesPlan {
public:
  using EvaLinearPassesPlan::EvaLinearPassesPlan;

protected:
  void LinkGroupOutputs(std::size_t group) override { LinkToPreviousGroup(group); }
  void LayOutLines(GridLineStore& store) override;
  void RefuseOversizedLayout() override;
};

class EvaRadialPassesPlan : public EvaLinearPassesPlan {
public:
  using EvaLinearPassesPlan::EvaLinearPassesPlan;

protected:
  // Each group follows the one before; the first follows the last, so the passes form a ring.
  void LinkGroupOutputs(std::size_t group) override;
  void LayOutLines(GridLineStore& store) override;
  void RefuseOversizedLayout() override;

private:
  RadialLayout ReadLayout();
};

class EvaSpiralPassesPlan : public EvaGridPassesPlan {
public:
  using EvaGridPassesPlan::EvaGridPassesPlan;

protected:
  void JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) override;
  void BuildPasses() override;
  void LinkGroupOutputs(std::size_t group) override { LinkToPreviousGroup(group); }
  void RefuseOversizedLayout() override;

private:
  SpiralLayout ReadLayout();
};

class EvaBoundaryPassesPlan : public EvaGridPassesPlan {
public:
  using EvaGridPassesPlan::EvaGridPassesPlan;

protected:
  void BuildPasses() override;
  void LinkGroupOutputs(std::size_t) override {}
};

// Registers the entity classes and evaluators of the grid pass plans.
void RegisterGridPassesPlans();
