// Recognises and loads arbitrary bytes as a ToolMaker database: the recognition with errors off, both passes
// with errors and warnings on, then the evaluator of every entity read, asked for a few points; the entities
// are removed again after each input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ReaderFuzzing.h"
#include "Runtime/ThreadDatabase.h"
#include "ToolMaker/TMDatabaseReader.h"
#include "ToolMaker/TMFile.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterToolMakerClasses(); }); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ReaderFuzzScratchPath("toolmaker");
  if (!WriteReaderFuzzInput(path, data, size)) return 0;
  CEntityDatabase& database = Database();
  CThreadDatabaseScope scope(&database);
  {
    CTMFile file(CString::FromUtf8(path));
    file.SetCollectErrors(false);
    file.SetCollectWarnings(false);
    if (file.Recognise()) {
      file.SetCollectErrors(true);
      file.SetCollectWarnings(true);
      EntityList keys(false);
      EntityList made(false);
      if (file.Load(&database, keys)) {
        std::size_t position = 0;
        for (const CEntityKey key : std::vector<CEntityKey>(keys.begin(), keys.end())) {
          ++position;
          try {
            file.ReadItem(key, &database, made);
          } catch (const CException&) {
            file.RecordItemFailure(position);
          }
        }
      }
      for (const CEntityKey key : keys) EvaluateReadEntity(database, key);
      for (const CEntityKey key : made) EvaluateReadEntity(database, key);
      database.RemoveEntities(keys);
      database.RemoveEntities(made);
    }
  }
  std::remove(path.c_str());
  return 0;
}
