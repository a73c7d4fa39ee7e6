/*
 * Connects ToolMaker databases to the loader, the entity factory, the evaluator factory and the
 * top-surface selection. Class registration runs once per process and comes before the reader is
 * registered, so the entity types are known by the time a file is loaded. A load recognises the
 * file, lets it list its items, reads them one by one through ReadItems, and hands keys and
 * properties to the caller only if no error was recorded.
 */
#include "Entry/TMDatabaseReader.h"

#include <mutex>

#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Runtime/FileException.h"
#include "Runtime/ProgressScope.h"
#include "Formats/ToolMaker/Entities/TMAxisEntities.h"
#include "Formats/ToolMaker/Entities/TMBiarc.h"
#include "Formats/ToolMaker/Entities/TMBoundary.h"
#include "Formats/ToolMaker/Entities/TMNurbs.h"
#include "Formats/ToolMaker/Entities/TMPCurve.h"
#include "Formats/ToolMaker/Entities/TMPoint.h"
#include "Formats/ToolMaker/Entities/TMPolysurf.h"
#include "Formats/ToolMaker/Entities/TMTrimmedSurface.h"
#include "Formats/ToolMaker/Evaluators/EvaTMAnalyticSurfaces.h"
#include "Formats/ToolMaker/Evaluators/EvaTMBiarc.h"
#include "Formats/ToolMaker/Evaluators/EvaTMCurves.h"
#include "Formats/ToolMaker/Evaluators/EvaTMPCurve.h"
#include "Formats/ToolMaker/Evaluators/EvaTMPolysurf.h"
#include "Formats/ToolMaker/Evaluators/EvaTMTabcyl.h"
#include "Formats/ToolMaker/TMFile.h"

namespace {

// Ties the class's own type number to a function that creates a default-constructed T; the number
// passed to that function is ignored because each registration serves one class.
template <class T>
void RegisterClass() {
  RegisterEntityClass(T::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new T(); });
}

// Gives each evaluator class the same function signature, so that Make<T> can be registered as its
// creator. The object is allocated with new and returned as a raw pointer.
template <class T>
EvaBase* Make(const CGeometryEvaluatorArgs& args) {
  return new T(args);
}

// A ToolMaker surface or curve is judged by its visible flag; a trimmed one stands for its base surface, which is then
// not selected on its own.
void ReadToolMakerFacts(const CEntityBase& entity, CTopSurfaceFacts& facts) {
  // An entity that is not a TMBase leaves the facts untouched.
  const auto* geometry = dynamic_cast<const TMBase*>(&entity);
  if (!geometry) return;
  facts.visible = geometry->visible;
  if (const auto* trimmed = dynamic_cast<const TMTrimmedSurface*>(&entity)) facts.referenced.Append(trimmed->surface);
}

// One item's reading failed: it is recorded and the load goes on with the next, so that each damaged one is named.
void ReadItems(CTMFile& file, CEntityDatabase& database, EntityList& keys, CProgressScope& progress) {
  // New entities gather in a list of their own and join keys only after the loop, so the item
  // numbers and the progress total refer to the original items.
  EntityList made(false);
  // With no items the loop is skipped, and the division for the progress is never reached.
  const std::vector<CEntityKey> items(keys.begin(), keys.end());
  for (std::size_t i = 0; i < items.size(); ++i) {
    try {
      file.ReadItem(items[i], &database, made);
    } catch (const CExceptionSourceLocation&) {
      // Items are numbered from 1: if the second of four fails, 2 is recorded, and progress still
      // runs 0.25, 0.5, 0.75, 1. Only this exception type is absorbed; others end the load.
      file.RecordItemFailure(i + 1);
    }
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(items.size()));
  }
  // From here on keys holds the original items followed by what was made from them.
  for (const CEntityKey key : made) keys.Add(key);
}

}  // namespace

void RegisterToolMakerClasses() {
  // Concurrent callers wait until the first has finished. If the registration throws, the flag
  // stays unset and the next call runs it again from the start.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterIGESGeometryClasses();  // a biarc's placement is the transformation matrix (type 124)
    // A new entity type needs a line here, and one in the evaluator and fact lists below where
    // those apply: TMBoundary has neither an evaluator nor a fact reader, and TMPoint has an
    // evaluator only.
    RegisterClass<TMBiarc>();
    RegisterClass<TMPolysurf>();
    RegisterClass<TMPlane>();
    RegisterClass<TMCylinder>();
    RegisterClass<TMCone>();
    RegisterClass<TMSphere>();
    RegisterClass<TMCircle>();
    RegisterClass<TMPoint>();
    RegisterClass<TMLine>();
    RegisterClass<TMTabcyl>();
    RegisterClass<TMRevsurf>();
    RegisterClass<TMPCurve>();
    RegisterClass<TMRulsurf>();
    RegisterClass<TMBoundary>();
    RegisterClass<TMNurbCurve>();
    RegisterClass<TMNurbSurface>();
    RegisterClass<TMTrimmedSurface>();

    using namespace GeometryEvaluatorInputs;
    // The middle argument selects the evaluator's inputs and varies by type, so it can't simply be
    // copied from a neighbouring line.
    RegisterGeometryEvaluator(TMBiarc::kTypeNumber, Common, Make<EvaTMBiarc>);
    RegisterGeometryEvaluator(TMPolysurf::kTypeNumber, Parent, Make<EvaTMPolysurf>);
    RegisterGeometryEvaluator(TMPlane::kTypeNumber, Parent, Make<EvaTMPlane>);
    RegisterGeometryEvaluator(TMCylinder::kTypeNumber, Parent, Make<EvaTMCylinder>);
    RegisterGeometryEvaluator(TMCone::kTypeNumber, Parent, Make<EvaTMCone>);
    RegisterGeometryEvaluator(TMSphere::kTypeNumber, Parent, Make<EvaTMSphere>);
    RegisterGeometryEvaluator(TMCircle::kTypeNumber, Common, Make<EvaTMCircle>);
    RegisterGeometryEvaluator(TMPoint::kTypeNumber, Common, Make<EvaTMPoint>);
    RegisterGeometryEvaluator(TMLine::kTypeNumber, Common, Make<EvaTMLine>);
    RegisterGeometryEvaluator(TMTabcyl::kTypeNumber, Common, Make<EvaTMTabcyl>);
    RegisterGeometryEvaluator(TMRevsurf::kTypeNumber, Parent, Make<EvaTMRevsurf>);
    RegisterGeometryEvaluator(TMPCurve::kTypeNumber, SurfaceRepresentationParent, Make<EvaTMPCurve>);
    RegisterGeometryEvaluator(TMRulsurf::kTypeNumber, Parent, Make<EvaTMRulsurf>);
    RegisterGeometryEvaluator(TMNurbCurve::kTypeNumber, Common, Make<EvaTMNurbCurve>);
    RegisterGeometryEvaluator(TMNurbSurface::kTypeNumber, Parent, Make<EvaTMNurbSurface>);
    RegisterGeometryEvaluator(TMTrimmedSurface::kTypeNumber, Representation, Make<EvaTMTrimmedSurface>);

    // The surfaces. TMTrimmedSurface shares the reader with the rest, which adds the base surface
    // for it alone.
    for (const std::int32_t type : {TMPolysurf::kTypeNumber, TMPlane::kTypeNumber, TMCylinder::kTypeNumber,
                                    TMCone::kTypeNumber, TMSphere::kTypeNumber, TMRevsurf::kTypeNumber,
                                    TMRulsurf::kTypeNumber, TMNurbSurface::kTypeNumber, TMTrimmedSurface::kTypeNumber})
      RegisterTopSurfaceFactReader(type, ReadToolMakerFacts);
    // The curves the top-curve selection judges by the same visible flag.
    for (const std::int32_t type : {TMBiarc::kTypeNumber, TMCircle::kTypeNumber, TMLine::kTypeNumber,
                                    TMTabcyl::kTypeNumber, TMPCurve::kTypeNumber, TMNurbCurve::kTypeNumber})
      RegisterTopSurfaceFactReader(type, ReadToolMakerFacts);
  });
}

void RegisterToolMakerDatabaseReader() {
  // Guarded by its own once flag, while the reader below is built and registered anew on each
  // call.
  RegisterToolMakerClasses();
  CDatabaseFileReader reader;
  reader.formatName = u"ToolMaker";
  // Recognition only looks; it reports nothing, so a file of another format leaves no message behind.
  reader.recognise = [](const CString& path) {
    // A file exception means "not this format", so the caller gets a plain false.
    try {
      CTMFile file(path);
      file.SetCollectErrors(false);
      file.SetCollectWarnings(false);
      return file.Recognise();
    } catch (const CFileException&) {
      return false;
    }
  };
  reader.load = [](CEntityDatabase& database, const CString& path, bool verbose, EntityList& keys,
                   CProgressScope& progress, std::shared_ptr<CInputFileProperties>& properties) {
    CTMFile file(path);
    // Collection stays off while the format is checked again, then is switched on for the real
    // load; warnings are kept only when the caller asks for verbose output.
    file.SetCollectErrors(false);
    file.SetCollectWarnings(false);
    if (!file.Recognise()) return false;
    file.SetCollectErrors(true);
    file.SetCollectWarnings(verbose);
    // A local list, so that every early return below leaves the caller's keys unchanged.
    EntityList items(false);
    if (!file.Load(&database, items)) return false;
    // Item failures do not surface as a return value here; they show up in RecordedAnError, which
    // must therefore be asked after this call.
    ReadItems(file, database, items, progress);
    // An item that could not be read, or a directory that runs past the file's end: what did read is not the
    // part the file holds.
    if (file.RecordedAnError()) return false;
    // ReadItems has already appended the entities it made, so this passes on both the items and
    // those entities.
    for (const CEntityKey key : items) keys.Add(key);
    properties = file.TakeProperties();
    return true;
  };
  RegisterDatabaseFileReader(DatabaseFileType::ToolMaker, std::move(reader));
}
