#pragma once
// The evaluator of a stock model: the grid's vertices in one table (in the evaluator's frame), per-cell height
// ranges, the grid description the box sets read, a draw acceleration holding the split cells' code streams
// when memory allows, the shaded drawing by level of detail, vertex export, and the stock source of the
// surface feeding walk.

#include <cstdint>
#include <span>
#include <vector>

#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Tessellation/StockModel/StockCellTriangulator.h"
#include "Tessellation/StockModel/StockModel.h"
#include "Tessellation/StockModel/StockModelFeed.h"

// The colour of a tool id in a palette of n colours: uncut 1, tool 0 colour 0, then t + 1 while the palette
// has it, wrapping over colours 2 .. n - 1. A palette of two colours or fewer gives cut stock colour 0.
int StockToolColourIndex(int toolId, int paletteSize);

// Receives the vertices of the vertex export with the tool id that goes with each.
class CStockVertexConsumer {
public:
  virtual ~CStockVertexConsumer() = default;
  virtual void OnStockVertex(const CStockCellVertex* vertex, int toolId) = 0;
};

// What the VRML writer of the stock takes: one triangle with a palette colour.
class CStockVrmlTarget {
public:
  virtual ~CStockVrmlTarget() = default;
  virtual int PaletteSize() const = 0;
  virtual void AddTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int primitive, int colour) = 0;
};

// One triangle in the tool's colour: flat with its facet normal when asked or when the context shades flat,
// else with the vertices' own normals reversed.
void DrawStockTriangle(CGLDrawContext& context, const CVector3f* points, const std::uint8_t* const* normals,
                       int primitive, int toolId, bool flat);
void DrawStockCellTriangle(CGLDrawContext& context, const CStockCellVertex& a, const CStockCellVertex& b,
                           const CStockCellVertex& c, int primitive, int toolId, bool flat);
// Every triangle goes to the writer, wall or surface.
void EmitStockTriangleVrml(CStockVrmlTarget& writer, const CVector3f& a, const CVector3f& b, const CVector3f& c,
                           int primitive, int toolId);

// The XY grid of the stock as the box-set queries lay it over their cells.
struct CStockGridDescription {
  std::int32_t columns = 0, rows = 0;
  std::int64_t cellCount = 0;
  double xLo = kEmptyRangeLo, xHi = kEmptyRangeHi, yLo = kEmptyRangeLo, yHi = kEmptyRangeHi;
  CBox3f box;
  std::vector<double> xBounds, yBounds;
  double cellDiagonal = 0.0;
  double tolerance = 0.0;

  void SetFromStockGrid(const CStockModel& model, float zmin, float zmax);
};

class EvaStockModel : public EvaTessArea, public CStockModelFeedSource {
public:
  struct CellHeights {
    float zmin = 0.0f, zmax = 0.0f;
    std::uint32_t stamp = 0;
  };
  struct TriangleRange {
    std::int32_t first = 0, end = 0;
  };

  // Machining form: points turned by the stock's own angles, then by `rotation`.
  EvaStockModel(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  // Display form: drawn in the stock's frame, the context turned back by its angles.
  EvaStockModel(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  ~EvaStockModel() override = default;

  void Prepare() override;
  void DrawShaded(CGLDrawContext& context, float) override { DrawShadedAtDetail(context, 1.0f); }
  void DrawShadedAtDetail(CGLDrawContext& context, float detail);
  void SpoolVertices(CVertexSink& sink) override;
  void ExportVertices(CStockVertexConsumer& consumer);
  void DrawBlockCoarse(CGLDrawContext& context, int c0, int c1, int r0, int r1, float step, bool veryCoarse);
  void DrawBlockFine(CGLDrawContext& context, int c0, int c1, int r0, int r1);
  // Every triangle of the stock to the VRML writer: plain cells as two, split cells as their triangulation.
  void ExportVrml(CStockVrmlTarget& writer);

  // Built at construction when the free page file exceeds 399,999,999 bytes, or when forced.
  void BuildDrawAcceleration(bool force);
  bool HasDrawAcceleration() const { return accelerated_; }
  std::int32_t NodeFirstVertex(int column, int row) const {
    return nodeFirstVertex_[static_cast<std::size_t>(column + row * model_->NodeColumns())];
  }
  std::int32_t EdgePointVertex(int column, int row, bool onRowLine, int k) const;
  // Advances the visit stamp; when it wraps every cell's stamp is cleared and counting starts again at 1.
  void NextCellStamp();
  std::uint32_t CurrentStamp() const { return currentStamp_; }
  void SetCurrentStamp(std::uint32_t stamp) { currentStamp_ = stamp; }

  const CStockModel& Model() const { return *model_; }
  const CQuaternion& StockRotation() const { return ownRotation_; }
  const std::vector<CBox3f>& CellBoxes() const { return *cellBoxes_; }
  const std::vector<CellHeights>& CellHeightTable() const { return cellHeights_; }
  std::vector<CellHeights>& CellHeightTable() { return cellHeights_; }
  const CStockGridDescription& Grid() const { return grid_; }
  const std::vector<std::uint16_t>& CellTriangleIndices() const { return cellTriangleIndices_; }
  const std::vector<CStockCellVertex>& CellPolygons() const { return cellPolygons_; }
  const std::vector<TriangleRange>& CellTriangleRanges() const { return cellTriangleRanges_; }
  const std::vector<std::int32_t>& CellFirstPolygon() const { return cellFirstPolygon_; }
  // Bytes held by the vertex table, node table and cell heights, and by the acceleration.
  std::size_t EvaluatorBytes() const;
  std::size_t AccelerationBytes() const;

  // The stock source of the surface feeding walk.
  int NodeColumns() const override { return model_->NodeColumns(); }
  int NodeRows() const override { return model_->NodeRows(); }
  const std::vector<std::int32_t>& BlockBoundsX() const override { return model_->blockColumns; }
  const std::vector<std::int32_t>& BlockBoundsY() const override { return model_->blockRows; }
  const CBox3f& BlockBox(int kx, int ky) const override { return (*cellBoxes_)[model_->BlockBoxIndex(kx, ky)]; }
  const CStockNode& Node(int i, int j) const override { return model_->Node(i, j); }
  const CVector3f* StockVertices() const override { return rotatedVertices_.data(); }
  std::int32_t NodeVertex(int i, int j) const override { return NodeFirstVertex(i, j); }
  const float* CellZRange(int col, int row) const override;
  const CBox3f& StockSurfaceBox() const override { return areaBox_; }
  const CQuaternion& OwnRotation() const override { return ownRotation_; }
  std::uint8_t PolygonFlag() const override { return 0; }
  bool KeepsPieceLists() const override { return accelerated_; }
  std::span<const std::uint16_t> CellPieceWords(int col, int row) const override;
  const std::vector<CStockPolygonRecord>& CutRecords() const override { return cellPolygons_; }
  int CellCutStart(int col, int row) const override;
  std::span<const CStockExplicitTriangle> CellExplicitTriangles(int col, int row) const override;
  CStockCellNeighbourhood GetStockCellNeighbourhood(int col, int row) const override;
  std::vector<CStockPolygonRecord> BuildStockCellPolygon(const CStockCellNeighbourhood& cell,
                                                         std::uint8_t flag) const override;
  CStockCellPieces BuildStockCellPieces(const CStockCellNeighbourhood& cell, std::uint8_t flag) const override;
  int AddStockCutPoint(std::vector<CStockPolygonRecord>& polygon, int i, int j,
                       const std::vector<CStockPolygonRecord>& cuts, int k) const override;

private:
  // A split cell's triangles as stored (acceleration) or built now: visit(a, b, c, tool, wall, insertFace).
  template <class Visit>
  void ForEachSplitCellTriangle(const CStockGridCell& cell, Visit&& visit);
  void BuildGridVertices();
  void TakeModel();
  std::int32_t ComplexIndexOf(int col, int row) const { return model_->Node(col, row).complexIndex; }
  bool IsAccelerated(std::int32_t complexIndex) const {
    return accelerated_ && complexIndex >= 0 && static_cast<std::size_t>(complexIndex) < cellTriangleRanges_.size();
  }
  std::int64_t CellIndex(int col, int row) const {
    return static_cast<std::int64_t>(row - 1) * (model_->NodeColumns() - 1) + (col - 1);
  }
  // The kept triangles of a cell in the stock's frame (the drawing) or in the evaluator's (the feed).
  std::span<const CStockExplicitTriangle> KeptTriangles(int col, int row, bool evaluatorFrame) const;
  CStockCellVertex ToEvaluatorFrame(CStockCellVertex v) const {
    if (!ownRotation_.IsIdentity()) v.position = ownRotation_.Rotate(v.position);
    return v;
  }
  void EndPrimitive(CGLDrawContext& context);
  void EndStrip(CGLDrawContext& context);
  void Draw(CGLDrawContext& context, const CStockCellVertex& a, const CStockCellVertex& b, const CStockCellVertex& c,
            int primitive, int toolId, bool flat);
  void DrawCorners(CGLDrawContext& context, const CVector3f& p0, const CStockNode* n0, const CVector3f& p1,
                   const CStockNode* n1, const CVector3f& p2, const CStockNode* n2, int primitive, int toolId);
  void DrawTriangulation(CGLDrawContext& context, const CStockCellTriangulator& t);

  const CStockModel* model_ = nullptr;
  std::vector<std::int32_t> nodeFirstVertex_;
  mutable CStockVertexList cellScratch_;
  CQuaternion ownRotation_;
  std::vector<CBox3f> rotatedCellBoxes_;
  const std::vector<CBox3f>* cellBoxes_ = nullptr;
  std::vector<std::uint16_t> cellTriangleIndices_;
  std::vector<CStockCellVertex> cellPolygons_;
  std::vector<TriangleRange> cellTriangleRanges_;
  std::vector<std::int32_t> cellFirstPolygon_;
  // Cells whose triangles the codes cannot carry: (cell index, first, count) into keptTriangles_, by cell.
  struct KeptRange {
    std::int64_t cell = 0;
    std::int32_t first = 0, count = 0;
  };
  std::vector<KeptRange> keptRanges_;
  std::vector<CStockExplicitTriangle> keptTriangles_;
  std::vector<CStockExplicitTriangle> rotatedKeptTriangles_;
  std::vector<CellHeights> cellHeights_;
  float heightLo_ = kEmptyRangeLoF, heightHi_ = kEmptyRangeHiF;
  std::uint32_t currentStamp_ = 1;
  CStockGridDescription grid_;
  bool accelerated_ = false;
  int primitive_ = 0;  // the primitive the drawing has open, 0 for none
};

void RegisterStockModelEvaluator();
