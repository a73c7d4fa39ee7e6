// Recognises and loads arbitrary bytes as a ToolMaker database: the recognition with errors off, both passes
// with errors and warnings on, then the evaluator of every entity read, asked for a few points; the entities
// are removed again after each input. A file that is recognised is then read by the database loader plan
// and what it read tessellated by the surface tessellation plan, as a machining run does: a bad number in a
// surface must end in a result or a refusal, soon.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityCollection.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DatabasePlans.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "ReaderFuzzing.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/DtbObjectPtr.h"
#include "Tessellation/TessellationClasses.h"
#include "Entry/TMDatabaseReader.h"
#include "Formats/ToolMaker/TMFile.h"
#include "Runtime/Ids.h"

namespace {

CEntityDatabase& Database() {
  return ReaderFuzzDatabase([] {
    RegisterToolMakerClasses();
    RegisterCollectionClasses();
    RegisterDatabasePlans();
    RegisterToolMakerDatabaseReader();
    RegisterTessellationEntityClasses();
    RegisterTessellationPlans();
  });
}

// The plan's output collections and their members, then the plan, removed.
void RemovePlan(CEntityDatabase& database, CEntityKey plan) {
  EntityList gone(false);
  {
    CDtbObjectPtrR<CPlanBase> p(database.AcquireEntity(plan, AccessMode::Read, true));
    for (const CPlanLink& output : p->Outputs()) {
      if (output.key.IsNull()) continue;
      CDtbObjectPtrR<CEntityCollection> collection(database.AcquireEntity(output.key, AccessMode::Read, true));
      if (collection.get())
        for (const CEntityKey member : collection->members) gone.Append(member);
      gone.Append(output.key);
    }
  }
  gone.Append(plan);
  database.RemoveEntities(gone);
}

void LoadAndTessellate(CEntityDatabase& database, const std::string& path) {
  CEntityKey loader, plan;
  if (!database.CreateEntity(CDatabaseLoaderPlan::kTypeNumber, loader)) return;
  {
    CDtbObjectPtrW<CDatabaseLoaderPlan> p(database.AcquireEntity(loader, AccessMode::Write, true));
    p->SetDefaultExpression(ParameterId::FileName, u"\"" + CString::FromUtf8(path) + u"\"");
    p->AddOutput(ParameterId::Geometry, 5106);
  }
  bool loaded = false;
  try {
    EvaDatabaseLoaderPlan evaluator(&database, loader);
    loaded = evaluator.Run(nullptr);
  } catch (const CException&) {
  }
  if (loaded && database.CreateEntity(CSurfaceTessellationPlan::kTypeNumber, plan)) {
    {
      EvaPlan helper(&database, loader);
      CDtbObjectPtrW<CPlanBase> p(database.AcquireEntity(plan, AccessMode::Write, true));
      p->CreateOutputs(helper);
      p->SetInputKey(ParameterId::Geometry, loader);
    }
    try {
      EvaSurfaceTessellationPlan evaluator(&database, plan);
      (void)evaluator.Execute(nullptr);
    } catch (const CException&) {
      // A refusal with the system's message is a clean end.
    }
    RemovePlan(database, plan);
  }
  RemovePlan(database, loader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ReaderFuzzScratchPath("toolmaker");
  if (!WriteReaderFuzzInput(path, data, size)) return 0;
  CEntityDatabase& database = Database();
  CThreadDatabaseScope scope(&database);
  bool recognised = false;
  {
    CTMFile file(CString::FromUtf8(path));
    file.SetCollectErrors(false);
    file.SetCollectWarnings(false);
    if (file.Recognise()) {
      recognised = true;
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
  if (recognised) LoadAndTessellate(database, path);
  std::remove(path.c_str());
  return 0;
}
