// The region data of the horizontal-area family: outlines, the main outline's diameter, the shared region's
// key and the pairs of sub-paths the area planner records.

#include <algorithm>
#include <map>

#include "Database/Archive/EntityArchive.h"
#include "Geometry/Polylines/RegionDiameter.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/PolylineBox.h"
#include "Tessellation/Entities/TessArchive.h"
#include "Database/Archive/EntityGeometryArchive.h"

namespace {

constexpr std::int32_t kHorizontalAreaVersion = 2;
constexpr std::int32_t kAreaClearVersion = 2;
constexpr std::int32_t kMainProfileTag = 30;

void WritePairs(EntityArchive& archive, const std::vector<SubpathPair>& pairs) {
  archive.WriteInt(static_cast<std::int32_t>(pairs.size()));
  for (const SubpathPair& p : pairs) archive.WriteInt(p.first).WriteInt(p.second);
}

std::vector<SubpathPair> ReadPairs(EntityArchive& archive) {
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<SubpathPair> pairs;
  pairs.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t a = archive.ReadInt();
    pairs.emplace_back(a, archive.ReadInt());
  }
  return pairs;
}

std::vector<std::vector<SubpathPair>> ReadPairLists(EntityArchive& archive) {
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<std::vector<SubpathPair>> lists;
  lists.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) lists.push_back(ReadPairs(archive));
  return lists;
}

std::vector<std::int32_t> ReadIntList(EntityArchive& archive) {
  const std::int32_t count = ReadRecordCount(archive);
  std::vector<std::int32_t> values;
  values.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) values.push_back(archive.ReadInt());
  return values;
}

// The old map from a sub-path to two lists: the first lists become pairs, sorted; a repeated index wins.
std::vector<SubpathPair> ReadSubpathMap(EntityArchive& archive) {
  const std::int32_t count = ReadRecordCount(archive);
  std::map<std::int32_t, std::vector<std::int32_t>> map;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t index = archive.ReadInt();
    std::vector<std::int32_t> first = ReadIntList(archive);
    ReadIntList(archive);
    map[index] = std::move(first);
  }
  std::vector<SubpathPair> pairs;
  for (const auto& [index, values] : map)
    for (std::int32_t a : values) pairs.emplace_back(index, a);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

std::vector<GridC> ReadRegionPolylines(EntityArchive& archive, int pointCount) {
  const std::int32_t count = ReadRecordCount(archive);
  CEntityGeometryArchive geometry(archive);
  std::vector<GridC> polylines;
  polylines.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) {
    GridC polyline;
    geometry >> polyline;
    CheckPolylineAgainstStore(polyline.View(), pointCount);
    polylines.push_back(std::move(polyline));
  }
  return polylines;
}

}  // namespace

void CTessToolpathHorizontalArea::SetRegionGeometry(const CMsArrayView& store, const CGridCView* polylineViews,
                                                    int polylineCount, const CGridCView* regionViews,
                                                    int regionCount, CEntityKey key) {
  sourceKey = key;
  CTessLinearBase::SetGeometry(store, polylineViews, polylineCount);
  for (int i = 0; i < regionCount; ++i) regionPolylines.emplace_back(regionViews[i]);
  for (const GridC& region : regionPolylines) {
    CBox3f regionBox;
    ExtendBoxByPolyline(regionBox, points.View(), region.View());
    box.AddBox(regionBox);
  }
  // Without a main outline (or its region polyline) there is nothing to measure: the diameter stays 0.
  for (int i = 0; i < polylineCount; ++i) {
    if (polylineViews[i].tag != kMainProfileTag) continue;
    if (i < regionCount) profileDiameter = RegionDiameter(points.View(), regionViews[i]);
    break;
  }
}

bool CTessToolpathHorizontalArea::HasSubpathPair(std::int32_t a, std::int32_t b) const {
  return std::find(subpathPairs.begin(), subpathPairs.end(), SubpathPair(a, b)) != subpathPairs.end();
}

bool CTessToolpathHorizontalArea::HasSubpathPairReversed(std::int32_t a, std::int32_t b) const {
  return HasSubpathPair(b, a);
}

void WriteTessToolpathHorizontalArea(EntityArchive& archive, const CTessToolpathHorizontalArea& toolpath) {
  WriteClassVersion(archive, kHorizontalAreaVersion);
  toolpath.CTessToolpathWaterline::Write(archive);
  archive.WriteEntityReference(toolpath.regionKey);
  WritePairs(archive, toolpath.subpathPairs);
  archive.WriteDouble(toolpath.profileDiameter);
  archive.WriteInt(static_cast<std::int32_t>(toolpath.regionPolylines.size()));
  CEntityGeometryArchive geometry(archive);
  for (const GridC& polyline : toolpath.regionPolylines) geometry << polyline;
  archive.WriteInt(static_cast<std::int32_t>(toolpath.pairLists.size()));
  for (const auto& list : toolpath.pairLists) WritePairs(archive, list);
}

void ReadTessToolpathHorizontalArea(EntityArchive& archive, CTessToolpathHorizontalArea& toolpath) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != kHorizontalAreaVersion) ThrowBadTessRecord();
  toolpath.CTessToolpathWaterline::Read(archive);
  archive.ReadEntityReference(toolpath.regionKey);
  toolpath.subpathPairs = version == 1 ? ReadSubpathMap(archive) : ReadPairs(archive);
  archive.ReadDouble(toolpath.profileDiameter);
  toolpath.regionPolylines = ReadRegionPolylines(archive, toolpath.points.Count());
  if (version == kHorizontalAreaVersion) toolpath.pairLists = ReadPairLists(archive);
}

void WriteTessToolpathAreaClear(EntityArchive& archive, const CTessToolpathAreaClear& toolpath) {
  WriteClassVersion(archive, kAreaClearVersion);
  WriteTessToolpathHorizontalArea(archive, toolpath);
}

void ReadTessToolpathAreaClear(EntityArchive& archive, CTessToolpathAreaClear& toolpath) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != kAreaClearVersion) ThrowBadTessRecord();
  ReadTessToolpathHorizontalArea(archive, toolpath);
  if (version == 1) toolpath.pairLists = ReadPairLists(archive);
}
