// Recognises and loads arbitrary bytes as a VDA-FS file: the test with errors off, both passes with errors
// and warnings on, then the evaluator of every entity read, asked for a few points; the entities are removed
// again after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "ReaderFuzzing.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Runtime/ThreadDatabase.h"
#include "Formats/VDA/VDAFile.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterVDAGeometryClasses(); }); }

std::string ScratchPath() { return ReaderFuzzScratchPath("vda"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath();
  if (!WriteReaderFuzzInput(path, data, size)) return 0;
  CEntityDatabase& database = Database();
  CThreadDatabaseScope scope(&database);
  {
    CVDAFile file(CString::FromUtf8(path));
    file.SetCollectErrors(false);
    file.IsVDAFile();
    file.SetCollectErrors(true);
    file.SetCollectWarnings(true);
    EntityList keys(false);
    file.Load(&database, keys);
    EntityList created(false);
    for (const CEntityKey key : std::vector<CEntityKey>(keys.begin(), keys.end())) {
      try {
        file.InputEntity(key, &database, created);
      } catch (const CException&) {
      }
    }
    for (const CEntityKey key : keys) EvaluateReadEntity(database, key);
    for (const CEntityKey key : created) EvaluateReadEntity(database, key);
    database.RemoveEntities(keys);
    database.RemoveEntities(created);
  }
  std::remove(path.c_str());
  return 0;
}
