#include "Database/TessBoundaryCollection.h"

#include <map>

#include "Database/CollectionMemberServices.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {
namespace BoundaryVersion {
constexpr std::int32_t WholeBoundaries = 1;
constexpr std::int32_t Current = 2;
}  // namespace BoundaryVersion
constexpr std::int32_t kEditableVersion = 1;
constexpr std::int32_t kPassesVersion = 1;
namespace ToolpathVersion {
constexpr std::int32_t Refused = 1;
constexpr std::int32_t BoundaryRecord = 2;
constexpr std::int32_t PassesRecord = 3;
constexpr std::int32_t Current = 4;
}  // namespace ToolpathVersion
namespace CuttingVersion {
constexpr std::int32_t WithoutFeedrates = 1;
constexpr std::int32_t Current = 2;
}  // namespace CuttingVersion
constexpr int kRefusedToolpathLine = 153;

void ReadVersionOne(EntityArchive& archive, std::int32_t expected) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != expected) ThrowArchiveException(MessageId::ArchiveNewerVersion);
}
}  // namespace

// ---- boundary ----

void CTessBoundaryCollection::WriteBoundaryRecord(EntityArchive& archive) const {
  WriteEntityKey(archive, BoundaryVersion::Current);
  WriteTessCollection(archive, *this);
  toolData.Write(archive);
}

std::int32_t CTessBoundaryCollection::ReadBoundaryRecord(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != BoundaryVersion::WholeBoundaries && version.Value() != BoundaryVersion::Current)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadTessCollection(archive, *this);
  toolData.Read(archive);
  if (version.Value() == BoundaryVersion::WholeBoundaries && GetTypeNumber() == CollectionType::Boundary)
    SplitMembersIntoFragments();
  return version.Value();
}

void CTessBoundaryCollection::SplitMembersIntoFragments() {
  CEntityDatabase* database = GetDatabase();
  if (!database) return;
  EntityList fragments;
  for (CEntityKey boundary : members) {
    CTypedDtbObjectPtrR<CEntityBase> member(database, boundary, true);
    CollectionMemberServices()->CreateFragments(*database, boundary, toolData.IsUnset(), fragments);
  }
  Clear();
  AddAll(fragments);
}

void CTessBoundaryCollection::Write(EntityArchive& archive) const { WriteBoundaryRecord(archive); }
void CTessBoundaryCollection::Read(EntityArchive& archive) { ReadBoundaryRecord(archive); }

void CTessBoundaryCollection::CopyDataFrom(const CEntityCollection& other) {
  if (const auto* boundary = dynamic_cast<const CTessBoundaryCollection*>(&other)) toolData = boundary->toolData;
}

void CEditableBoundaryCollection::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kEditableVersion);
  WriteBoundaryRecord(archive);
}

void CEditableBoundaryCollection::Read(EntityArchive& archive) {
  ReadVersionOne(archive, kEditableVersion);
  ReadBoundaryRecord(archive);
}

// ---- passes ----

void CMachiningPassesCollection::WritePassesRecord(EntityArchive& archive) const {
  WriteEntityKey(archive, kPassesVersion);
  WriteBoundaryRecord(archive);
  archive.WriteEntityReference(associatedKey1);
  archive.WriteEntityReference(associatedKey2);
}

void CMachiningPassesCollection::ReadPassesRecord(EntityArchive& archive) {
  ReadVersionOne(archive, kPassesVersion);
  ReadBoundaryRecord(archive);
  archive.ReadEntityReference(associatedKey1);
  archive.ReadEntityReference(associatedKey2);
}

void CMachiningPassesCollection::Write(EntityArchive& archive) const { WritePassesRecord(archive); }
void CMachiningPassesCollection::Read(EntityArchive& archive) { ReadPassesRecord(archive); }

void CMachiningPassesCollection::CopyDataFrom(const CEntityCollection& other) {
  CTessBoundaryCollection::CopyDataFrom(other);
  if (const auto* passes = dynamic_cast<const CMachiningPassesCollection*>(&other)) {
    associatedKey1 = passes->associatedKey1;
    associatedKey2 = passes->associatedKey2;
  }
}

// ---- toolpath ----

CToolpathCuttingData::CToolpathCuttingData(std::int32_t toolNumber_, double toolExtraLength_, double spindleSpeed_,
                                           std::int32_t spindleDirection_, std::int32_t coolant_,
                                           double feedrateRapid_, double feedrateRampDown_,
                                           double feedrateRampUp_, double feedrateCutting_,
                                           const RealList& feedrates_)
    : toolNumber(toolNumber_),
      toolExtraLength(toolExtraLength_),
      spindleSpeed(spindleSpeed_),
      spindleDirection(spindleDirection_),
      coolant(coolant_),
      feedrateRapid(feedrateRapid_),
      feedrateRampDown(feedrateRampDown_),
      feedrateRampUp(feedrateRampUp_),
      feedrateCutting(feedrateCutting_),
      feedrates(feedrates_) {}

void CTessToolpathCollection::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, ToolpathVersion::Current);
  WritePassesRecord(archive);
  archive.WriteEntityReference(associatedKey2);
  const CToolpathCuttingData& cutting = cuttingData;
  WriteEntityKey(archive, CuttingVersion::Current);
  archive.WriteInt(cutting.toolNumber);
  archive.WriteDouble(cutting.toolExtraLength).WriteDouble(cutting.spindleSpeed);
  archive.WriteInt(cutting.spindleDirection).WriteInt(cutting.coolant);
  archive.WriteDouble(cutting.feedrateRapid).WriteDouble(cutting.feedrateRampDown);
  archive.WriteDouble(cutting.feedrateRampUp).WriteDouble(cutting.feedrateCutting);
  WriteRealList(archive, cutting.feedrates);
}

void CTessToolpathCollection::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  switch (version.Value()) {
    case ToolpathVersion::Refused:
      ThrowAtSourceLocation("Tessellation\\tesstoolpathcollection", kRefusedToolpathLine,
                            MessageId::FailedToCreateEntity);
    case ToolpathVersion::BoundaryRecord:
      ReadBoundaryRecord(archive);
      archive.ReadEntityReference(associatedKey2);
      return;
    case ToolpathVersion::PassesRecord:
    case ToolpathVersion::Current:
      ReadPassesRecord(archive);
      archive.ReadEntityReference(associatedKey2);
      break;
    default:
      ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
  if (version.Value() != ToolpathVersion::Current) return;
  CEntityKey cuttingVersion;
  ReadEntityKey(archive, cuttingVersion);
  if (cuttingVersion.Value() != CuttingVersion::WithoutFeedrates && cuttingVersion.Value() != CuttingVersion::Current)
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CToolpathCuttingData& cutting = cuttingData;
  archive.ReadInt(cutting.toolNumber);
  archive.ReadDouble(cutting.toolExtraLength).ReadDouble(cutting.spindleSpeed);
  archive.ReadInt(cutting.spindleDirection).ReadInt(cutting.coolant);
  archive.ReadDouble(cutting.feedrateRapid).ReadDouble(cutting.feedrateRampDown);
  archive.ReadDouble(cutting.feedrateRampUp).ReadDouble(cutting.feedrateCutting);
  if (cuttingVersion.Value() == CuttingVersion::Current)
    ReadRealList(archive, cutting.feedrates);
  else
    cutting.feedrates = RealList();
}

std::int32_t CTessToolpathCollection::GetCuttingParameterInt(ParameterId parameterId) const {
  if (cuttingData.toolNumber < 0) return 0;
  switch (parameterId) {
    case ParameterId::ToolpathToolNumber:
      return cuttingData.toolNumber;
    case ParameterId::ToolpathSpindleSpeed:
      return static_cast<std::int32_t>(cuttingData.spindleSpeed);
    case ParameterId::ToolpathCoolant:
      return cuttingData.coolant;
    default:
      return 0;
  }
}

double CTessToolpathCollection::GetCuttingParameterReal(ParameterId parameterId) const {
  const bool cutting = cuttingData.toolNumber >= 0;
  const bool tool = toolData.HasKind();
  switch (parameterId) {
    case ParameterId::FeedrateRapid: return cutting ? cuttingData.feedrateRapid : 0.0;
    case ParameterId::FeedrateRampDown: return cutting ? cuttingData.feedrateRampDown : 0.0;
    case ParameterId::FeedrateRampUp: return cutting ? cuttingData.feedrateRampUp : 0.0;
    case ParameterId::FeedrateCutting: return cutting ? cuttingData.feedrateCutting : 0.0;
    case ParameterId::ToolCornerRadius: return tool ? toolData.cornerRadius : 0.0;
    case ParameterId::ToolCutterDiameter: return tool ? toolData.cutterDiameter : 0.0;
    case ParameterId::ToolTaperAngle: return tool ? toolData.taperAngle : 0.0;
    case ParameterId::ToolShaftRadius: return tool ? toolData.shaftRadius : 0.0;
    case ParameterId::ToolFluteLength: return tool ? toolData.fluteLength : 0.0;
    case ParameterId::ToolShankDiameter: return tool ? toolData.shankDiameter : 0.0;
    case ParameterId::ToolBodyLength: return tool ? toolData.bodyLength : 0.0;
    case ParameterId::ToolARotation: return tool ? toolData.rotationA : 0.0;
    case ParameterId::ToolBRotation: return tool ? toolData.rotationB : 0.0;
    case ParameterId::ToolCRotation: return tool ? toolData.rotationC : 0.0;
    case ParameterId::ToolThicknessXY: return tool ? toolData.thicknessXY : 0.0;
    case ParameterId::ToolThicknessZ: return tool ? toolData.thicknessZ : 0.0;
    case ParameterId::ToolHolderThickness: return tool ? toolData.holderThickness : 0.0;
    default: return 0.0;
  }
}

void CTessToolpathCollection::GetCuttingParameterRealList(ParameterId parameterId, RealList& list) const {
  if (parameterId == ParameterId::ToolpathFeedrates && cuttingData.toolNumber >= 0) list = cuttingData.feedrates;
}

void CTessToolpathCollection::GetCuttingMetrics(RealList& list) const {
  CEntityDatabase* database = GetDatabase();
  if (!database) return;
  std::map<int, double> lengthByIndex;
  for (CEntityKey fragment : members) {
    int index = 0;
    double length = 0.0;
    CollectionMemberServices()->GetFragmentIndexAndLength(*database, fragment, index, length);
    lengthByIndex[index] += length;
  }
  for (const auto& [index, sum] : lengthByIndex) list.Add(sum);
}
