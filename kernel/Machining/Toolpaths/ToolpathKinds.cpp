/*
 * Reads and writes the archive record of each toolpath kind and registers the kinds with the
 * entity factory. A record starts with the version of its own class, followed by the record of the
 * class it builds on, so versions nest and a read must consume them in exactly the order the write
 * produced them. Writes use the current version, while several reads also accept an older layout
 * and convert it on the way in. An unknown version is rejected before any of the fields behind it
 * are read.
 */
#include "Machining/Toolpaths/ToolpathKinds.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Tessellation/Entities/TessArchive.h"

namespace {

namespace Version {
// Must stay equal to Ramp: rapids are written with this number but read by ReadTessToolpathRamp,
// which checks against Ramp.
constexpr std::int32_t Rapid = 2;
constexpr std::int32_t RapidBreak = 1;
constexpr std::int32_t Ramp = 2;
constexpr std::int32_t Mill = 1;
constexpr std::int32_t Waterline = 2;
constexpr std::int32_t CoreRoughing = 1;
constexpr std::int32_t StockModelSlice = 1;
constexpr std::int32_t Drilling = 1;
constexpr std::int32_t External = 2;
}  // namespace Version

// For classes with a single accepted layout: any other number, older or newer, is refused.
void ExpectVersion(EntityArchive& archive, std::int32_t version) {
  if (ReadClassVersion(archive) != version) ThrowBadTessRecord();
}

// Shared by the mill, waterline and slice records, so a change of layout here changes all of them
// and needs a matching change in ReadMill.
void WriteMill(EntityArchive& archive, const CTessToolpath& toolpath) {
  WriteClassVersion(archive, Version::Mill);
  WriteTessToolpath(archive, toolpath);
}

void ReadMill(EntityArchive& archive, CTessToolpath& toolpath) {
  ExpectVersion(archive, Version::Mill);
  ReadTessToolpath(archive, toolpath);
}

void WriteRapid(EntityArchive& archive, const CTessToolpath& toolpath) {
  WriteClassVersion(archive, Version::Rapid);
  WriteTessToolpath(archive, toolpath);
}

void WriteWaterline(EntityArchive& archive, const CTessToolpathWaterline& toolpath) {
  // The record holds version 2, then the mill's version 1 and the toolpath, then the two level
  // values.
  WriteClassVersion(archive, Version::Waterline);
  WriteMill(archive, toolpath);
  archive.WriteFloat(toolpath.levelValue1).WriteFloat(toolpath.levelValue2);
}

void ReadWaterline(EntityArchive& archive, CTessToolpathWaterline& toolpath) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != Version::Waterline) ThrowBadTessRecord();
  ReadMill(archive, toolpath);
  archive.ReadFloat(toolpath.levelValue1).ReadFloat(toolpath.levelValue2);
  // Version 1 ends with one more integer. It has no field now but must still be consumed, or
  // whatever is read next would start in the wrong place.
  if (version == 1) archive.ReadInt();
}

// For classes whose default constructor already sets the type number, so the number passed by the
// factory is ignored.
template <class T>
CEntityBase* Make(std::int32_t) {
  return new T();
}

}  // namespace

// Reads the toolpath and then repairs the source key of version 1 records, where it may refer to
// an entity type that no longer exists. Version 2 records keep their key as read.
void ReadTessToolpathRamp(EntityArchive& archive, CTessToolpath& toolpath) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != Version::Ramp) ThrowBadTessRecord();
  ReadTessToolpath(archive, toolpath);
  if (version != 1 || toolpath.sourceKey.IsNull()) return;
  const CEntityDatabase* database = archive.GetDatabase();
  // The type can be looked up only through the archive's database; without one the key stays as it
  // was read.
  if (database && database->GetEntityTypeNumber(toolpath.sourceKey) == ToolpathType::RetiredGeometryReference)
    toolpath.sourceKey = CEntityKey();
}

void CTessToolpathRapid::Write(EntityArchive& archive) const { WriteRapid(archive, *this); }
void CTessToolpathRapid::Read(EntityArchive& archive) { ReadTessToolpathRamp(archive, *this); }

void CTessToolpathRapidBreak::Write(EntityArchive& archive) const {
  // Two versions are written in a row: 1 for the rapid break, then 2 for the rapid inside it.
  WriteClassVersion(archive, Version::RapidBreak);
  WriteRapid(archive, *this);
}

// The two layouts differ in nesting. After version 1 comes a whole rapid record with its own
// version, which may be 1 or 2; after version 2 the toolpath follows directly. Reading one as the
// other would take a version number for toolpath data.
void CTessToolpathRapidBreak::Read(EntityArchive& archive) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version == 1) {
    ReadTessToolpathRamp(archive, *this);
  } else if (version == 2) {
    ReadTessToolpath(archive, *this);
  } else {
    ThrowBadTessRecord();
  }
}

void CTessToolpathRamp::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, Version::Ramp);
  WriteTessToolpath(archive, *this);
}
void CTessToolpathRamp::Read(EntityArchive& archive) { ReadTessToolpathRamp(archive, *this); }

void CTessToolpathMill::Write(EntityArchive& archive) const { WriteMill(archive, *this); }
void CTessToolpathMill::Read(EntityArchive& archive) { ReadMill(archive, *this); }

void CTessToolpathWaterline::Write(EntityArchive& archive) const { WriteWaterline(archive, *this); }
void CTessToolpathWaterline::Read(EntityArchive& archive) { ReadWaterline(archive, *this); }

void CTessToolpathHorizontalArea::Write(EntityArchive& archive) const { WriteTessToolpathHorizontalArea(archive, *this); }
void CTessToolpathHorizontalArea::Read(EntityArchive& archive) { ReadTessToolpathHorizontalArea(archive, *this); }

void CTessToolpathAreaClear::Write(EntityArchive& archive) const { WriteTessToolpathAreaClear(archive, *this); }
void CTessToolpathAreaClear::Read(EntityArchive& archive) { ReadTessToolpathAreaClear(archive, *this); }

void CTessToolpathCoreRoughing::Write(EntityArchive& archive) const {
  // Adds only its own version in front of a complete area clear record.
  WriteClassVersion(archive, Version::CoreRoughing);
  WriteTessToolpathAreaClear(archive, *this);
}
void CTessToolpathCoreRoughing::Read(EntityArchive& archive) {
  ExpectVersion(archive, Version::CoreRoughing);
  ReadTessToolpathAreaClear(archive, *this);
}

void CTess2DStockModelSlice::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, Version::StockModelSlice);
  // Goes through the mill's record, so the mill's version follows the slice's own.
  WriteMill(archive, *this);
}
void CTess2DStockModelSlice::Read(EntityArchive& archive) {
  ExpectVersion(archive, Version::StockModelSlice);
  ReadMill(archive, *this);
}

void CTessToolpathDrilling::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, Version::Drilling);
  // Drilling builds directly on the base toolpath, so no second class version is written here
  // between its version and the toolpath.
  WriteTessToolpath(archive, *this);
}
void CTessToolpathDrilling::Read(EntityArchive& archive) {
  ExpectVersion(archive, Version::Drilling);
  ReadTessToolpath(archive, *this);
}

void CExternalToolpath::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, Version::External);
  WriteTessToolpath(archive, *this);
  archive.WriteInt(moveClass);
}

void CExternalToolpath::Read(EntityArchive& archive) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != 1 && version != Version::External) ThrowBadTessRecord();
  ReadTessToolpath(archive, *this);
  if (version == 1) {
    // The integer stored by version 1 is not taken over as a move class. It is consumed to keep
    // the archive in step, and the move class becomes -1, which differs from the 0 of a newly made
    // object.
    archive.ReadInt();
    moveClass = -1;
  } else {
    archive.ReadInt(moveClass);
  }
}

void CExternalToolpath::CopyFromExternalMoves(CToolpathMoveSource& moves, const CEntityBase& source,
                                              const CEntityKey& workPlaneKey, double planarTolerance,
                                              double verticalTolerance, CQuaternion before, CQuaternion after) {
  // The rotations are by-value parameters, so the pointers to them are valid only until this call
  // returns.
  CopyFromMoves(moves, source, workPlaneKey, planarTolerance, verticalTolerance, &before, &after);
  moveClass = dynamic_cast<const CExternalToolpath&>(source).moveClass;
}

// Ties each type number to the function that creates an empty object of its class.
void RegisterToolpathEntityClasses() {
  RegisterEntityClass(ToolpathType::Unclassified, [](std::int32_t t) -> CEntityBase* { return new CTessToolpath(t); });
  RegisterEntityClass(ToolpathType::Rapid, &Make<CTessToolpathRapid>);
  RegisterEntityClass(ToolpathType::RapidBreak, &Make<CTessToolpathRapidBreak>);
  RegisterEntityClass(ToolpathType::Mill, &Make<CTessToolpathMill>);
  // One class serves both 5077 and 5078, so the number is passed on to the constructor; otherwise
  // a ramp up could not be told from a ramp down.
  RegisterEntityClass(ToolpathType::RampUp, [](std::int32_t t) -> CEntityBase* { return new CTessToolpathRamp(t); });
  RegisterEntityClass(ToolpathType::RampDown, [](std::int32_t t) -> CEntityBase* { return new CTessToolpathRamp(t); });
  RegisterEntityClass(ToolpathType::Waterline, &Make<CTessToolpathWaterline>);
  RegisterEntityClass(ToolpathType::HorizontalArea, &Make<CTessToolpathHorizontalArea>);
  RegisterEntityClass(ToolpathType::AreaClear, &Make<CTessToolpathAreaClear>);
  RegisterEntityClass(ToolpathType::CoreRoughing, &Make<CTessToolpathCoreRoughing>);
  RegisterEntityClass(ToolpathType::StockModelSlice, &Make<CTess2DStockModelSlice>);
  RegisterEntityClass(ToolpathType::Drilling, &Make<CTessToolpathDrilling>);
  RegisterEntityClass(ToolpathType::External, &Make<CExternalToolpath>);
  RegisterEntityClass(CToolpathFrag::kTypeNumber, &Make<CToolpathFrag>);
}
