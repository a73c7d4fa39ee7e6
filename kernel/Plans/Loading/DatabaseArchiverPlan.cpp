#include "Plans/Loading/DatabaseArchiverPlan.h"

#include <atomic>
#include <cerrno>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityOrderer.h"
#include "Files/MemoryMappedFile.h"
#include "Runtime/Exceptions.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/FileException.h"
#include "Runtime/SafeFileReplacement.h"
#include "Templates/DtbObjectPtr.h"

namespace {

std::atomic<CloseDatabaseReceiver> closeReceiver{nullptr};

}  // namespace

CDatabaseArchiverPlan::CDatabaseArchiverPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::ArchiverBlockingPlans, PlanLinkKind::Dependency);
  AddInput(ParameterId::Entities, PlanLinkKind::Dependency, CEntityKey(), true);
  AddParameter(ParameterId::FileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName,
               u"GetProjectDirectory() + GetProjectPrefix() + \".kra\"", u"true", u"true", 0);
  AddBoolParameter(ParameterId::MarkClean, true);
  AddIntParameter(ParameterId::CompressionLevel, 1);
}

void CDatabaseArchiverPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CDatabaseArchiverPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

EvaDatabaseArchiverPlan::~EvaDatabaseArchiverPlan() = default;

bool EvaDatabaseArchiverPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey entitiesKey;
  GetParameter(ParameterId::Entities, entitiesKey);
  const CString path = GetStringParameter(ParameterId::FileName);
  EntityList members;
  {
    CDtbObjectPtrR<CEntityCollection> collection(database->AcquireEntity(entitiesKey, AccessMode::Read, true));
    if (collection.get()) members = collection->members;
  }
  std::int32_t level = 1;
  GetParameter(ParameterId::CompressionLevel, level);
  bool markClean = true;
  GetParameter(ParameterId::MarkClean, markClean);

  // The new archive goes to a temporary file beside the target; the target is replaced only once the archive
  // is complete on the disk, so a failure at any point leaves the old archive as it was.
  CSafeFileReplacement replacement(path);
  // No temporary file beside the target: its folder is not there (or not writable), and the message names it.
  if (replacement.TemporaryPath().IsEmpty()) throw CFileException(errno ? errno : ENOENT, path);
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(replacement.TemporaryPath(), 0);
  try {
    CArchiveWriterOptions options = writerOptions;
    options.progress = progress;
    EntityArchiveFile writer(database, &file, level, options);
    if (!writer.Open()) return false;
    std::vector<CEntityKey> ordered;
    CEntityOrderer(*database).OrderByDependencies(members, IntList(), ordered);
    // A writer that refuses an entity would leave a partial archive: the target then stays as it was.
    for (const CEntityKey key : ordered)
      if (!writer.WriteEntities(key, true)) return false;
    writer.Close();
  } catch (const CFileException& error) {
    // A file that failed unnamed, or by its temporary name, is the archive the user named.
    if (!error.Path().IsEmpty() && error.Path() != replacement.TemporaryPath()) throw;
    throw CFileException(error.SystemError(), path);
  }
  errno = 0;
  if (!file.Close()) throw CFileException(errno ? errno : EIO, path);
  replacement.Commit();

  // Only an archive that is really in place makes the database clean.
  database->SetModifiedFlags(markClean);
  return true;
}

CDatabaseCloserPlan::CDatabaseCloserPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::BlockingPlans, PlanLinkKind::Dependency);
  AddBoolParameter(ParameterId::CloseApplication, false);
}

void CDatabaseCloserPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CDatabaseCloserPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

EvaDatabaseCloserPlan::~EvaDatabaseCloserPlan() = default;

bool EvaDatabaseCloserPlan::Execute(CPlanProgress*) {
  bool closeApplication = false;
  GetParameter(ParameterId::CloseApplication, closeApplication);
  if (const CloseDatabaseReceiver receiver = closeReceiver.load()) receiver(GetDatabase(), closeApplication);
  return true;
}

void InstallCloseDatabaseReceiver(CloseDatabaseReceiver receiver) { closeReceiver.store(receiver); }
