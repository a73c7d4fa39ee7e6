#include "Entry/VDADatabaseReader.h"

#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/FileException.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Formats/VDA/VDAFile.h"
#include "Formats/VDA/VDAKeywords.h"

namespace {

// A statement that could not be read is named by its place among the statements, after the reader's own
// message; every statement is read, so that each damaged one is named.
void InputEntities(CVDAFile& file, CEntityDatabase& database, EntityList& keys, CProgressScope& progress) {
  EntityList created;
  const std::vector<CEntityKey> statements(keys.begin(), keys.end());
  std::size_t done = 0;
  for (const CEntityKey key : statements) {
    bool read = false;
    try {
      read = file.InputEntity(key, &database, created);
    } catch (const CVDARecordException&) {
    } catch (const CExceptionSourceLocation& failure) {
      database.LogLine(LogSeverity::Error, failure.Text());
    }
    ++done;
    if (!read) file.AddError(MessageId::FailedInputParameterRecord, static_cast<std::int32_t>(done));
    progress.SetProgress(static_cast<float>(done) / static_cast<float>(statements.size()));
  }
  for (const CEntityKey key : created) keys.Add(key);
}

}  // namespace

void RegisterVDADatabaseReader() {
  CDatabaseFileReader reader;
  reader.formatName = u"VDA-FS";
  // Recognition only looks; it reports nothing, so a file of another format leaves no message behind.
  reader.recognise = [](const CString& path) {
    try {
      CVDAFile file(path);
      file.SetCollectErrors(false);
      return file.IsVDAFile();
    } catch (const CFileException&) {
      return false;
    }
  };
  reader.load = [](CEntityDatabase& database, const CString& path, bool verbose, EntityList& keys,
                   CProgressScope& progress, std::shared_ptr<CInputFileProperties>& properties) {
    CVDAFile file(path);
    file.SetCollectErrors(false);
    if (!file.IsVDAFile()) return false;
    file.SetCollectErrors(true);
    file.SetCollectWarnings(verbose);
    if (!file.Load(&database, keys)) return false;
    InputEntities(file, database, keys, progress);
    // The statements that did read are not the part the file holds.
    if (file.RecordedAnError()) return false;
    properties = file.TakeProperties();
    return true;
  };
  RegisterDatabaseFileReader(DatabaseFileType::VDA, std::move(reader));
  // A FACE stands for its surface among the top surfaces: the face is selected, its surface is not.
  RegisterTopSurfaceFactReader(VDAType::BoundedSurface, [](const CEntityBase& entity, CTopSurfaceFacts& facts) {
    if (const auto* face = dynamic_cast<const CGeometryBase*>(&entity))
      if (const CEntityKey* surface = face->GetSurfaceKey()) facts.referenced.Append(*surface);
  });
}
