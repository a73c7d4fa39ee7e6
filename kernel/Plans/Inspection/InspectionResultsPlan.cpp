#include "Plans/Inspection/InspectionResultsPlan.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "Plans/Framework/PlanEvaluatorTable.h"
#include "Plans/Framework/PlanProgress.h"
#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionResultsTable.h"
#include "Runtime/BoundedFileRead.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/Paths.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionResult.h"

using namespace InspectionResultsIds;

namespace {

constexpr int kFileNotFound = 933;
constexpr int kCircleTaskTooSmall = 937;

struct ColourDefault {
  std::int32_t red, green, blue;
};
constexpr ColourDefault kColourDefaults[4] = {{25, 175, 25}, {255, 0, 0}, {0, 0, 0}, {0, 0, 255}};

constexpr int kNoMeasuredRows = 62563;
constexpr int kRowNotRead = 62564;
// A filled row is under 200 characters: this holds over a million of them, and no more memory than that.
constexpr std::uint64_t kLargestTable = std::uint64_t(256) << 20;
// Refused rows named in the log; beyond these only their count.
constexpr int kRefusedRowsNamed = 10;

}  // namespace

CInspectionResultsPlan::CInspectionResultsPlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Length;
  using QuantityKind::None;
  const CString cones = u"InspectionResultsDisplayType() == 0";
  const CString disks = u"InspectionResultsDisplayType() == 1";
  const CString distance = u"DDV_MinDistanceEx(%1, 0)";
  AddInput(File, PlanLinkKind::Dependency, CEntityKey(), true);
  AddExpressionParameter(InspectionResultsIds::FileName, CMacroType::String, QuantityKind::FileName,
                         u"EvaluateS(InspectionResultsFile(), " + IntToString(InspectionCNCIds::FileName) + u")");
  AddIntParameter(DisplayType, 0, u"DDV_MinInt(%1, 0)");
  AddRealParameter(UnderSizeTolerance, Length, -0.01, u"DDV_MaxDistanceEx(%1, 0)");
  AddRealParameter(OverSizeTolerance, Length, 0.15, distance);
  AddRealParameter(ZoomFactor, None, 1000, u"DDV_MinMaxReal(%1, 1, 1000000)", cones);
  AddRealParameter(ConePlusSize, Length, 30, distance, cones);
  AddRealParameter(ConeMinusSize, Length, 10, distance, cones);
  AddRealParameter(DiskSize, None, 1, distance, disks);
  AddRealParameter(SphereSize, Length, 1, distance);
  AddRealParameter(LabelTextSize, Length, 5, distance);
  AddRealParameter(LabelBorderSpace, Length, 1, distance);
  AddRealParameter(LabelBorderSize, Length, 0.5, distance);
  AddStringParameter(ProtocolOrder, u"007");
  AddStringParameter(ProtocolWorkpiece, u"4711");
  AddStringParameter(ProtocolCustomer, u"zel");
  AddStringParameter(ProtocolMachine, u"KSTM");
  AddStringParameter(ProtocolCheckedBy, u"Mr. X");
  for (const std::int32_t id : {CalibrationX, CalibrationY, CalibrationZ, Offset})
    AddRealExpressionParameter(id, Length, u"0.0");
  for (int i = 0; i < 4; ++i) {
    const ColourDefault& c = kColourDefaults[i];
    const std::int32_t first = FirstColour + 3 * i;
    AddIntParameter(first, c.red, u"DDV_MinMaxInt(%1, 0, 255)");
    AddIntParameter(first + 1, c.green, u"DDV_MinMaxInt(%1, 0, 255)");
    AddIntParameter(first + 2, c.blue, u"DDV_MinMaxInt(%1, 0, 255)");
  }
}

void CInspectionResultsPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CInspectionResultsPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CInspectionResultsPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CPlanBase::CreateOutputs(evaluator);
  return AddOutput(Results, CollectionType::InspectionResults, true) && base;
}

bool EvaInspectionResultsPlan::Execute(CPlanProgress* progress) {
  // A second run over the same table replaces the results instead of adding them again.
  CTypedDtbObjectPtrW<CInspectionResultsCollection>(GetDatabase(), Plan().GetOutputKey(Results), true)->Clear();
  tasks_.clear();
  tasksBuilt_ = false;
  CString fileName;
  GetParameter(InspectionResultsIds::FileName, fileName);
  std::string table;
  if (const CBoundedRead read = ReadBoundedFile(fileName, kLargestTable, u"results table", table); !read) {
    CLogFilePtr(LogSeverity::Error, GetDatabase())
        .AppendString(read.status == BoundedReadStatus::Missing ? FormatResourceString(kFileNotFound, fileName)
                                                                  : read.reason);
    return false;
  }
  if (!ReadTable(table, fileName, progress)) {
    CLogFilePtr(LogSeverity::Error, GetDatabase()).AppendString(FormatResourceString(kNoMeasuredRows, fileName));
    return false;
  }
  if (progress) progress->SetProgress(1.0f);
  return true;
}

bool EvaInspectionResultsPlan::ReadTable(std::string_view table, const CString& fileName, CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  double x = 0.0, y = 0.0, z = 0.0, offset = 0.0, under = 0.0, over = 0.0, zoom = 0.0;
  GetParameter(CalibrationX, x);
  GetParameter(CalibrationY, y);
  GetParameter(CalibrationZ, z);
  GetParameter(Offset, offset);
  GetParameter(UnderSizeTolerance, under);
  GetParameter(OverSizeTolerance, over);
  GetParameter(ZoomFactor, zoom);
  const CVector3f calibration(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  CTypedDtbObjectPtrW<CInspectionResultsCollection> output(database, Plan().GetOutputKey(Results), true);
  int taken = 0, refused = 0, unfilled = 0;
  CInspectionTableWalk walk;
  walk.unfilled = [&] { ++unfilled; };
  walk.refused = [&](int lineNumber) {
    if (++refused <= kRefusedRowsNamed)
      CLogFilePtr(LogSeverity::Warning, database).AppendString(FormatResourceString(kRowNotRead, fileName, lineNumber));
  };
  // A million rows take a while: the host sees them go, and can stop them.
  if (progress) walk.progress = [progress](double fraction) { progress->SetProgress(static_cast<float>(fraction)); };
  ForEachInspectionResultRow(table, [&](const CInspectionResultRow& row) {
    ++taken;
    CEntityKey key;
    {
      CEntityHolderW<CInspectionResult> result(database, key, CInspectionResult::kTypeNumber);
      result->Set(row.start, row.end, row.measured, CString::FromUtf8(row.label), zoom, over, under, calibration,
                  offset);
    }
    {
      CEntityAttributesHolderW attributes(database, key, true);
      if (attributes) attributes->SetName(CString::FromUtf8(row.name));
    }
    database->MarkEntityChanged(key);
    output->Add(key);
  }, walk);
  // A table the control has not filled yet makes no results and is no failure; one without any row is no table.
  return taken > 0 || (refused == 0 && unfilled > 0);
}

EntityList EvaInspectionResultsPlan::OutputMembers() {
  return CTypedDtbObjectPtrR<CInspectionResultsCollection>(GetDatabase(), Plan().GetOutputKey(Results), true)->members;
}

void EvaInspectionResultsPlan::GetCircleTasks(CircleTasks& tasks) {
  if (!tasksBuilt_) {
    tasks_.clear();
    const EntityList members = OutputMembers();
    for (int i = 0; i < members.GetCount(); ++i) {
      const CTypedDtbObjectPtrR<CInspectionResult> result(GetDatabase(), members[i], true);
      if (!result->GetLabel().IsEmpty()) tasks_.emplace(result->GetLabel(), i);
    }
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      const auto end = tasks_.upper_bound(it->first);
      if (tasks_.count(it->first) < 3)
        it = tasks_.erase(it, end);
      else
        it = end;
    }
    tasksBuilt_ = true;
  }
  tasks = tasks_;
}

bool EvaInspectionResultsPlan::ComputeCircleTask(const CString& label, CCircleTaskFit& fit) {
  CircleTasks tasks;
  GetCircleTasks(tasks);
  const auto [first, last] = tasks.equal_range(label);
  if (std::distance(first, last) <= 2) {
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(LoadResourceString(kCircleTaskTooSmall));
    return false;
  }
  const EntityList members = OutputMembers();
  std::vector<CVector3d> nominal, measured;
  for (auto it = first; it != last; ++it) {
    const CTypedDtbObjectPtrR<CInspectionResult> result(GetDatabase(), members[it->second], true);
    nominal.push_back(ToVector3d(result->GetCorrectedEnd()));
    measured.push_back(ToVector3d(result->GetMeasuredPoint()));
  }
  return FitCircleTask(nominal, measured, fit);
}

void RegisterInspectionResultsPlan() {
  RegisterEntityClass(CInspectionResultsPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CInspectionResultsPlan(); });
  RegisterPlanEvaluatorClass<EvaInspectionResultsPlan>(CInspectionResultsPlan::kTypeNumber);
}
