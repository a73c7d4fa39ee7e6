#pragma once
// What the file readers' fuzz targets share: one database made once, with its background timers held off so
// that only the reader runs, and the scratch file each input is written to, since the readers map their files.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include <cstdint>
#include <cstdio>

#include "Database/EntityDatabase.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

// `registerClasses` registers the entity classes the reader makes, before the database exists.
template <class RegisterClasses>
CEntityDatabase& ReaderFuzzDatabase(RegisterClasses registerClasses) {
  static std::unique_ptr<CEntityDatabase> database = [&] {
    registerClasses();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    return std::make_unique<CEntityDatabase>(options);
  }();
  return *database;
}

// A path of this process's own in the temporary folder, named after the reader.
inline std::string ReaderFuzzScratchPath(const char* reader) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/millrook-fuzz-" + reader + "-" +
         std::to_string(getpid());
}

// Writes one input to the scratch file; false when it cannot be written.
inline bool WriteReaderFuzzInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  if (size) std::fwrite(data, 1, size, out);
  std::fclose(out);
  return true;
}

// Builds the evaluator of an entity read and asks it for a few points; refused input is the evaluator's
// answer, not a fault.
inline void EvaluateReadEntity(CEntityDatabase& database, CEntityKey key) {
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
