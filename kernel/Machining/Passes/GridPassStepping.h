#pragma once
// One planar polyline of a grid pass plan turned into one cutting pass: the cutter is dropped at adaptively
// chosen points along each segment so that consecutive positions meet the plan's step criteria, every
// position is marked with a keep flag from the plan's contact limits, and the pass is written into the
// toolpath builder as one profile. Pass nodes are recycled through a spare list, so a run allocates nodes
// only while its longest pass grows.

#include <cstdint>
#include <list>
#include <span>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterContact.h"
#include "Geometry/Curves/StepCriteria.h"

class ToolpathBuilder;

// What the stepping asks of the plan: a drop of its cutter at a planar point, and the plan's classification
// of a tool position's contact (not negative when accepted; the loose limits when `loose`).
class GridPassSurface {
public:
  virtual ~GridPassSurface() = default;
  virtual CToolPosition Drop(const CVector2d& point) = 0;
  virtual double Classify(const CToolPosition& position, bool loose) = 0;
};

// The contact limits of the plan that the keep flags follow, and how the pass is written.
struct GridPassLimits {
  double looseLo = -0.10000000149011612;  // the loose range of the contact normal's z component
  double looseHi = 1.100000023841858;
  std::int32_t stepoverMode = 0;          // the raster stepover mode, 0 off
  double rasterCos = 1.0, rasterSin = 0.0;
  double stepoverThreshold = 0.0;
  double zOffset = 0.0;                   // added to every written point
  bool builderFlag = true;                // the builder's flag-combining mode while the pass is written
};

// The straight line a polyline lies on: the points p with nx * px + ny * py = d.
struct GridLineRecord {
  double nx = 0.0, ny = 0.0, d = 0.0;
};

// Bit 31 of a node's contact word; a drop leaves it clear.
inline constexpr std::uint32_t kGridPassKeepBit = 0x80000000u;

inline bool IsKept(const CToolPosition& node) { return (node.contact.code & kGridPassKeepBit) != 0; }
inline void SetKept(CToolPosition& node) { node.contact.code |= kGridPassKeepBit; }

class GridPassStepper {
public:
  using NodeList = std::list<CToolPosition>;

  // The criteria, the surface and the limits are not owned and must outlive the stepper.
  GridPassStepper(const CStepCriteria& criteria, GridPassSurface& surface, const GridPassLimits& limits)
      : criteria_(criteria), surface_(surface), limits_(limits) {}

  // Extends the pass from p0 to p1; a pass that does not continue starts with a drop at p0.
  void StepAlongSegment(const CVector2d& p0, const CVector2d& p1, bool continues);
  // The next parameter in (t, 1] along a segment of direction d (not normalised) and the given length, for the
  // contact normal at the current position. A step that comes out as zero is refused with "Bad input data.".
  double NextStepParameter(double t, const CVector2d& d, double length, const CVector3f& normal) const;
  // Sets the keep flags of the pass.
  void FinishPass();
  // Writes the pass as one profile (nothing for an empty pass); the line record is kept as the pass's
  // reference line.
  void WritePass(ToolpathBuilder& builder, const GridLineRecord* lineRecord);
  // Writes finished nodes of a pass stepped elsewhere, as WritePass writes the pass.
  void WritePass(ToolpathBuilder& builder, const GridLineRecord* lineRecord, std::span<const CToolPosition> nodes);
  // Moves every node of the pass to the spare list.
  void RecyclePass();

  const NodeList& Pass() const { return pass_; }
  std::size_t SpareCount() const { return spare_.size(); }
  // The most nodes one pass has held, and how many drops were made: base steps and refinement drops.
  std::size_t PeakPassNodes() const { return peakNodes_; }
  std::int64_t BaseDrops() const { return baseDrops_; }
  std::int64_t RefinementDrops() const { return refinementDrops_; }
  const GridLineRecord& ReferenceLine() const { return referenceLine_; }

private:
  using Node = NodeList::iterator;

  Node Insert(Node before, const CVector2d& point);
  void Remove(Node first, Node last);
  bool Exceeded(Node a, Node b) const { return criteria_.Exceeded(*a, *b); }
  bool Strict(Node n) const { return surface_.Classify(*n, false) >= 0.0; }
  bool Loose(Node n) const { return surface_.Classify(*n, true) >= 0.0; }
  CVector3f NormalOf(Node n) const { return n->contact.Normal(criteria_.Cutter()); }
  void Refine(Node last, Node added);
  void MarkRuns();
  void MarkTransitions();
  void MarkVerticalSteps();
  bool AlongRasterDirection(Node n) const;
  template <class Nodes>
  void Write(ToolpathBuilder& builder, const GridLineRecord* lineRecord, const Nodes& nodes);

  const CStepCriteria& criteria_;
  GridPassSurface& surface_;
  const GridPassLimits& limits_;
  NodeList pass_;
  NodeList spare_;
  GridLineRecord referenceLine_;
  std::size_t peakNodes_ = 0;
  std::int64_t baseDrops_ = 0;
  std::int64_t refinementDrops_ = 0;
};
