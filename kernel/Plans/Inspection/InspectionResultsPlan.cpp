/*
 * Turns the probed point table into inspection results and groups them into circle tasks. Execute
 * empties the output collection, loads the file into memory under a size limit and hands the bytes
 * to ReadTable, which makes a result entity per measured row and adds its key to the output.
 * GetCircleTasks later groups the output by task label, and ComputeCircleTask fits a circle to one
 * such group. The groups are cached as positions in the output's member list, so Execute drops
 * them before it refills that list.
 */
#include "Plans/Inspection/InspectionResultsPlan.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionResultsTable.h"
#include "Runtime/BoundedFileRead.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/Paths.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionResult.h"

namespace {

struct ColourDefault {
  std::int32_t red, green, blue;
};
// Entry i holds the defaults of the i-th red, green, blue parameter triple, so the order here must
// follow the order of those parameter ids.
constexpr ColourDefault kColourDefaults[4] = {{25, 175, 25}, {255, 0, 0}, {0, 0, 0}, {0, 0, 255}};

// A filled row is under 200 characters: this holds over a million of them, and no more memory than that.
constexpr std::uint64_t kLargestTable = std::uint64_t(256) << 20;
// Refused rows named in the log; beyond these only their count.
constexpr int kRefusedRowsNamed = 10;

}  // namespace

CInspectionResultsPlan::CInspectionResultsPlan() : CPlanBase(kTypeNumber) {
  using QuantityKind::Length;
  using QuantityKind::None;
  // The two conditions go to the parameters that belong to one symbol only: display type 0 shows
  // cones, type 1 disks.
  const CString cones = u"InspectionResultsDisplayType() == 0";
  const CString disks = u"InspectionResultsDisplayType() == 1";
  const CString distance = u"DDV_MinDistanceEx(%1, 0)";
  AddInput(ParameterId::InspectionResultsFile, PlanLinkKind::Dependency, CEntityKey(), true);
  // The default expression asks the input plan for its CNC file name. The parameter is named by
  // its number there, so the id is turned into text.
  AddExpressionParameter(
      ParameterId::InspectionResultsFileName, CMacroType::String, QuantityKind::FileName,
      u"EvaluateS(InspectionResultsFile(), " + IntToString(ToInt(ParameterId::InspectionCNCFileName)) + u")");
  AddIntParameter(ParameterId::InspectionResultsDisplayType, 0, u"DDV_MinInt(%1, 0)");
  // The undersize tolerance is signed: its default is negative and its check bounds it from above,
  // while the oversize tolerance is positive and bounded from below.
  AddRealParameter(ParameterId::InspectionResultsUnderSizeTolerance, Length, -0.01, u"DDV_MaxDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::InspectionResultsOverSizeTolerance, Length, 0.15, distance);
  AddRealParameter(ParameterId::InspectionResultsZoomFactor, None, 1000, u"DDV_MinMaxReal(%1, 1, 1000000)", cones);
  AddRealParameter(ParameterId::InspectionResultsConePlusSize, Length, 30, distance, cones);
  AddRealParameter(ParameterId::InspectionResultsConeMinusSize, Length, 10, distance, cones);
  AddRealParameter(ParameterId::InspectionResultsDiskSize, None, 1, distance, disks);
  AddRealParameter(ParameterId::InspectionResultsSphereSize, Length, 1, distance);
  AddRealParameter(ParameterId::InspectionResultsLabelTextSize, Length, 5, distance);
  AddRealParameter(ParameterId::InspectionResultsLabelBorderSpace, Length, 1, distance);
  AddRealParameter(ParameterId::InspectionResultsLabelBorderSize, Length, 0.5, distance);
  AddStringParameter(ParameterId::InspectionProtocolOrder, u"007");
  AddStringParameter(ParameterId::InspectionProtocolWorkpiece, u"4711");
  AddStringParameter(ParameterId::InspectionProtocolCustomer, u"zel");
  AddStringParameter(ParameterId::InspectionProtocolMachine, u"KSTM");
  AddStringParameter(ParameterId::InspectionProtocolCheckedBy, u"Mr. X");
  for (const ParameterId id :
       {ParameterId::InspectionResultsCalibrationVectorX, ParameterId::InspectionResultsCalibrationVectorY,
        ParameterId::InspectionResultsCalibrationVectorZ, ParameterId::InspectionOffset})
    AddRealExpressionParameter(id, Length, u"0.0");
  // The twelve colour ids must be consecutive, red, green, blue within each class. For i = 2 the
  // triple is the first id plus 6, 7 and 8, with the defaults 0, 0, 0.
  for (int i = 0; i < 4; ++i) {
    const ColourDefault& c = kColourDefaults[i];
    const ParameterId first = ParameterId::InspectionResultsOverCutInTolRed + 3 * i;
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
  // Write puts the version before the base data, so it has to be taken off first here. Any number
  // other than kClassVersion throws, before the base class reads anything.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CInspectionResultsPlan::CreateOutputs(EvaPlan& evaluator) {
  // The base result is kept and joined last, so the results output is added even when the base
  // class reports a failure.
  const bool base = CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::InspectionResults, CollectionType::InspectionResults, true) && base;
}

// The output is emptied before the file is opened, so a run that fails leaves no results of an
// earlier run behind. The write access used for clearing ends with its statement, before ReadTable
// opens the same collection again.
bool EvaInspectionResultsPlan::Execute(CPlanProgress* progress) {
  // A second run over the same table replaces the results instead of adding them again.
  CTypedDtbObjectPtrW<CInspectionResultsCollection>(GetDatabase(), Plan().GetOutputKey(ParameterId::InspectionResults),
                                                    true)
      ->Clear();
  // The cached groups point at positions in the list just emptied; without this reset
  // ComputeCircleTask would look up members that are gone or belong to another label.
  tasks_.clear();
  tasksBuilt_ = false;
  CString fileName;
  GetParameter(ParameterId::InspectionResultsFileName, fileName);
  std::string table;
  if (const CBoundedRead read = ReadBoundedFile(fileName, kLargestTable, u"results table", table); !read) {
    // A missing file gets a message of its own; for the other failures the reader's reason is
    // logged.
    CLogFilePtr(LogSeverity::Error, GetDatabase())
        .AppendString(read.status == BoundedReadStatus::Missing
                          ? FormatResourceString(MessageId::FileNotFound, fileName)
                          : read.reason);
    return false;
  }
  // ReadTable returns false only when it made no result, so the output is still empty on this
  // path.
  if (!ReadTable(table, fileName, progress)) {
    CLogFilePtr(LogSeverity::Error, GetDatabase())
        .AppendString(FormatResourceString(MessageId::NoMeasuredRows, fileName));
    return false;
  }
  if (progress) progress->SetProgress(1.0f);
  return true;
}

// Reads the settings once, then walks the table and passes them to each new result. The output
// stays open for writing during the whole walk, and new keys go behind those already in it;
// emptying it is left to Execute.
bool EvaInspectionResultsPlan::ReadTable(std::string_view table, const CString& fileName, CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  double x = 0.0, y = 0.0, z = 0.0, offset = 0.0, under = 0.0, over = 0.0, zoom = 0.0;
  GetParameter(ParameterId::InspectionResultsCalibrationVectorX, x);
  GetParameter(ParameterId::InspectionResultsCalibrationVectorY, y);
  GetParameter(ParameterId::InspectionResultsCalibrationVectorZ, z);
  GetParameter(ParameterId::InspectionOffset, offset);
  GetParameter(ParameterId::InspectionResultsUnderSizeTolerance, under);
  GetParameter(ParameterId::InspectionResultsOverSizeTolerance, over);
  GetParameter(ParameterId::InspectionResultsZoomFactor, zoom);
  const CVector3f calibration(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  CTypedDtbObjectPtrW<CInspectionResultsCollection> output(database,
                                                           Plan().GetOutputKey(ParameterId::InspectionResults), true);
  // These counts decide the return value. Five unfilled rows and nothing else give true, one
  // refused row without any result gives false, and a single result gives true however many rows
  // were refused.
  int taken = 0, refused = 0, unfilled = 0;
  CInspectionTableWalk walk;
  walk.unfilled = [&] { ++unfilled; };
  walk.refused = [&](int lineNumber) {
    // The count goes on after the naming stops: the eleventh refused row is not logged, but it
    // still counts in the return value.
    if (++refused <= kRefusedRowsNamed)
      CLogFilePtr(LogSeverity::Warning, database)
          .AppendString(FormatResourceString(MessageId::RowNotRead, fileName, lineNumber));
  };
  // A million rows take a while: the host sees them go, and can stop them.
  if (progress) walk.progress = [progress](double fraction) { progress->SetProgress(static_cast<float>(fraction)); };
  ForEachInspectionResultRow(table, [&](const CInspectionResultRow& row) {
    ++taken;
    // A fresh key for each row; the write holder below creates the entity for it. The inner blocks
    // end one access before the next begins, so the result is closed when its attributes are
    // opened under the same key.
    CEntityKey key;
    {
      CEntityHolderW<CInspectionResult> result(database, key, CInspectionResult::kTypeNumber);
      // The oversize tolerance is passed before the undersize one. Both are doubles, so a swap
      // would compile unnoticed.
      result->Set(row.start, row.end, row.measured, CString::FromUtf8(row.label), zoom, over, under, calibration,
                  offset);
    }
    {
      CEntityAttributesHolderW attributes(database, key, true);
      // The point name from the table becomes the entity's name; the task label is kept in the
      // result itself.
      if (attributes) attributes->SetName(CString::FromUtf8(row.name));
    }
    database->MarkEntityChanged(key);
    output->Add(key);
  }, walk);
  // A table the control has not filled yet makes no results and is no failure; one without any row is no table.
  return taken > 0 || (refused == 0 && unfilled > 0);
}

// The read access to the collection ends when the list is returned, so callers open the members
// with the collection closed.
EntityList EvaInspectionResultsPlan::OutputMembers() {
  return CTypedDtbObjectPtrR<CInspectionResultsCollection>(GetDatabase(),
                                                           Plan().GetOutputKey(ParameterId::InspectionResults), true)
      ->members;
}

// Builds the groups on the first call after a run and hands out a copy. The first pass files each
// labelled result under its label, the second removes labels with too few results for a circle.
void EvaInspectionResultsPlan::GetCircleTasks(CircleTasks& tasks) {
  if (!tasksBuilt_) {
    tasks_.clear();
    const EntityList members = OutputMembers();
    for (int i = 0; i < members.GetCount(); ++i) {
      const CTypedDtbObjectPtrR<CInspectionResult> result(GetDatabase(), members[i], true);
      // Results without a label belong to no task. Equal labels keep their order of insertion, so
      // a task lists its results in output order.
      if (!result->GetLabel().IsEmpty()) tasks_.emplace(result->GetLabel(), i);
    }
    for (auto it = tasks_.begin(); it != tasks_.end();) {
      // The end of the label's range is found before anything is erased, and the loop moves on a
      // whole label at a time. With three results labelled A and two labelled B, A stays and both
      // entries of B go.
      const auto end = tasks_.upper_bound(it->first);
      if (tasks_.count(it->first) < 3)
        it = tasks_.erase(it, end);
      else
        it = end;
    }
    // Set even when no group was found, so a table without circle tasks is not searched again on
    // each call.
    tasksBuilt_ = true;
  }
  tasks = tasks_;
}

bool EvaInspectionResultsPlan::ComputeCircleTask(const CString& label, CCircleTaskFit& fit) {
  CircleTasks tasks;
  GetCircleTasks(tasks);
  // Labels with one or two results were already removed, so they give an empty range just like
  // unknown labels. The iterators point into the local copy, which must live until the loop below
  // is done.
  const auto [first, last] = tasks.equal_range(label);
  if (std::distance(first, last) <= 2) {
    CLogFilePtr(LogSeverity::Warning, GetDatabase()).AppendString(LoadResourceString(MessageId::CircleTaskTooSmall));
    return false;
  }
  const EntityList members = OutputMembers();
  std::vector<CVector3d> nominal, measured;
  for (auto it = first; it != last; ++it) {
    const CTypedDtbObjectPtrR<CInspectionResult> result(GetDatabase(), members[it->second], true);
    // Both lists are filled in step: entry i of each comes from the same result, which pairs the
    // nominal point with its measured one.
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
