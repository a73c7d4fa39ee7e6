#pragma once
// The point table read back after the control has probed it: one inspection result per measured row, with
// every setting of the results display (tolerances, zoom, symbol and label sizes, class colours) and the
// texts of the inspection protocol. Results sharing a task label form the circle tasks of the display.

#include <cstdint>
#include <map>
#include <string_view>

#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Plans/Inspection/CircleTaskFit.h"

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
