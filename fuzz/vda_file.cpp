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
#include "VDA/VDAFile.h"
#include "VDAGeometry/VDAGeometryClasses.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterVDAGeometryClasses(); }); }

std::string ScratchPath() { return ReaderFuzzScratchPath("vda"); }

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
  static const std::string path = ScratchPath();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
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
    for (const CEntityKey key : keys) Evaluate(database, key);
    for (const CEntityKey key : created) Evaluate(database, key);
    database.RemoveEntities(keys);
    database.RemoveEntities(created);
  }
  std::remove(path.c_str());
  return 0;
}
