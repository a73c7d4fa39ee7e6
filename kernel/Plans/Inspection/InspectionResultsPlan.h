#pragma once
// The point table read back after the control has probed it: one inspection result per measured row, with
// every setting of the results display (tolerances, zoom, symbol and label sizes, class colours) and the
// texts of the inspection protocol. Results sharing a task label form the circle tasks of the display.

#include <cstdint>
#include <map>
#include <string_view>

#include "Plans/Framework/EvaPlan.h"
#include "Plans/Framework/PlanBase.h"
#include "Plans/Inspection/CircleTaskFit.h"

namespace InspectionResultsIds {
constexpr std::int32_t File = 7500;
constexpr std::int32_t FileName = 7501;
constexpr std::int32_t Results = 7502;
constexpr std::int32_t UnderSizeTolerance = 7504;
constexpr std::int32_t OverSizeTolerance = 7505;
constexpr std::int32_t ZoomFactor = 7506;
constexpr std::int32_t ConePlusSize = 7507;
constexpr std::int32_t ConeMinusSize = 7508;
constexpr std::int32_t ProtocolOrder = 7509;
constexpr std::int32_t ProtocolWorkpiece = 7510;
constexpr std::int32_t ProtocolCustomer = 7511;
constexpr std::int32_t ProtocolMachine = 7512;
constexpr std::int32_t ProtocolCheckedBy = 7513;
constexpr std::int32_t LabelTextSize = 7514;
constexpr std::int32_t LabelBorderSpace = 7515;
constexpr std::int32_t LabelBorderSize = 7516;
constexpr std::int32_t SphereSize = 7517;
constexpr std::int32_t CalibrationX = 7549;
constexpr std::int32_t CalibrationY = 7550;
constexpr std::int32_t CalibrationZ = 7551;
constexpr std::int32_t DisplayType = 7560;
constexpr std::int32_t DiskSize = 7561;
// Red, green and blue of the four classes in this order: over-cut in and out of tolerance, under-cut in and
// out of tolerance.
constexpr std::int32_t FirstColour = 7563;
constexpr std::int32_t Offset = 7607;
}  // namespace InspectionResultsIds

class CInspectionResultsPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5220;
  static constexpr std::int32_t kClassVersion = 1;
  CInspectionResultsPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The results collection "InspectionResults".
  bool CreateOutputs(EvaPlan& evaluator) override;
};

class EvaInspectionResultsPlan : public EvaPlan {
public:
  struct LabelOrder {
    bool operator()(std::u16string_view a, std::u16string_view b) const { return a < b; }
  };
  // Task label -> positions of its results in the output, for labels of three or more results.
  using CircleTasks = std::multimap<CString, int, LabelOrder>;

  using EvaPlan::EvaPlan;
  // Empties the output, then makes one result per measured row of the table; false, after a log line, when
  // the table cannot be read (missing, not a regular file, over its size limit) or is no point table (see
  // ReadTable).
  bool Execute(CPlanProgress* progress) override;
  // Results made from `table` (the bytes of `fileName`), appended to the output. Measured rows that cannot be
  // read are logged and left out. False when the table holds neither a result nor an unfilled row, or only
  // measured rows that cannot be read.
  bool ReadTable(std::string_view table, const CString& fileName, CPlanProgress* progress);

  void GetCircleTasks(CircleTasks& tasks);
  // False, with a warning, when the label has fewer than three results.
  bool ComputeCircleTask(const CString& label, CCircleTaskFit& fit);

private:
  EntityList OutputMembers();
  CircleTasks tasks_;
  bool tasksBuilt_ = false;
};

void RegisterInspectionResultsPlan();
