/*
 * Defines passive data only: scoped one-byte enumerations, a vector and a move record, with no
 * function beyond a vector comparison. A computed toolpath is a TPathArray of TCNCMove records,
 * each tagged with its kind. Because ordinals are stored in files, inserting or reordering
 * enumerators changes what existing files mean.
 */
#pragma once
// The enumerations of moves, strategies, plan states and cuts, with the ordinals the files store, and the move
// record of a computed toolpath.

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct TVector3f {
  float X = 0, Y = 0, Z = 0;
  // Compares exactly, component by component, with no tolerance; a NaN equals nothing, not even
  // itself.
  friend bool operator==(const TVector3f&, const TVector3f&) = default;
};

enum class TCNCMoveType : std::uint8_t {
  cncZFeed, cncContourMove, cncRoughingMove, cncRapid, cncSelectRoughTool, cncSelectTool, cncSetZPlane,
  cncContourArc
};

enum class TMachiningType : std::uint8_t {
  mtAreaClear, mtHorizontalArea, mtRasterRoughing, mtRaster, mtCornerOffset, mtConstStepover, mtPencil,
  mtParallelPencil, mtWaterLine, mtSpiral, mtCombi, mtBaseRaster
};
// Must be raised together with TMachiningType; the language does not tie the two.
inline constexpr int kMachiningTypeCount = 12;

enum class TStatus : std::uint8_t { stEnabled, stDisabled, stReCalculate };
enum class TCutType : std::uint8_t { ctXOnly, ctYOnly, ctXthenY, ctYthenX };
enum class TCutPlaneType : std::uint8_t { cpMiddle, cpBottom, cpValue };

// Entry i names the type with ordinal i, so mtRaster, ordinal 3, is "Raster Finishing". A missing
// name would leave an empty text at the end rather than stop the build.
inline const std::array<QString, kMachiningTypeCount> TMachiningTypeNames = {
    QStringLiteral("Area Clearance (Z Level Roughing)"),
    QStringLiteral("Horizontal (Flat) Area Clearance"),
    QStringLiteral("Raster Roughing"),
    QStringLiteral("Raster Finishing"),
    QStringLiteral("Corner Offset Finishing"),
    QStringLiteral("Constant Stepover Finishing"),
    QStringLiteral("Pencil Pass Machining"),
    QStringLiteral("Parallel Pencil Pass Machining"),
    QStringLiteral("Waterline - Z Level contour passes"),
    QStringLiteral("Spiral Finishing"),
    QStringLiteral("Raster + Waterline Combo"),
    QStringLiteral("Base Raster Finishing")};

struct TCNCMove {
  TVector3f EndV;
  TVector3f CentreV;
  TVector3f NormalV;
  TCNCMoveType CNCMovetype = TCNCMoveType::cncZFeed;
  bool FirstPass = false;
};

using TPathArray = std::vector<TCNCMove>;
using TToolArray = std::vector<std::vector<std::int32_t>>;
