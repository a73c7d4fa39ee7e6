#pragma once
// Boundaries, machining passes and toolpaths as collections that carry the tool they were made for; a
// toolpath also carries its cutting data (tool number, spindle, coolant, feed rates).

#include "Database/TessCollection.h"
#include "Database/ToolpathToolData.h"
#include "Runtime/Ids.h"

namespace CollectionType {
constexpr std::int32_t Boundary = 5103;
constexpr std::int32_t EditableBoundary = 5116;
constexpr std::int32_t MachiningPasses = 5108;
constexpr std::int32_t Toolpath = 5104;
}  // namespace CollectionType

class CTessBoundaryCollection : public CTessCollection {
public:
  CTessBoundaryCollection() : CTessBoundaryCollection(CollectionType::Boundary) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  void CopyDataFrom(const CEntityCollection& other) override;

  double GetRotationA() const override { return toolData.HasKind() ? toolData.rotationA : 0.0; }
  double GetRotationB() const override { return toolData.HasKind() ? toolData.rotationB : 0.0; }
  double GetRotationC() const override { return toolData.HasKind() ? toolData.rotationC : 0.0; }

  CToolpathToolData toolData;

protected:
  explicit CTessBoundaryCollection(std::int32_t typeNumber) : CTessCollection(typeNumber) {}
  // The record version that was read.
  std::int32_t ReadBoundaryRecord(EntityArchive& archive);
  void WriteBoundaryRecord(EntityArchive& archive) const;

private:
  // Whole boundaries of old records become the toolpath fragments they are made of.
  void SplitMembersIntoFragments();
};

class CEditableBoundaryCollection : public CTessBoundaryCollection {
public:
  CEditableBoundaryCollection() : CTessBoundaryCollection(CollectionType::EditableBoundary) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

class CMachiningPassesCollection : public CTessBoundaryCollection {
public:
  CMachiningPassesCollection() : CMachiningPassesCollection(CollectionType::MachiningPasses) {}
  explicit CMachiningPassesCollection(std::int32_t typeNumber) : CTessBoundaryCollection(typeNumber) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  void CopyDataFrom(const CEntityCollection& other) override;

  // Filled and read by the plans; kept as references.
  CEntityKey associatedKey1;
  CEntityKey associatedKey2;

protected:
  void WritePassesRecord(EntityArchive& archive) const;
  void ReadPassesRecord(EntityArchive& archive);
};

// How the machine runs a toolpath. A tool number below 0 means there is no cutting data.
struct CToolpathCuttingData {
  std::int32_t toolNumber = -1;
  double toolExtraLength = 0.0;
  double spindleSpeed = 0.0;
  // 1 counter-clockwise, 0 clockwise.
  std::int32_t spindleDirection = 0;
  // 1, 2 or 3 for flood, mist and through-tool coolant; 0 for none.
  std::int32_t coolant = 0;
  double feedrateRapid = 0.0;
  double feedrateRampDown = 0.0;
  double feedrateRampUp = 0.0;
  double feedrateCutting = 0.0;
  RealList feedrates;

  CToolpathCuttingData() = default;
  CToolpathCuttingData(std::int32_t toolNumber, double toolExtraLength, double spindleSpeed,
                       std::int32_t spindleDirection, std::int32_t coolant, double feedrateRapid,
                       double feedrateRampDown, double feedrateRampUp, double feedrateCutting,
                       const RealList& feedrates);
};

class CTessToolpathCollection : public CMachiningPassesCollection {
public:
  CTessToolpathCollection() : CMachiningPassesCollection(CollectionType::Toolpath) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The order of a toolpath is its machining order.
  void SortUnique() override {}

  // The cutting and tool values by plan parameter id; 0 for what the toolpath does not have.
  std::int32_t GetCuttingParameterInt(ParameterId parameterId) const;
  double GetCuttingParameterReal(ParameterId parameterId) const;
  void GetCuttingParameterRealList(ParameterId parameterId, RealList& list) const;
  // The cut length of the members summed per fragment index, appended in ascending index.
  void GetCuttingMetrics(RealList& list) const;

  CToolpathCuttingData cuttingData;
};
