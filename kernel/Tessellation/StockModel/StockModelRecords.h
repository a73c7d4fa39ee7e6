#pragma once
// The fixed-size records of the stock model: grid nodes, samples on grid edges where the stock jumps, and the
// vertices of a split cell's polygon. Nodes and samples are stored, read and fed exactly as they lie here.

#include <cmath>
#include <cstdint>

#include "Geometry/Coordinates.h"

inline constexpr std::uint8_t kStockToolIdMask = 0x3f;
inline constexpr std::uint8_t kStockUncutToolId = 0x3f;
inline constexpr std::uint8_t kStockDiagonalBit = 0x40;

// A unit normal in three bytes: each component n as clamp(round(n * 128) + 128, 0, 255).
struct CPackedNormal {
  std::uint8_t x = 128, y = 128, z = 255;

  static std::uint8_t PackComponent(double n) {
    const double r = std::round(n * 128.0) + 128.0;  // halves away from zero
    return static_cast<std::uint8_t>(r < 0.0 ? 0.0 : r > 255.0 ? 255.0 : r);
  }
  static CPackedNormal Pack(const CVector3f& n) { return {PackComponent(n.x), PackComponent(n.y), PackComponent(n.z)}; }
  // The unit vector again; a zero vector stays zero.
  static CVector3f Decode(const std::uint8_t* bytes) {
    const float x = (static_cast<int>(bytes[0]) - 128) * 0.0078125f, y = (static_cast<int>(bytes[1]) - 128) * 0.0078125f,
                z = (static_cast<int>(bytes[2]) - 128) * 0.0078125f;
    float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) length = 1.0f;
    return {x / length, y / length, z / length};
  }
  CVector3f Decode() const {
    const std::uint8_t bytes[3] = {x, y, z};
    return Decode(bytes);
  }
};

struct CStockNode {
  float z = 0.0f;
  float z2 = 0.0f;
  std::uint8_t normal[3] = {128, 128, 255};
  std::uint8_t flags = kStockUncutToolId;
  std::int32_t complexIndex = -1;

  int ToolId() const { return flags & kStockToolIdMask; }
  int Colour() const { return ToolId(); }
  bool IsCut() const { return ToolId() != kStockUncutToolId; }
  bool OtherDiagonal() const { return (flags & kStockDiagonalBit) != 0; }
  CVector3f Normal() const { return CPackedNormal::Decode(normal); }
};
static_assert(sizeof(CStockNode) == 16);

struct CStockEdgeSample {
  float z = 0.0f;
  float z2 = 0.0f;
  std::uint8_t normal[3] = {128, 128, 255};
  std::uint8_t flags = kStockUncutToolId;
  std::uint16_t position = 0;  // t = position / 65536 along the edge
  std::uint8_t wallAfter = 0;
  std::uint8_t wallBefore = 0;

  int ToolId() const { return flags & kStockToolIdMask; }
};
static_assert(sizeof(CStockEdgeSample) == 16);

// Sides of a cell a polygon vertex lies on: one bit per side, corners carry two.
namespace StockSide {
constexpr std::uint16_t Top = 0x0001, TopRight = 0x0011, Right = 0x0010, BottomRight = 0x0110, Bottom = 0x0100,
                        BottomLeft = 0x1100, Left = 0x1000, TopLeft = 0x1001;
constexpr bool Common(std::uint16_t a, std::uint16_t b) { return (a & b) != 0; }
constexpr bool IsCorner(std::uint16_t code) { return (code & 0x0101) != 0 && (code & 0x1010) != 0; }
}  // namespace StockSide

struct CStockCellVertex {
  CVector3f position;
  std::uint16_t sideCode = 0;
  std::uint8_t normal[3] = {128, 128, 255};
  std::uint8_t flags = kStockUncutToolId;
  std::uint8_t wallAfter = 0;
  std::uint8_t wallBefore = 0;
  std::int32_t tableIndex = -1;  // into the evaluator's shared vertex table
  std::int32_t next = 0;

  int ToolId() const { return flags & kStockToolIdMask; }
  int Colour() const { return ToolId(); }
  bool IsCut() const { return ToolId() != kStockUncutToolId; }
  CVector3f Normal() const { return CPackedNormal::Decode(normal); }
};
static_assert(sizeof(CStockCellVertex) == 28);

// lerp(e0, e1, t): e0 when the two are equal, else (1 - t) e0 + t e1, rounded to float.
inline float StockLerp(float e0, float e1, std::uint16_t position) {
  if (e0 == e1) return e0;
  const double t = position / 65536.0;
  return static_cast<float>((1.0 - t) * e0 + t * e1);
}
