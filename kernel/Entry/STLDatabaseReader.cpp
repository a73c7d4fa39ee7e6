/*
 * Registers two callbacks for STL files, one that tests whether a file is STL and one that loads
 * it into the database.
 */
#include "Entry/STLDatabaseReader.h"

#include "Formats/Mesh/STLFile.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/FileException.h"
#include "Runtime/ProgressScope.h"

void RegisterSTLDatabaseReader() {
  CDatabaseFileReader reader;
  reader.formatName = u"STL";
  // Recognition only looks; it reports nothing, so a file of another format leaves no message behind.
  reader.recognise = [](const CString& path) {
    // A file exception counts as "not STL"; other exceptions pass through.
    try {
      CSTLFile file(path);
      file.SetCollectErrors(false);
      return file.IsSTLFile();
    } catch (const CFileException&) {
      return false;
    }
  };
  reader.load = [](CEntityDatabase& database, const CString& path, bool, EntityList& keys, CProgressScope& progress,
                   std::shared_ptr<CInputFileProperties>& properties) {
    CSTLFile file(path);
    if (!file.IsSTLFile()) return false;
    // Collected only once the format is confirmed.
    file.SetCollectErrors(true);
    if (!file.Load(&database, keys, progress)) return false;
    // Reached only after a successful load, so a failed one leaves the caller's properties as they
    // were.
    properties = file.TakeProperties();
    return true;
  };
  RegisterDatabaseFileReader(DatabaseFileType::STL, std::move(reader));
}
