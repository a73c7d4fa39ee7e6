#pragma once
// The stock left after machining (entity type 5105): an XY grid of nodes with the machined height, a packed
// normal and the tool that cut it last, and samples on the grid edges across which the stock jumps. Draw blocks
// with their boxes let the drawing skip what lies outside the view.

#include <cstdint>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "Tessellation/StockModel/StockModelRecords.h"
#include "Tessellation/Entities/TessBase.h"

class CProgressScope;

// The samples addressed by one node's complex index: on the edge from node (i, j - 1) and from node (i - 1, j).
struct CStockComplexCell {
  std::vector<CStockEdgeSample> yEdge;
  std::vector<CStockEdgeSample> xEdge;
};

class CStockModel : public CTessAreaBase {
public:
  static constexpr std::int32_t kTypeNumber = 5105;
  static constexpr std::int32_t kClassVersion = 4;

  CStockModel() : CTessAreaBase(kTypeNumber) {}
  ~CStockModel() override = default;
  void Write(EntityArchive& archive) const override;
  // Versions 4 and 2. Every count is checked against the bytes left and the grid's invariants before it sizes
  // anything: a bad value is 8012, a record that ends early 8009.
  void Read(EntityArchive& archive) override;

  // Sets the diagonal bit of every node from the plain cells' preferences, flooding each region from its
  // clearest cells; split cells end with bit 0. Cancellation leaves the nodes unchanged.
  void ChooseDiagonals(CProgressScope& progress);
  // Fills the sized block boxes and the entity's own box.
  void ComputeBlockBoxes();

  int NodeColumns() const { return static_cast<int>(xs.size()); }
  int NodeRows() const { return static_cast<int>(ys.size()); }
  const CStockNode& Node(int i, int j) const { return nodes[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * xs.size()]; }
  CStockNode& Node(int i, int j) { return nodes[static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * xs.size()]; }
  // The node's samples, or null when its complex index carries none.
  const CStockComplexCell* ComplexCellOf(const CStockNode& node) const {
    return node.complexIndex >= 0 && static_cast<std::size_t>(node.complexIndex) < complexCells.size()
               ? &complexCells[static_cast<std::size_t>(node.complexIndex)]
               : nullptr;
  }
  // A sample's point on the x edge (from node i - 1 to i at row j) and on the y edge (from row j - 1 to j).
  CVector3f XEdgePoint(int i, int j, const CStockEdgeSample& s) const {
    return {StockLerp(xs[static_cast<std::size_t>(i - 1)], xs[static_cast<std::size_t>(i)], s.position), ys[static_cast<std::size_t>(j)], s.z};
  }
  CVector3f YEdgePoint(int i, int j, const CStockEdgeSample& s) const {
    return {xs[static_cast<std::size_t>(i)], StockLerp(ys[static_cast<std::size_t>(j - 1)], ys[static_cast<std::size_t>(j)], s.position), s.z};
  }
  std::size_t BlockBoxIndex(int a, int c) const {
    return static_cast<std::size_t>(a - 1) * (blockRows.size() - 1) + static_cast<std::size_t>(c - 1);
  }

  std::vector<float> xs;
  std::vector<float> ys;
  std::vector<std::int32_t> blockColumns;
  std::vector<std::int32_t> blockRows;
  std::vector<CBox3f> blockBoxes;
  std::vector<CStockNode> nodes;
  std::vector<CStockComplexCell> complexCells;
  std::int32_t complexIndexCount = 0;
  bool finished = false;
  CRotationAngles toolRotation;
};

// One cell (or a block of cells spanning several columns and rows) as its consumers read it.
struct CStockGridCell {
  std::int32_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
  const CStockNode* nodeBL = nullptr;
  const CStockNode* nodeTL = nullptr;
  const CStockNode* nodeBR = nullptr;
  const CStockNode* nodeTR = nullptr;
  CVector3f cornerBL, cornerTL, cornerBR, cornerTR;
  bool top = false, right = false, bottom = false, left = false;

  void Set(int i0_, int i1_, int j0_, int j1_, const CStockModel& model);
  bool IsSplit() const { return top || right || bottom || left; }
  float DiagonalPreference() const;
};

// Positive when the midpoint of q0-q2 lies further from the corners' tangent planes than that of q1-q3.
float DiagonalDeviation(const CVector3f q[4], const CVector3f n[4]);

void RegisterStockModelClass();
