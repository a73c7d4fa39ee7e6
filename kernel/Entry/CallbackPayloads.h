#pragma once
// The records that the kernel entry hands to its caller's callback: packed, little-endian (the host's order on
// every platform the kernel is built for), laid out exactly as the caller reads them.

#include <cstdint>

namespace CallbackCode {
constexpr int Status = 100;
constexpr int Progress = 200;
constexpr int ToolpathHeader = 300;
constexpr int Point = 400;
constexpr int Arc = 500;
constexpr int HorizontalToolpath = 600;
constexpr int ToolpathEnd = 700;
constexpr int BoundaryStart = 800;
constexpr int BoundaryPoint = 900;
constexpr int BoundaryArc = 1000;
constexpr int BoundaryEnd = 1100;
constexpr int RapidBreak = 1200;
}  // namespace CallbackCode

// The status word of a status record (code 100).
enum class EntryStatus : std::int32_t {
  PlanFailed = 101,
  MacroRejected = 102,
  NoMacroPath = 103,
  PollingStopped = 104,
  Exception = 105,
  NoOutput = 106,
};

#pragma pack(push, 1)
struct StatusPayload {
  std::int32_t value;
  std::int32_t status;
};
struct ProgressPayload {
  std::int32_t planType;
  std::int32_t percent;
  std::int16_t reply;
};
struct ToolpathHeaderPayload {
  std::int32_t lineCount;
  std::int32_t arcCount;
  std::int32_t reserved;
  std::int16_t reply;
};
struct PointPayload {
  double x, y, z;
  std::int32_t feedType;
};
struct ArcPayload {
  double centre[3];
  double radius;
  double normal[3];
  double start[3];
  double end[3];
  std::int32_t feedType;
};
struct BoundaryPointPayload {
  double x, y, z;
};
struct BoundaryArcPayload {
  double centre[3];
  double radius;
  double normal[3];
  double start[3];
  double end[3];
};
#pragma pack(pop)

static_assert(sizeof(StatusPayload) == 8);
static_assert(sizeof(ProgressPayload) == 10);
static_assert(sizeof(ToolpathHeaderPayload) == 14);
static_assert(sizeof(PointPayload) == 28);
static_assert(sizeof(ArcPayload) == 108);
static_assert(sizeof(BoundaryPointPayload) == 24);
static_assert(sizeof(BoundaryArcPayload) == 104);
