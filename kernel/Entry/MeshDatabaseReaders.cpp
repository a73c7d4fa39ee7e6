#include "Entry/MeshDatabaseReaders.h"

#include "Formats/Mesh/DMTFile.h"
#include "Formats/Mesh/RAWFile.h"
#include "Formats/Mesh/TRIFile.h"
#include "Formats/Mesh/TTRFile.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/FileException.h"
#include "Runtime/ProgressScope.h"

namespace {

// `isFile` is the reader's recognition test. Recognition only looks and reports nothing, so a file of another
// format leaves no message behind; the load records the reader's errors.
template <class Reader>
void RegisterReader(int fileType, const char16_t* formatName, bool (Reader::*isFile)()) {
  CDatabaseFileReader reader;
  reader.formatName = formatName;
  reader.recognise = [isFile](const CString& path) {
    try {
      Reader file(path);
      file.SetCollectErrors(false);
      return (file.*isFile)();
    } catch (const CFileException&) {
      return false;
    }
  };
  reader.load = [isFile](CEntityDatabase& database, const CString& path, bool, EntityList& keys,
                         CProgressScope& progress, std::shared_ptr<CInputFileProperties>& properties) {
    Reader file(path);
    file.SetCollectErrors(false);
    if (!(file.*isFile)()) return false;
    file.SetCollectErrors(true);
    if (!file.Load(&database, keys, progress)) return false;
    // The reader went on past a record it could not read (a number, a triangle short of its corners): the
    // triangles that did read are not the part the file holds.
    if (file.RecordedAnError()) return false;
    properties = file.TakeProperties();
    return true;
  };
  RegisterDatabaseFileReader(fileType, std::move(reader));
}

}  // namespace

void RegisterMeshDatabaseReaders() {
  RegisterReader<CRAWFile>(DatabaseFileType::RAW, u"RAW", &CRAWFile::IsRAWFile);
  RegisterReader<CTRIFile>(DatabaseFileType::TRI, u"TRI", &CTRIFile::IsTRIFile);
  RegisterReader<CDMTFile>(DatabaseFileType::DMT, u"DMT", &CDMTFile::IsDMTFile);
  RegisterReader<CTTRFile>(DatabaseFileType::TTR, u"TTR", &CTTRFile::IsTTRFile);
}
