#pragma once
// The morphed passes evaluator: the drive boundaries (joined by connectors when there are exactly two of a
// kind) become a graph whose three- and four-sided faces are filled with passes morphing from one side to the
// opposite one. The grid frame trims each pass to the boundaries as it is made, drops the kept ones onto the
// part, stores them and links each to its neighbours.

#include <memory>
#include <vector>

#include "Plans/Passes/GridPassesPlan.h"
#include "Plans/Passes/MorphedPassesMorph.h"
#include "Templates/TypedDtbObjectPtrR.h"

class CTessBoundary;

class EvaMorphedPassesPlan : public EvaGridPassesPlan {
public:
  using EvaGridPassesPlan::EvaGridPassesPlan;
  ~EvaMorphedPassesPlan() override;

  const MorphGraph& Graph() const { return graph_; }
  const std::vector<MorphPassRecord>& PassRecords() const { return records_; }
  // The drive boundaries of the last run, connectors last.
  const std::vector<CEntityKey>& DriveBoundaryKeys() const { return driveKeys_; }

protected:
  // Lays out, trims and records every pass.
  void BuildPasses() override;
  // Records the precedences between this pass and the passes stored before it.
  void LinkGroupOutputs(std::size_t group) override;
  // Passes are trimmed one at a time: only the newest line is joined.
  void JoinSegmentGaps(GridSegments& segments, const GridLineStore& store, double maxGap) override;

private:
  using BoundaryHolder = std::unique_ptr<CEntityHolderR<CTessBoundary>>;
  void ReadDriveBoundaries(std::vector<BoundaryHolder>& holders);
  void AddConnectors(std::vector<BoundaryHolder>& holders);
  void AddConnector(std::vector<BoundaryHolder>& holders, const CVector3f& a, const CVector3f& b, bool perpendicular);
  MorphPassSettings ReadSettings();

  MorphGraph graph_;
  std::vector<MorphPassRecord> records_;
  std::vector<CEntityKey> driveKeys_;
  std::size_t joinFrom_ = 0;
};

void RegisterMorphedPassesEvaluator();
