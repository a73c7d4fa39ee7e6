/*
 * Builds tool records, derives their kind and shank step from the dimensions, and stores them in a
 * versioned binary layout. Write puts out the current layout, while Read also takes two older ones
 * and fills in what they lacked, calling ComputeShankStep once the dimensions it needs are loaded.
 * The two lists inside a record go through WriteRealList and ReadRealList. Since the layout has no
 * field tags, reads must follow the order of the writes exactly.
 */
#include "Database/ToolpathToolData.h"

#include <cmath>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Geometry/RotaryAngles.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Crash/StructuredException.h"

namespace {
namespace ToolVersion {
// These numbers are stored in archives, so existing values must keep their meaning; a changed
// layout needs a new number and a case of its own in Read.
constexpr std::int32_t TwoHeadAngles = 1;
constexpr std::int32_t OneThickness = 2;
constexpr std::int32_t Current = 3;
}  // namespace ToolVersion

// Radii closer than this count as equal, so rounding in the taper calculation does not show up as
// a step.
constexpr float kShankStepTolerance = 0.001f;
}  // namespace

CToolpathToolData::CToolpathToolData(double cornerRadius_, double cutterDiameter_, double taperAngle_,
                                     double shaftRadius_, double fluteLength_, double shankDiameter_,
                                     std::int32_t shankStep_, double bodyLength_, double rotationA_,
                                     double rotationB_, double rotationC_, const RealList& fluteBodyState_,
                                     double thicknessXY_, double thicknessZ_, double holderThickness_)
    : cornerRadius(cornerRadius_),
      cutterDiameter(cutterDiameter_),
      taperAngle(taperAngle_),
      shaftRadius(shaftRadius_),
      fluteLength(fluteLength_),
      shankDiameter(shankDiameter_),
      shankStep(shankStep_),
      bodyLength(bodyLength_),
      rotationA(rotationA_),
      rotationB(rotationB_),
      rotationC(rotationC_),
      fluteBodyState(fluteBodyState_),
      thicknessXY(thicknessXY_),
      thicknessZ(thicknessZ_),
      holderThickness(holderThickness_) {
  // The comparisons are exact and their order matters: when both radii are 0 the tool is a flat
  // end, not a ball end. With a shaft radius of 5, a corner radius of 5 gives BallEnd and 1 gives
  // CornerRadius.
  if (cornerRadius == 0.0)
    kind = ToolKind::FlatEnd;
  else if (cornerRadius == shaftRadius)
    kind = ToolKind::BallEnd;
  else
    kind = ToolKind::CornerRadius;
}

// Starts from the default constructor because the long one would turn the zero corner radius into
// FlatEnd. The -1 values mark dimensions that are not known and must not be used in calculations.
CToolpathToolData CToolpathToolData::Unset(double rotationA, double rotationB, double rotationC) {
  CToolpathToolData tool;
  tool.cornerRadius = tool.shaftRadius = 0.0;
  tool.cutterDiameter = tool.taperAngle = tool.fluteLength = tool.shankDiameter = tool.bodyLength = -1.0;
  tool.thicknessXY = tool.thicknessZ = tool.holderThickness = -1.0;
  tool.shankStep = kUnsetShankStep;
  tool.kind = ToolKind::Unset;
  tool.rotationA = rotationA;
  tool.rotationB = rotationB;
  tool.rotationC = rotationC;
  return tool;
}

// Without taper the radius at the flute top is simply the shaft radius. With taper, the line
// starts at (x0, y0), where it touches the corner arc, and climbs to the flute length. For
// example, corner radius 0, shaft radius 3, flute length 20 and taper 0.1 give 3 + 20 * tan(0.1),
// about 5.007; against a shank diameter of 10 that is above 5 by more than the tolerance, so the
// result is -1. The taper must stay below a right angle, since the cosine divides.
std::int32_t ComputeShankStep(const CToolpathToolData& tool) {
  double r = tool.shaftRadius;
  if (tool.taperAngle != 0.0) {
    const double s = std::sin(tool.taperAngle);
    const double c = std::cos(tool.taperAngle);
    const double x0 = tool.shaftRadius - tool.cornerRadius + c * tool.cornerRadius;
    const double y0 = tool.cornerRadius - s * tool.cornerRadius;
    r = x0 + s * (tool.fluteLength - y0) / c;
  }
  const double h = tool.shankDiameter * 0.5;
  if (std::fabs(r - h) < kShankStepTolerance) return 0;
  return r > h ? -1 : 1;
}

EntityArchive& WriteRealList(EntityArchive& archive, const RealList& list) {
  archive.WriteBool(list.IsSorted());
  archive.WriteInt(list.GetCount());
  for (double value : list) archive.WriteDouble(value);
  return archive;
}

EntityArchive& ReadRealList(EntityArchive& archive, RealList& list) {
  const bool sorted = archive.ReadBool();
  const std::int32_t count = ReadArchiveCount(archive);
  // The values go into a local list first, so an exception part way leaves the caller's list as it
  // was. The sorted flag is read first because the list's constructor needs it.
  RealList values(sorted);
  for (std::int32_t i = 0; i < count; ++i) values.Append(archive.ReadDouble());
  list = values;
  return archive;
}

// The order here is the file format: the Current case in Read must mirror it field by field.
void CToolpathToolData::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, ToolVersion::Current);
  archive.WriteDouble(cornerRadius).WriteDouble(cutterDiameter).WriteDouble(taperAngle);
  archive.WriteDouble(shaftRadius).WriteDouble(fluteLength).WriteDouble(shankDiameter);
  archive.WriteInt(shankStep);
  archive.WriteDouble(bodyLength).WriteDouble(rotationA).WriteDouble(rotationB).WriteDouble(rotationC);
  WriteRealList(archive, fluteBodyState);
  WriteRealList(archive, shaftProfile);
  archive.WriteDouble(thicknessXY).WriteDouble(thicknessZ).WriteDouble(holderThickness);
  archive.WriteInt(kind);
}

void CToolpathToolData::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  switch (version.Value()) {
    case ToolVersion::Current:
      archive.ReadDouble(cornerRadius).ReadDouble(cutterDiameter).ReadDouble(taperAngle);
      archive.ReadDouble(shaftRadius).ReadDouble(fluteLength).ReadDouble(shankDiameter);
      archive.ReadInt(shankStep);
      archive.ReadDouble(bodyLength).ReadDouble(rotationA).ReadDouble(rotationB).ReadDouble(rotationC);
      ReadRealList(archive, fluteBodyState);
      ReadRealList(archive, shaftProfile);
      // A newer writer stored one thickness for both directions.
      if (archive.HasFailed()) {
        archive.ReadDouble(thicknessXY);
        thicknessZ = thicknessXY;
      } else {
        archive.ReadDouble(thicknessXY).ReadDouble(thicknessZ);
      }
      archive.ReadDouble(holderThickness);
      archive.ReadInt(kind);
      return;
    // Both older layouts hold one thickness, copied to both directions. Version 2 already has the
    // shank step and three rotation angles; version 1 has two head angles instead and no shank
    // step.
    case ToolVersion::OneThickness:
    case ToolVersion::TwoHeadAngles:
      // The fields are filled in place, so after a structured exception the half-read record is
      // replaced by a default one of kind None. The Current case has no such handler, and its
      // exceptions reach the caller.
      try {
        archive.ReadDouble(cornerRadius).ReadDouble(cutterDiameter).ReadDouble(taperAngle);
        archive.ReadDouble(shaftRadius).ReadDouble(fluteLength).ReadDouble(shankDiameter);
        double headA = 0.0, headB = 0.0;
        if (version.Value() == ToolVersion::OneThickness) {
          archive.ReadInt(shankStep);
          archive.ReadDouble(bodyLength).ReadDouble(rotationA).ReadDouble(rotationB).ReadDouble(rotationC);
        } else {
          archive.ReadDouble(bodyLength).ReadDouble(headA).ReadDouble(headB);
        }
        ReadRealList(archive, fluteBodyState);
        ReadRealList(archive, shaftProfile);
        archive.ReadDouble(thicknessXY);
        thicknessZ = thicknessXY;
        archive.ReadDouble(holderThickness);
        archive.ReadInt(kind);
        // This waits until the whole record is read, as it depends on the kind, which comes last.
        // An Unset tool gets the marker step because its dimensions are placeholders that
        // ComputeShankStep could not use.
        if (version.Value() == ToolVersion::TwoHeadAngles && kind != ToolKind::None) {
          const CRotationAngles angles = RotationAnglesFromHeadAngles(headA, headB, 0);
          rotationA = angles.a;
          rotationB = angles.b;
          rotationC = angles.c;
          shankStep = kind == ToolKind::Unset ? kUnsetShankStep : ComputeShankStep(*this);
        }
      } catch (const CStructuredException&) {
        // Old records from damaged files: the collection loads without a tool.
        *this = CToolpathToolData();
      }
      return;
    default:
      ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
}
