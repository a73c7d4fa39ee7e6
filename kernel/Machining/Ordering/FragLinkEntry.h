#pragma once
// The link record the frag orderer writes for every frag it emits: how the frag linker travels from the
// previous frag into this one. One record per ordered frag, plus a closing record after the last frag of a
// cluster that hands over the exit marker still pending.

#include <array>
#include <cstdint>

#include "Database/EntityKey.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"

namespace FragLinkKind {
// A short link that stays on the surface.
constexpr std::int32_t StayOnSurface = 1;
// An ordinary retract link; also the closing record of a cluster.
constexpr std::int32_t Retract = 2;
// A stay-on-surface link turned into a ramp along closed profiles.
constexpr std::int32_t ProfileRamp = 3;
// Consecutive area frags that continue each other.
constexpr std::int32_t AreaContinue = 4;
// An area frag entered from a height.
constexpr std::int32_t AreaLevelChange = 6;
}  // namespace FragLinkKind

struct FragLinkEntry {
  FragLinkEntry() = default;
  // A blank record of the kind: every key, integer and the height 0, default end records.
  explicit FragLinkEntry(std::int32_t kind) : Kind(kind) {}

  std::int32_t Kind = FragLinkKind::Retract;
  // Kind 3: the leading part of the previous closed frag and the trailing part of the new one, each as long as
  // the ramp distance, and the two frags themselves.
  CEntityKey PrevPiece;
  CEntityKey NewPiece;
  CEntityKey PrevFrag;
  CEntityKey NewFrag;
  // Kinds 4 and 6: the height of the level change.
  double Height = 0.0;
  // Further values of the order stage; the orderer leaves them 0.
  std::array<std::int32_t, 2> Values = {0, 0};
  // Lead markers of area frags: the exit of the previous open frag, the entry of this one.
  CEntityKey ExitMarker;
  CEntityKey EntryMarker;
  // Left at their defaults (id -1, kind 3) by the orderer; the linker fills them.
  std::array<CToolpathFragEnd, 5> Ends{};
};

// The name the frag linker knows the record by.
using LinkRecord = FragLinkEntry;
