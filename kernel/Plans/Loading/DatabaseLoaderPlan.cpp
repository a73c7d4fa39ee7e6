/*
 * Loads one model or archive file by offering it to a fixed sequence of load steps until one
 * returns true. The archive step reads entities directly through EntityArchiveFile, while the
 * other steps look up a registered reader for their file type and let it do the work. Both routes
 * collect the keys of the created entities, pass them to PublishGeometry, and then hand the file
 * properties to the database. The plan class holds the parameters and the output, and the
 * evaluator reads them by the same parameter ids, so the two must stay in step.
 */
#include "Plans/Loading/DatabaseLoaderPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Files/InputFileProperties.h"
#include "Files/MemoryMappedFile.h"
#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/DtbObjectPtr.h"
#include "Runtime/Ids.h"

namespace {

// Type given to the Geometry output. PublishGeometry opens that output as a CEntityCollection, so
// this number and that class must agree.
constexpr std::int32_t kEntityCollectionType = 5106;
constexpr std::int32_t kAttributesType = 2;

}  // namespace

// The evaluator looks these up by id: Execute and the load steps read FileName, and
// ReadWithRegisteredReader passes VerboseMessages on to the reader.
CDatabaseLoaderPlan::CDatabaseLoaderPlan() : CPlanBase(kTypeNumber) {
  AddParameter(ParameterId::FileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName,
               u"\"\"", u"true", u"true", 0);
  AddBoolParameter(ParameterId::VerboseMessages, false);
  AddBoolParameter(ParameterId::SuppressDialogs, false);
  AddBoolParameter(ParameterId::SuppressFail, false);
}

// The class version goes ahead of the base data so that Read can reject a record before it
// interprets the rest.
void CDatabaseLoaderPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

// Mirrors the order in Write. A version other than kClassVersion, lower or higher, ends in the
// same archive exception.
void CDatabaseLoaderPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CDatabaseLoaderPlan::CreateOutputs(EvaPlan&) {
  return AddOutput(ParameterId::Geometry, kEntityCollectionType, false);
}

EvaDatabaseLoaderPlan::~EvaDatabaseLoaderPlan() = default;

bool EvaDatabaseLoaderPlan::Execute(CPlanProgress* progress) {
  // Kept in a member because the load steps take no arguments and still need to report progress.
  progress_ = progress;
  // No reader recognises no file, and none would say why.
  if (GetStringParameter(ParameterId::FileName).IsEmpty()) {
    GetDatabase()->LogLine(LogSeverity::Error, FormatResourceString(MessageId::NoFileNamed, Plan().GetTypeNumber(),
                                                                    GetEntityTypeName(Plan().GetTypeNumber())));
    return false;
  }
  try {
    using Step = bool (EvaDatabaseLoaderPlan::*)();
    // The order matters: the first step that returns true ends the load. A false, whether for a
    // foreign format or a failed read, passes the file on to the next step. LoadArchive comes
    // first and is the step that has the file type detection log its errors.
    static constexpr Step kSteps[] = {
        &EvaDatabaseLoaderPlan::LoadArchive, &EvaDatabaseLoaderPlan::LoadIGES,     &EvaDatabaseLoaderPlan::LoadVDA,
        &EvaDatabaseLoaderPlan::LoadToolMaker, &EvaDatabaseLoaderPlan::LoadDMT,    &EvaDatabaseLoaderPlan::LoadTTR,
        &EvaDatabaseLoaderPlan::LoadCLData,  &EvaDatabaseLoaderPlan::LoadSTL,      &EvaDatabaseLoaderPlan::LoadCATIA,
        &EvaDatabaseLoaderPlan::LoadCATIAv5, &EvaDatabaseLoaderPlan::LoadParasolid, &EvaDatabaseLoaderPlan::LoadTRI,
        &EvaDatabaseLoaderPlan::LoadRAW};
    for (const Step step : kSteps)
      if ((this->*step)()) return true;
  } catch (const CFileException&) {
    // A file exception in one step ends the whole load, so the remaining steps are not tried.
    // Exceptions of other types leave Execute.
    return false;
  }
  return false;
}

// Loads the directory entries one by one, then judges the archive as a whole from the load report.
// Geometry is filled only after that judgement, so a damaged archive publishes no keys.
bool EvaDatabaseLoaderPlan::LoadArchive() {
  const CString path = GetStringParameter(ParameterId::FileName);
  // The database is passed so that a missing or unrecognised file is logged here. Only
  // OtherProductArchive changes how the archive is opened; for other results Open decides whether
  // the file is an archive.
  const bool otherProduct = DetectDatabaseFileType(GetDatabase(), path) == DatabaseFileType::OtherProductArchive;
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(path, CMemoryMappedFile::ReadPattern::Pieces);
  if (!file.IsOpen()) return false;
  EntityArchiveFile reader(GetDatabase(), &file);
  if (!reader.Open(otherProduct)) return false;
  if (otherProduct) reader.WarnIfNewerWriter();

  EntityList keys;
  const auto& directory = reader.Properties().directory;
  // Counts attribute entries too, as does the counter in the loop, so progress ends at 1. With
  // four entries the steps are 0.25, 0.5, 0.75 and 1. An empty directory never reaches the
  // division.
  const float entryCount = static_cast<float>(directory.size());
  std::size_t done = 0;
  for (const auto& [index, entry] : directory) {
    // The shared attributes load with the first entity that refers to them and are nobody's geometry.
    if (entry.typeNumber != kAttributesType) {
      // A null key adds nothing to the list and does not stop the loop; the load report decides
      // afterwards whether the archive is damaged.
      if (const CEntityKey key = reader.LoadEntity(index); !key.IsNull()) {
        // Appending to a list marked as sorted could break its order, so the insertion follows the
        // list's own state.
        if (keys.IsSorted())
          keys.InsertSorted(key);
        else
          keys.Append(key);
      }
    }
    if (progress_) progress_->SetProgress(static_cast<float>(++done) / entryCount);
  }

  // A damaged archive would hand later plans a model with holes in it: the load fails instead, and says why.
  reader.FinishLoad();
  const CArchiveLoadReport& report = reader.LoadReport();
  if (report.IsDamaged()) {
    // The logged line carries both counts, while the exception names one cause, with modified
    // records taking precedence. With no modified records, one failed entity and two unreferenced
    // vanished ones, the line shows 0 and 3 and the exception is ArchiveNewerVersion.
    GetDatabase()->LogLine(LogSeverity::Error,
                           FormatResourceString(MessageId::DamagedArchive, path, report.modifiedRecords,
                                                report.failedEntities + report.unreferencedVanished));
    ThrowArchiveException(report.modifiedRecords > 0        ? MessageId::ArchiveModified
                          : report.unreferencedVanished > 0 ? MessageId::ArchiveNewerVersion
                                                            : MessageId::ArchiveEntityCreation);
  }
  // Skipped records do not fail the load: two retired and three newer records give one warning
  // with the count 5.
  if (const int skipped = report.retiredRecords + report.skippedNewerRecords; skipped > 0)
    GetDatabase()->LogLine(LogSeverity::Warning, FormatResourceString(MessageId::SkippedRecords, path, skipped));

  GetDatabase()->RaiseInstanceCounts(reader.Properties().header.planInstanceCounters);
  PublishGeometry(keys);
  GetDatabase()->AddInputFileProperties(reader.SharedProperties());
  return true;
}

// A type with no recogniser registered is passed over silently, as is a file the recogniser turns
// down.
bool EvaDatabaseLoaderPlan::LoadOutsideFormat(int fileType) {
  const CString path = GetStringParameter(ParameterId::FileName);
  const CDatabaseFileReader reader = FindDatabaseFileReader(fileType);
  if (!reader.recognise || !reader.recognise(path)) return false;
  return ReadWithRegisteredReader(fileType, path);
}

bool EvaDatabaseLoaderPlan::LoadToolkitFormat(int fileType) {
  const CString path = GetStringParameter(ParameterId::FileName);
  // Detection runs without a database here because LoadArchive has already logged what it had to
  // say about the same path; otherwise the three toolkit steps would repeat it.
  if (DetectDatabaseFileType(nullptr, path) != fileType) return false;
  // Only the outside library reads these formats: without it the load ends here, saying where it was looked for.
  if (!GetToolkit()) {
    GetDatabase()->LogLine(
        LogSeverity::Error,
        FormatResourceString(MessageId::ToolkitAbsent, ToolkitFormatName(fileType), GetToolkitLibraryPath()));
    return false;
  }
  return ReadWithRegisteredReader(fileType, path);
}

// Callers have already matched the file to the type, so a failure from here on is about this file
// and is logged. One exception is a toolkit format whose reader fails, where the reader reports
// the cause.
bool EvaDatabaseLoaderPlan::ReadWithRegisteredReader(int fileType, const CString& path) {
  const CDatabaseFileReader reader = FindDatabaseFileReader(fileType);
  if (!reader.load) {
    // The registered name wins, then the toolkit name. IGES with only its recogniser registered is
    // reported as "IGES"; the last fallback keeps the message readable when both are empty.
    CString name = reader.formatName.IsEmpty() ? ToolkitFormatName(fileType) : reader.formatName;
    if (name.IsEmpty()) name = u"These";
    GetDatabase()->LogLine(LogSeverity::Error, FormatResourceString(MessageId::NotSupportedYet, name));
    return false;
  }
  bool verbose = false;
  GetParameter(ParameterId::VerboseMessages, verbose);
  EntityList keys;
  // A run reports the reader's progress on the plan's record; a load outside a run reports nowhere.
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& progress = progress_ ? static_cast<CProgressScope&>(*progress_) : silent;
  std::shared_ptr<CInputFileProperties> properties;
  if (!reader.load(*GetDatabase(), path, verbose, keys, progress, properties)) {
    // The file is in the reader's format but could not be read whole: the run fails naming it, nothing of it
    // machined. The outside library's formats say why themselves.
    if (ToolkitFormatName(fileType).IsEmpty())
      GetDatabase()->LogLine(LogSeverity::Error,
                             FormatResourceString(MessageId::DamagedInputFile, reader.formatName, path));
    return false;
  }
  // Reached only when the reader returned true, so keys gathered by a failed read are dropped with
  // the local list.
  PublishGeometry(keys);
  GetDatabase()->AddInputFileProperties(std::move(properties));
  return true;
}

// Adds to the collection without clearing it. With no Geometry output there is nothing to fill,
// and the load still counts as successful.
void EvaDatabaseLoaderPlan::PublishGeometry(const EntityList& keys) {
  const CEntityKey geometry = Plan().GetOutputKey(ParameterId::Geometry);
  if (geometry.IsNull()) return;
  CDtbObjectPtrW<CEntityCollection> collection(GetDatabase()->AcquireEntity(geometry, AccessMode::Write, true));
  if (collection.get()) collection->AddAll(keys);
}
