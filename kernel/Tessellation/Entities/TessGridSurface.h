#pragma once
// Surface tessellations made in parameter space: a vertex grid laid out in rectangular patches whose cells
// are present or absent, with a parameter point (and optionally a normal) per vertex. The trimmed form keeps
// only the cells the trim leaves whole and covers the cut cells with strips over the same vertices.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Tessellation/Entities/TessBase.h"
#include "Tessellation/Entities/TessStrip.h"

class EvaSurface;

namespace TessGridSurfaceType {
constexpr std::int32_t Untrimmed = 5030;
constexpr std::int32_t Trimmed = 5032;
constexpr std::int32_t BrokenTrimmed = 5042;
constexpr std::int32_t UnparametrizedQuad = 5043;
constexpr std::int32_t UnparametrizedTria = 5044;
}  // namespace TessGridSurfaceType

// Bits 0-23 of a grid word index the vertex; bits 28-31 hold the state of the cell whose lower corner it is.
namespace GridWord {
constexpr std::uint32_t kIndexMask = 0x00FFFFFFu;
constexpr int kStateShift = 28;
constexpr int kPresent = 4;
constexpr int kOutlined = 6;  // cut, and its triangulation failed
constexpr int Index(std::uint32_t w) { return static_cast<int>(w & kIndexMask); }
constexpr int State(std::uint32_t w) { return static_cast<int>(w >> kStateShift); }
// The untrimmed grids mark every node as existing (kind 1) with its cell present.
constexpr std::uint32_t Make(int index, int state = kPresent) {
  return (static_cast<std::uint32_t>(index) & kIndexMask) | 0x01000000u |
         (static_cast<std::uint32_t>(state) << kStateShift);
}
}  // namespace GridWord

struct CTessGridPatch {
  std::vector<std::uint32_t> words;  // node (j, k) at j + k * nu
  CBox3f box;
  std::int32_t nu = 0;
  std::int32_t nv = 0;

  std::uint32_t Word(int j, int k) const { return words[static_cast<std::size_t>(j + k * nu)]; }
  // The words cover the nu x nv nodes, and neither count runs past them: a loop over one count alone (a patch
  // 0 wide and 10^9 long) must be as short as the words.
  bool CountsFitWords() const {
    const std::size_t held = words.size();
    if (nu < 0 || nv < 0) return false;
    const auto u = static_cast<std::size_t>(nu), v = static_cast<std::size_t>(nv);
    return u <= held && v <= held && u * v <= held;
  }
  // The cell with lower corner (a, b); a cell outside the patch counts as absent.
  bool HasCell(int a, int b, int state = GridWord::kPresent) const {
    return a >= 0 && b >= 0 && a < nu - 1 && b < nv - 1 && GridWord::State(Word(a, b)) == state;
  }
};

// Calls visit(index) once for every vertex of the present cells, at the first present cell (columns outer, rows
// inner) that has it as a corner: each cell's upper-right corner, then its upper-left, lower-right and lower-left
// corners unless an earlier present cell shares them.
template <class VisitFn>
void ForEachCellVertex(const CTessGridPatch& patch, VisitFn&& visit) {
  for (int a = 0; a + 1 < patch.nu; ++a)
    for (int b = 0; b + 1 < patch.nv; ++b) {
      if (!patch.HasCell(a, b)) continue;
      const bool left = patch.HasCell(a - 1, b), below = patch.HasCell(a, b - 1);
      visit(GridWord::Index(patch.Word(a + 1, b + 1)));
      if (!left && !patch.HasCell(a - 1, b + 1)) visit(GridWord::Index(patch.Word(a, b + 1)));
      if (!below) visit(GridWord::Index(patch.Word(a + 1, b)));
      if (!left && !below && !patch.HasCell(a - 1, b - 1)) visit(GridWord::Index(patch.Word(a, b)));
    }
}

// A projected point's grid position; the last word is its caller's.
struct CProjectionSample {
  double u = 0.0;
  double v = 0.0;
  CVector3f point;
  std::int32_t data = 0;
};

class CTessUntrimmedSurface : public CTessAreaBase {
public:
  explicit CTessUntrimmedSurface(std::int32_t typeNumber = TessGridSurfaceType::Untrimmed)
      : CTessAreaBase(typeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Takes the grid and grows every patch box, and the entity box, by the vertices of its present cells.
  void AssignGrid(std::vector<CVector3f> points, std::vector<CVector2d> parameterPoints,
                  std::vector<CTessGridPatch> gridPatches, CInterval uRange, CInterval vRange, CEntityKey source,
                  bool flag);
  void GrowPatchBoxes();

  // The grid's point at (u, v), clamped into the parameter box; (-1, -2, -3) when no patch holds it, with
  // found (when given) false then.
  CVector3f PointAtParameter(double u, double v, bool* found = nullptr) const;
  // Gives each sample in turn the grid position nearest to point that lies outside the parameter windows of
  // the samples before it.
  void RefineProjections(std::vector<CProjectionSample>& samples, const CVector3f& point, double uWindow,
                         double vWindow) const;
  // The worst deviation of the present cells from the surface; count: samples still beyond the tolerance.
  virtual double MeasureDeviation(EvaSurface& surface, double tolerance, int* count) const;
  // One unit normal per parameter point from the source entity's evaluator, once.
  virtual void ComputeNormals(int representation);
  // The grid of another untrimmed surface, its vertices through the work plane; normals are not copied.
  void CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) override;
  virtual CEntityKey GetSourceKey() const { return sourceKey; }

  std::vector<CVector3f> vertices;
  bool normalsValid = false;
  std::vector<CVector3f> normals;
  std::vector<CVector2d> parameters;
  double uMin = kEmptyRangeLo, uMax = kEmptyRangeHi, vMin = kEmptyRangeLo, vMax = kEmptyRangeHi;
  std::vector<CTessGridPatch> patches;
};

class CTessTrimmedSurface : public CTessUntrimmedSurface {
public:
  explicit CTessTrimmedSurface(std::int32_t typeNumber = TessGridSurfaceType::Trimmed)
      : CTessUntrimmedSurface(typeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // The grid as for the untrimmed form, plus the trim strips, whose boxes grow by their triangles' vertices.
  void Assign(std::vector<CVector3f> points, std::vector<CVector2d> parameterPoints,
              std::vector<CTessGridPatch> gridPatches, std::vector<CTessStrip> strips, CEntityKey source);
  void Assign(std::vector<CVector3f> points, std::vector<CVector2d> parameterPoints,
              std::vector<CTessGridPatch> gridPatches, std::vector<CTessStrip> strips, CEntityKey source,
              CEntityKey net, CEntityKey exteriorPCurve, const EntityList& interiorPCurves, bool flag);
  // The present cells as for the untrimmed form, then every triangle of the trim strips.
  double MeasureDeviation(EvaSurface& surface, double tolerance, int* count) const override;
  // The source of the net (the CAD surface); a missing net fails as its typed reference does.
  CEntityKey GetSourceKey() const override;
  // The pcurve keys, exterior first; the net is not a dependency.
  void AddDependencyKeys(EntityList& keys) const override;
  // The grid as for the untrimmed form, then the net and the trim strips; the pcurves stay behind.
  void CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) override;
  // Its regions draw in as many colours as its attributes hold: the last slot's index.
  int GetHighestColourIndex() const override { return AttributeValueCountLess1(); }
  // The size of the attributes' colour list minus one; -1 for an entity without attributes.
  int AttributeValueCountLess1() const;

  std::vector<CTessStrip> trimStrips;
  CEntityKey netKey;
  CEntityKey exteriorPCurveKey;
  EntityList interiorPCurveKeys{false};
};

// A trimmed surface whose trimming went wrong, with what went wrong.
class CTessBadTrimmedSurface : public CTessTrimmedSurface {
public:
  CTessBadTrimmedSurface() : CTessTrimmedSurface(TessGridSurfaceType::BrokenTrimmed) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  std::int32_t regionsValid = 0;  // -1 when the trim regions were consistent
  std::int32_t failedCells = 0;
  double maxRangeExcess = 0.0;
  // Carried unchanged from older records.
  std::int32_t reserved = 0;
  CString note;
};

void WriteTessUntrimmedSurface(EntityArchive& archive, const CTessUntrimmedSurface& entity);
void ReadTessUntrimmedSurface(EntityArchive& archive, CTessUntrimmedSurface& entity);
void WriteTessTrimmedSurface(EntityArchive& archive, const CTessTrimmedSurface& entity);
void ReadTessTrimmedSurface(EntityArchive& archive, CTessTrimmedSurface& entity);
void WriteTessBadTrimmedSurface(EntityArchive& archive, const CTessBadTrimmedSurface& entity);
void ReadTessBadTrimmedSurface(EntityArchive& archive, CTessBadTrimmedSurface& entity);

// Puts the grid surface kinds into the entity factory (5030, 5032, 5042, 5043, 5044).
void RegisterTessGridSurfaceClasses();
