#pragma once
// Tool box sets over toolpath frags. A frag is read through its move walk; the toolpath entities provide the
// frags and their walks, this layer only says what a walk must answer.

#include <memory>
#include <vector>

#include "Geometry/Box3f.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Tessellation/Entities/ToolpathMoveSource.h"

// One walk over the moves of a frag, holding read access to its toolpath until it is destroyed.
class CToolBoxMoveWalk : public CToolpathMoveSource {
public:
  // The code index of the current vertex word in the frag's sub-path.
  virtual int CurrentIndex() const = 0;
  // From now on every point read (move ends, centres, the frag's end positions) takes this height; the
  // current move is read again.
  virtual void SetHeight(double z) = 0;
};

// What the walkers read of one frag.
class CToolBoxFrag {
public:
  virtual ~CToolBoxFrag() = default;
  virtual CBox3f Box() const = 0;
  // The frag belongs to a toolpath at one height.
  virtual bool HasLevel() const = 0;
  virtual double Level() const = 0;
  // Starts at the frag's start position with its first move read.
  virtual std::unique_ptr<CToolBoxMoveWalk> OpenMoves(bool againstDirection) const = 0;
};

class CTessBoundaryCollection;

class EvaToolBoxFrags : public ToolBoxSet {
public:
  using ToolBoxSet::ToolBoxSet;

  // The entity as a boundary collection; null for sets built from a list.
  const CTessBoundaryCollection* collection = nullptr;
  std::vector<std::unique_ptr<CToolBoxFrag>> frags;
};

class EvaToolBoxBoundaries : public EvaToolBoxFrags {
public:
  using EvaToolBoxFrags::EvaToolBoxFrags;
};
