/*
 * Runs a load in phases: the file's sections, then the parameter data of each directory entity,
 * then a completion pass over everything loaded. An entity that cannot be read costs an error and
 * the load goes on; a stop, a failed section or a failed completion ends it. LoadIGESFile wraps
 * the phases and undoes the database changes on failure, whether that arrives as false or as an
 * exception.
 */
#include "Formats/IGES/IGESLoad.h"

#include "Database/EntityDatabase.h"
#include "Formats/IGES/IGESBase.h"
#include "Formats/IGES/IGESFile.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Templates/DtbObjectPtr.h"

namespace {

enum class EntityStep { kLoaded, kFailed, kStop };

EntityStep ReadOneEntity(CIGESFile& file, CEntityKey key, EntityList& createdByReading, bool& allowQuestion,
                         std::int32_t& badSequenceCount) {
  // Handlers are tried from top to bottom, so the specific ones must stay above catch (...). A
  // record exception adds no message here, because the parser has already reported the cause.
  try {
    switch (file.ReadParameterRecord(key, createdByReading, allowQuestion, badSequenceCount)) {
      case CIGESFile::kParametersRead: return EntityStep::kLoaded;
      case CIGESFile::kStopLoad: return EntityStep::kStop;
      default: return EntityStep::kFailed;
    }
  } catch (const CIGESRecordException&) {
    return EntityStep::kFailed;
  } catch (const CExceptionSourceLocation& exception) {
    CString text;
    exception.GetMessageText(text);
    file.AddError(MessageId::SourceLocation, text, exception.SourceFile(), exception.Line());
    return EntityStep::kFailed;
  } catch (const CPlanTerminationException&) {
    // Passed on so that catch (...) doesn't turn a termination into an ordinary stop; LoadIGESFile
    // discards the load and rethrows it.
    throw;
  } catch (...) {
    file.AddError(MessageId::UnknownException);
    return EntityStep::kStop;
  }
}

bool CompleteEntities(CEntityDatabase& database, EntityList& loaded) {
  // Completion may append entities of its own; they are completed in turn.
  for (int i = 0; i < loaded.GetCount(); ++i) {
    // The key is copied because CompleteLoad receives the same list and may make it grow.
    const CEntityKey key = loaded[i];
    bool completed = true;
    {
      // The inner block ends the write access before MarkEntityChanged is called. An entity that
      // is not an IGESBase is skipped and not marked.
      CDtbObjectPtrW<CEntityBase> entity(database.AcquireEntity(key, AccessMode::Write, true));
      auto* iges = dynamic_cast<IGESBase*>(entity.get());
      if (!iges) continue;
      completed = iges->CompleteLoad(loaded);
    }
    database.MarkEntityChanged(key);
    if (!completed) return false;
  }
  return true;
}

bool LoadAll(CIGESFile& file, CEntityDatabase& database, EntityList& loaded, CProgressScope& progress) {
  EntityList directory(false);
  if (!file.Load(&database, directory)) return false;

  EntityList createdByReading(false);
  bool allowQuestion = true;
  std::int32_t badSequenceCount = 0;
  bool stopped = false;
  const int count = directory.GetCount();
  for (int i = 0; i < count && !stopped; ++i) {
    const CEntityKey key = directory[i];
    const EntityStep step = ReadOneEntity(file, key, createdByReading, allowQuestion, badSequenceCount);
    // A failed entity stays out of `loaded` and so gets no completion. A stop also passes through
    // here, so the entity that caused it is reported as well.
    if (step == EntityStep::kLoaded)
      loaded.Add(key);
    else
      file.AddError(MessageId::FailedInputParameterRecord, file.DirectoryNumberOf(key));
    stopped = step == EntityStep::kStop;
    // The casts avoid integer division, which would give 0 until the last entity; the first of
    // four reports 0.25. An empty directory never gets here, so count is not zero.
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(count));
  }
  // Comes before the stop test so that a stopped load still reports its bad sequence numbers.
  if (badSequenceCount > 0) file.AddWarning(MessageId::BadSequenceCount, badSequenceCount);
  if (stopped) return false;
  for (CEntityKey key : createdByReading) loaded.Add(key);
  return CompleteEntities(database, loaded);
}

}  // namespace

bool LoadIGESFile(CIGESFile& file, CEntityDatabase& database, EntityList& loaded, CProgressScope& progress) {
  const int before = loaded.GetCount();
  bool done = false;
  try {
    done = LoadAll(file, database, loaded, progress);
  } catch (...) {
    file.DiscardLoad();
    throw;
  }
  if (!done) {
    file.DiscardLoad();
    // Cuts off only what this load added: with 3 keys on entry and 5 added, the first 3 remain.
    loaded.MutableElements().resize(static_cast<std::size_t>(before));
  }
  return done;
}
