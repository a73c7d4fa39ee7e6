#include "Entry/ToolkitDatabaseReaders.h"

#include "Database/EntityDatabase.h"
#include "Formats/GAXO/Entities/GAXOBase.h"
#include "Formats/GAXO/Import/CATIAFile.h"
#include "Formats/GAXO/Import/CATIAv5File.h"
#include "Formats/GAXO/Entities/GAXOPlacements.h"
#include "Formats/GAXO/Import/ParasolidFile.h"
#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/Ids.h"

namespace {

template <class Reader>
void Register(int fileType, bool (*recognise)(const CString&)) {
  CDatabaseFileReader reader;
  reader.formatName = ToolkitFormatName(fileType);
  reader.recognise = recognise;
  reader.load = [fileType](CEntityDatabase& database, const CString& path, bool, EntityList& keys,
                           CProgressScope& progress, std::shared_ptr<CInputFileProperties>& properties) {
    Reader file(path);
    EntityList second;
    if (!file.Open(database, path, keys, progress, second)) {
      // The readers say nothing when the library will not read the file; the load must say why it failed.
      database.LogLine(LogSeverity::Error,
                       FormatResourceString(MessageId::LibraryDidNotRead, ToolkitFormatName(fileType), path));
      return false;
    }
    keys.Merge(second);
    properties = file.TakeProperties();
    return true;
  };
  RegisterDatabaseFileReader(fileType, std::move(reader));
}

// A toolkit entity's blank and dependency status, which the top-surface selection tests, and every key it
// references: a surface another one is built on (the basis of a bounded or trimmed surface, the base of an
// offset) is no top surface of its own.
void ReadToolkitFacts(const CEntityBase& entity, CTopSurfaceFacts& facts) {
  const auto* toolkit = dynamic_cast<const CGAXOBase*>(&entity);
  if (!toolkit) return;
  facts.dependency = toolkit->subordinateStatus;
  facts.blankStatus = toolkit->blankStatus;
  toolkit->AddDependents(facts.referenced);
}

// A 3D transformation operator's axes and origin as the tessellation's datum point shows them; its scale is
// not part of the frame.
bool ReadOperatorFrame(const CEntityBase& entity, CDatumFrame& frame) {
  const auto* op = dynamic_cast<const CGAXOCartesianTransformationOperator3D*>(&entity);
  if (!op) return false;
  frame.origin = op->localOrigin;
  frame.axis1 = op->axis1;
  frame.axis2 = op->axis2;
  frame.axis3 = op->axis3;
  return true;
}

}  // namespace

void RegisterToolkitDatabaseReaders() {
  RegisterDatumFrameReader(ReadOperatorFrame);
  for (const std::int32_t type : {2001, 2002, 2003, 2004, 2061, 2071, 2074, 2076, 2099})
    RegisterTopSurfaceFactReader(type, ReadToolkitFacts);
  // The curves the top-curve selection judges by the same blank and dependency status.
  for (const std::int32_t type : {2006, 2007, 2008, 2013, 2014, 2018, 2020, 2023, 2027, 2032, 2037, 2054, 2058, 2098})
    RegisterTopSurfaceFactReader(type, ReadToolkitFacts);
  Register<CCATIAFile>(DatabaseFileType::CATIA, &CCATIAFile::IsCATIAFile);
  Register<CCATIAv5File>(DatabaseFileType::CATIAv5, &CCATIAv5File::IsCATIAv5File);
  Register<CParasolidFile>(DatabaseFileType::Parasolid, &CParasolidFile::IsParasolidFile);
}
