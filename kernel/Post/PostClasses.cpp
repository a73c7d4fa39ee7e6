#include "Post/PostClasses.h"

#include <mutex>

#include "Post/CLDataFile.h"
#include "Post/ExternalToolpathPlan.h"
#include "Post/FileEntities.h"
#include "Post/PostNatives.h"
#include "Post/PostProcessorPlan.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/FileException.h"

namespace {

void RegisterCLDataReader() {
  CDatabaseFileReader reader;
  reader.formatName = u"CL data";
  // Recognition only looks: the probes of the three layouts report nothing.
  reader.recognise = [](const CString& path) {
    try {
      CLDataFile file(path);
      file.SetCollectErrors(false);
      return file.DetectLayout();
    } catch (const CFileException&) {
      return false;
    }
  };
  reader.load = [](CEntityDatabase& database, const CString& path, bool, EntityList& keys, CProgressScope&,
                   std::shared_ptr<CInputFileProperties>&) {
    CLDataFile file(path);
    if (!file.OpenAndScan(database, keys)) return false;
    // The toolpaths before a damaged record are not the job the file holds: none of them is loaded.
    return !file.RecordedAnError();
  };
  RegisterDatabaseFileReader(DatabaseFileType::CLData, std::move(reader));
}

}  // namespace

void RegisterPostClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterPostFileEntities();
    RegisterPostProcessorPlans();
    RegisterExternalToolpathPlan();
    RegisterCLDataReader();
    RegisterPostNatives();
  });
}
