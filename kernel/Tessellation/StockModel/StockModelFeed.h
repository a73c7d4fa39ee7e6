#pragma once
// Stock models (the remaining material: an XY grid of nodes whose cells are two triangles, or polygons cut by
// the stock's cut points) fed to the surface walk's processors block by block and cell by cell. The stock model
// comes with its own subsystem; the walk reads it through the source below.

#include <cstdint>
#include <span>
#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "Tessellation/StockModel/StockModelRecords.h"

// The polygon records of a cut cell are the cell polygon's vertices (their table index selects the stock
// vertex).
using CStockPolygonRecord = CStockCellVertex;

// A triangle a cell keeps outside its code stream, in the stock evaluator's frame: the tool id of its colour
// and whether it is a wall face.
struct CStockExplicitTriangle {
  CStockCellVertex v[3];
  std::uint8_t tool = 0;
  std::uint8_t wall = 0;
  std::uint8_t insertFace = 0;  // a face of a zero-height wall: fed whatever its vertices' tools
};

// The four corners of a cell (lower left, lower right, upper left, upper right) and whether each side (left,
// right, bottom, top) carries cut points.
struct CStockCellNeighbourhood {
  int col = 0, row = 0;
  const CStockNode* corners[4] = {nullptr, nullptr, nullptr, nullptr};
  bool sideCut[4] = {false, false, false, false};
  bool AnyCut() const { return sideCut[0] || sideCut[1] || sideCut[2] || sideCut[3]; }
};

// Pieces built for a cell when the stock keeps no piece lists: records with their own points, in the stock
// evaluator's frame; a cell whose triangles the words cannot carry has them all in `triangles`.
struct CStockCellPieces {
  std::vector<CStockPolygonRecord> polygon;
  std::vector<std::uint16_t> words;
  std::vector<CStockPolygonRecord> cuts;
  std::vector<CStockExplicitTriangle> triangles;
};

inline constexpr int kEmptyStockColour = kStockUncutToolId;

class CStockModelFeedSource {
public:
  virtual ~CStockModelFeedSource() = default;
  // Nodes along each axis.
  virtual int NodeColumns() const = 0;
  virtual int NodeRows() const = 0;
  // Coarse blocks: block k of an axis covers fine indices list[k - 1] + 1 through list[k].
  virtual const std::vector<std::int32_t>& BlockBoundsX() const = 0;
  virtual const std::vector<std::int32_t>& BlockBoundsY() const = 0;
  virtual const CBox3f& BlockBox(int kx, int ky) const = 0;
  virtual const CStockNode& Node(int i, int j) const = 0;
  // The stock's vertex array and the vertex of node (i, j) in it.
  virtual const CVector3f* StockVertices() const = 0;
  virtual std::int32_t NodeVertex(int i, int j) const = 0;
  // zmin, zmax of a cell (columns and rows from 1), or null when the stock keeps no height table.
  virtual const float* CellZRange(int col, int row) const = 0;
  virtual const CBox3f& StockSurfaceBox() const = 0;
  virtual const CQuaternion& OwnRotation() const = 0;
  virtual std::uint8_t PolygonFlag() const = 0;
  // Stored pieces: empty for every cell when the stock keeps none.
  virtual bool KeepsPieceLists() const = 0;
  virtual std::span<const std::uint16_t> CellPieceWords(int col, int row) const = 0;
  virtual const std::vector<CStockPolygonRecord>& CutRecords() const = 0;
  virtual int CellCutStart(int col, int row) const = 0;
  // The stored triangles of a cell that keeps them outside its words; empty for the others.
  virtual std::span<const CStockExplicitTriangle> CellExplicitTriangles(int col, int row) const = 0;

  virtual CStockCellNeighbourhood GetStockCellNeighbourhood(int col, int row) const = 0;
  virtual std::vector<CStockPolygonRecord> BuildStockCellPolygon(const CStockCellNeighbourhood& cell,
                                                                 std::uint8_t flag) const = 0;
  virtual CStockCellPieces BuildStockCellPieces(const CStockCellNeighbourhood& cell, std::uint8_t flag) const = 0;
  // Appends copies of records i and j and of cut records k, k + 1 (the cut's points become the last two
  // records), runs the ring through the cut and returns k + 2.
  virtual int AddStockCutPoint(std::vector<CStockPolygonRecord>& polygon, int i, int j,
                               const std::vector<CStockPolygonRecord>& cuts, int k) const = 0;
};
