// Recognises and loads arbitrary bytes as an IGES file: the test with errors off, then the load with errors
// and warnings on, into one database; a successful load's entities are removed again, and every loaded curve,
// surface and trimmed surface is evaluated once, so that what the reader accepts cannot crash an evaluator.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "ReaderFuzzing.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterIGESGeometryClasses(); }); }

std::string ScratchPath() { return ReaderFuzzScratchPath("iges"); }

void EvaluateCurve(EvaCurve& curve) {
  std::vector<double> breaks;
  curve.GetBreakPoints(breaks);
  const CInterval range = curve.ParameterRange();
  for (double t : {range.lo, 0.5 * (range.lo + range.hi), range.hi}) {
    curve.PointAt(t);
    curve.DerivativeAt(t, 0);
  }
}

void EvaluateSurface(EvaSurface& surface) {
  std::vector<double> breaks;
  surface.GetUBreakPoints(breaks);
  surface.GetVBreakPoints(breaks);
  const CInterval u = surface.URange(), v = surface.VRange();
  for (double a : {u.lo, 0.5 * (u.lo + u.hi), u.hi})
    for (double b : {v.lo, 0.5 * (v.lo + v.hi), v.hi}) {
      surface.Evaluate(a, b);
      surface.DerivativeU(a, b);
      surface.DerivativeV(a, b);
    }
}

void EvaluateOnce(CEntityDatabase& database, CEntityKey key) {
  EvaluatorHolder<EvaSurface> noSurface;
  try {
    std::unique_ptr<EvaBase> evaluator(CreateGeometryEvaluator(&database, key, CEntityKey(), 0, 0, noSurface, -1, CEntityKey()));
    if (auto* curve = dynamic_cast<EvaCurve*>(evaluator.get())) EvaluateCurve(*curve);
    if (auto* surface = dynamic_cast<EvaSurface*>(evaluator.get())) EvaluateSurface(*surface);
    if (auto* trimmed = dynamic_cast<EvaTrimmedSurface*>(evaluator.get())) {
      if (trimmed->BaseSurface()) EvaluateSurface(*trimmed->BaseSurface());
      if (trimmed->OuterBoundary()) EvaluateCurve(*trimmed->OuterBoundary());
      for (const auto& loop : trimmed->InnerBoundaries())
        if (loop) EvaluateCurve(*loop);
    }
  } catch (const CException&) {
    // Refused input is the evaluator's answer, not a fault.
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
    CIGESFile file(CString::FromUtf8(path));
    file.SetCollectErrors(false);
    if (file.IsIGESFile()) {
      file.SetCollectErrors(true);
      file.SetCollectWarnings(true);
      EntityList keys(false);
      CProgressScope progress = CProgressScope::ConstructSilent();
      if (LoadIGESFile(file, database, keys, progress)) {
        for (CEntityKey key : keys) EvaluateOnce(database, key);
        file.DiscardLoad();
      }
    }
  }
  std::remove(path.c_str());
  return 0;
}
