#pragma once
// The kinds of stored toolpath: rapid, rapid break, ramp, mill and its waterline, slice and area families,
// drilling and external toolpaths. Each differs from its base by its type number, its record and, for a few,
// fields of their own.

#include <cstdint>
#include <utility>
#include <vector>

#include "Tessellation/Entities/TessBoundary.h"

namespace ToolpathType {
constexpr std::int32_t Unclassified = 5070;
constexpr std::int32_t Rapid = 5072;
constexpr std::int32_t RapidBreak = 5073;
constexpr std::int32_t Mill = 5076;
constexpr std::int32_t RampUp = 5077;
constexpr std::int32_t RampDown = 5078;
constexpr std::int32_t External = 5088;
constexpr std::int32_t Drilling = 5089;
constexpr std::int32_t AreaClear = 5113;
constexpr std::int32_t HorizontalArea = 5114;
constexpr std::int32_t Waterline = 5115;
constexpr std::int32_t CoreRoughing = 5117;
constexpr std::int32_t StockModelSlice = 5037;
constexpr std::int32_t Boundary = 5036;
// Old archives refer to it in the first geometry key of ramps and rapids; it is no entity type any more.
constexpr std::int32_t RetiredGeometryReference = 5111;
}  // namespace ToolpathType

class CTessToolpathRapid : public CTessToolpath {
public:
  explicit CTessToolpathRapid(std::int32_t type = ToolpathType::Rapid) : CTessToolpath(type) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTessToolpathRapidBreak : public CTessToolpathRapid {
public:
  CTessToolpathRapidBreak() : CTessToolpathRapid(ToolpathType::RapidBreak) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// Ramp up (5077) and ramp down (5078).
class CTessToolpathRamp : public CTessToolpath {
public:
  explicit CTessToolpathRamp(std::int32_t type) : CTessToolpath(type) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTessToolpathMill : public CTessToolpath {
public:
  explicit CTessToolpathMill(std::int32_t type = ToolpathType::Mill) : CTessToolpath(type) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTessToolpathWaterline : public CTessToolpathMill {
public:
  explicit CTessToolpathWaterline(std::int32_t type = ToolpathType::Waterline) : CTessToolpathMill(type) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  float levelValue1 = 0.0f;
  float levelValue2 = 0.0f;
};

using SubpathPair = std::pair<std::int32_t, std::int32_t>;

// A toolpath that clears a flat region, carrying the region's outlines beside its own moves.
class CTessToolpathHorizontalArea : public CTessToolpathWaterline {
public:
  explicit CTessToolpathHorizontalArea(std::int32_t type = ToolpathType::HorizontalArea) : CTessToolpathWaterline(type) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // The whole geometry of a new area toolpath: region polylines index-aligned with the toolpath's own.
  void SetRegionGeometry(const CMsArrayView& store, const CGridCView* polylineViews, int polylineCount,
                         const CGridCView* regionViews, int regionCount, CEntityKey key);
  bool HasSubpathPair(std::int32_t a, std::int32_t b) const;
  bool HasSubpathPairReversed(std::int32_t a, std::int32_t b) const;

  CEntityKey regionKey;
  std::vector<SubpathPair> subpathPairs;
  double profileDiameter = 0.0;
  std::vector<GridC> regionPolylines;
  std::vector<std::vector<SubpathPair>> pairLists;
};

class CTessToolpathAreaClear : public CTessToolpathHorizontalArea {
public:
  explicit CTessToolpathAreaClear(std::int32_t type = ToolpathType::AreaClear) : CTessToolpathHorizontalArea(type) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTessToolpathCoreRoughing : public CTessToolpathAreaClear {
public:
  CTessToolpathCoreRoughing() : CTessToolpathAreaClear(ToolpathType::CoreRoughing) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTess2DStockModelSlice : public CTessToolpathMill {
public:
  CTess2DStockModelSlice() : CTessToolpathMill(ToolpathType::StockModelSlice) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CTessToolpathDrilling : public CTessToolpath {
public:
  CTessToolpathDrilling() : CTessToolpath(ToolpathType::Drilling) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// A toolpath imported from outside; its frags take its own move class.
class CExternalToolpath : public CTessToolpath {
public:
  CExternalToolpath() : CTessToolpath(ToolpathType::External) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  void SetMoveClass(std::int32_t value) { moveClass = value; }
  std::int32_t GetMoveClass() const { return moveClass; }
  // The copy of the moves, then the source's move class. The source must be an external toolpath
  // (std::bad_cast otherwise, after the moves are copied).
  virtual void CopyFromExternalMoves(CToolpathMoveSource& moves, const CEntityBase& source,
                                     const CEntityKey& workPlaneKey, double planarTolerance,
                                     double verticalTolerance, CQuaternion before, CQuaternion after);

  std::int32_t moveClass = 0;
};

void WriteTessToolpathHorizontalArea(EntityArchive& archive, const CTessToolpathHorizontalArea& toolpath);
void ReadTessToolpathHorizontalArea(EntityArchive& archive, CTessToolpathHorizontalArea& toolpath);
void WriteTessToolpathAreaClear(EntityArchive& archive, const CTessToolpathAreaClear& toolpath);
void ReadTessToolpathAreaClear(EntityArchive& archive, CTessToolpathAreaClear& toolpath);
// The read shared by rapids and ramps.
void ReadTessToolpathRamp(EntityArchive& archive, CTessToolpath& toolpath);

// Registers the toolpath kinds and the frag with the entity factory.
void RegisterToolpathEntityClasses();
