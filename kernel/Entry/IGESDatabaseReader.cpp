#include "Entry/IGESDatabaseReader.h"

#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/IGESSendingSystem.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/FileException.h"

void RegisterIGESDatabaseReader() {
  InstallIGESPolynomialFlagTest();
  CDatabaseFileReader reader;
  reader.formatName = u"IGES";
  // Recognition only looks; it reports nothing, so a file of another format leaves no message behind.
  reader.recognise = [](const CString& path) {
    try {
      CIGESFile file(path);
      file.SetCollectErrors(false);
      return file.IsIGESFile();
    } catch (const CFileException&) {
      return false;
    }
  };
  reader.load = [](CEntityDatabase& database, const CString& path, bool verbose, EntityList& keys,
                   CProgressScope& progress, std::shared_ptr<CInputFileProperties>& properties) {
    CIGESFile file(path);
    file.SetCollectErrors(false);
    if (!file.IsIGESFile()) return false;
    file.SetCollectErrors(true);
    file.SetCollectWarnings(verbose);
    if (!LoadIGESFile(file, database, keys, progress)) return false;
    // An entity whose record could not be read is left out: what remains is not the part the file holds.
    if (file.RecordedAnError()) {
      file.DiscardLoad();
      return false;
    }
    properties = file.TakeProperties();
    return true;
  };
  RegisterDatabaseFileReader(DatabaseFileType::IGES, std::move(reader));
}
