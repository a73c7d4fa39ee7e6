// Recognises and loads arbitrary bytes as a ToolMaker database: the recognition with errors off, both passes
// with errors and warnings on, then the evaluator of every entity read, asked for a few points; the entities
// are removed again after each input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "ReaderFuzzing.h"
#include "Runtime/ThreadDatabase.h"
#include "ToolMaker/TMDatabaseReader.h"
#include "ToolMaker/TMFile.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterToolMakerClasses(); }); }

void Evaluate(CEntityDatabase& database, CEntityKey key) {
  if (!HasGeometryEvaluator(database.GetEntityTypeNumber(key))) return;
  try {
    EvaluatorHolder<EvaSurface> none;
    EvaluatorHolder<EvaBase> holder;
    holder.Assign(CreateGeometryEvaluator(&database, key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
    if (auto* curve = dynamic_cast<EvaCurve*>(holder.get())) {
      const CInterval range = curve->ParameterRange();
      for (const double t : {range.lo, range.Mid(), range.hi}) {
        (void)curve->PointAt(t);
        (void)curve->DerivativeAt(t, 0);
      }
    }
    if (auto* surface = dynamic_cast<EvaSurface*>(holder.get())) {
      (void)surface->Evaluate(surface->URange().Mid(), surface->VRange().Mid());
      (void)surface->DerivativeV(surface->URange().lo, surface->VRange().hi);
    }
  } catch (const CException&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ReaderFuzzScratchPath("toolmaker");
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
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
      for (const CEntityKey key : keys) Evaluate(database, key);
      for (const CEntityKey key : made) Evaluate(database, key);
      database.RemoveEntities(keys);
      database.RemoveEntities(made);
    }
  }
  std::remove(path.c_str());
  return 0;
}
