// The macro functions of post-processor scripts: the default tape-file extension of a post, and the writing
// of tape files and CL-data files as entities of the run's database.

#include "Post/PostNatives.h"

#include "Database/EntityDatabase.h"
#include "Macro/MacroNativeSupport.h"
#include "Macro/SystemNativeRegistry.h"
#include "Post/FileEntities.h"
#include "Post/PostProcessor.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

CEntityKey EntityArgument(CMacroProgram& program, int index) {
  return CEntityKey(SingletArgument(program, index, CMacroType::Entity).GetEntity(0));
}

void SetEntityOut(CMacroProgram& program, int index, CEntityKey key) {
  CMacroList& list = program.GetArgument(index);
  list.Clear();
  list.AddEntity(key.Value());
}

template <class Entity, class Open>
void OpenFileEntity(CMacroProgram& program, CMacroList* result, int keyArgument, std::int32_t typeNumber, Open open) {
  CEntityDatabase* database = program.GetDatabase();
  CEntityKey key;
  bool opened = false;
  {
    CEntityHolderW<Entity> entity(database, key, typeNumber);
    opened = open(*entity);
  }
  database->MarkEntityChanged(key);
  if (opened) {
    program.AddResource(key);
    SetEntityOut(program, keyArgument, key);
  }
  SetResult(result, opened);
}

template <class Entity>
bool CloseFileEntity(CMacroProgram& program, CEntityKey key) {
  bool closed = false;
  {
    CTypedDtbObjectPtrW<Entity> entity(program.GetDatabase(), key, true);
    closed = entity->Close();
  }
  program.GetDatabase()->MarkEntityChanged(key);
  if (closed) program.RemoveResource(key);
  return closed;
}

}  // namespace

CString DefaultTapeFileExtension(const StringList& docTypes) {
  if (docTypes.IsEmpty()) return CString();
  const CString s = docTypes[0];
  const int newline = s.Find(u'\n', 1);
  const CString t = newline < 0 ? s : s.Mid(newline + 1);
  const int star = t.Find(u'*');
  const int start = star < 0 ? 0 : star + 1;
  const int stop = t.FindOneOf(u";\n");
  int count = stop - 1;
  if (count < 0) count = t.GetLength();
  return t.Mid(std::min(start, t.GetLength()), std::max(0, std::min(count, t.GetLength() - start)));
}

void Native_ppGetDefaultTapeFileNameExtension(CMacroProgram& program, CMacroList* result) {
  const CString name = StringArgument(program, 0);
  PostProcessorPtr post = FindPostProcessor(name);
  program.RuntimeCheck(post != nullptr);
  StringList docTypes;
  if (!post->Load(program.GetDatabase()) || !post->SetFileNameAndUnits(program.GetLengthUnit(), u"<Unknown>") ||
      !post->LoadSettings() || !post->GetDocTypes(docTypes)) {
    SetResult(result, CString());
    return;
  }
  SetResult(result, DefaultTapeFileExtension(docTypes));
}

void Native_ppOpenTapeFile(CMacroProgram& program, CMacroList* result) {
  const CString path = StringArgument(program, 0);
  const bool unicode = BoolArgument(program, 2);
  OpenFileEntity<CTapeFileEntity>(program, result, 1, CTapeFileEntity::kTypeNumber,
                                  [&](CTapeFileEntity& entity) { return entity.file.Open(path, unicode); });
}

void Native_ppWriteTapeBlock(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const CString block = StringArgument(program, 1);
  CTypedDtbObjectPtrW<CTapeFileEntity> entity(program.GetDatabase(), key, true);
  SetResult(result, entity->file.WriteLine(block));
}

void Native_ppCloseTapeFile(CMacroProgram& program, CMacroList* result) {
  SetResult(result, CloseFileEntity<CTapeFileEntity>(program, EntityArgument(program, 0)));
}

void Native_ppOpenCLDFile(CMacroProgram& program, CMacroList* result) {
  const CString path = StringArgument(program, 0);
  OpenFileEntity<CCLDFileEntity>(program, result, 1, CCLDFileEntity::kTypeNumber,
                                 [&](CCLDFileEntity& entity) { return entity.Open(path); });
}

void Native_ppCloseCLDFile(CMacroProgram& program, CMacroList* result) {
  (void)CloseFileEntity<CCLDFileEntity>(program, EntityArgument(program, 0));
  SetResult(result, true);
}

void Native_ppWriteCLDBlock(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t type = IntArgument(program, 1), subtype = IntArgument(program, 2);
  const CString block = StringArgument(program, 3);
  CTypedDtbObjectPtrW<CCLDFileEntity> entity(program.GetDatabase(), key, true);
  const CString text = CString::FromUtf8(std::to_string(type) + " " + std::to_string(subtype) + " ") + block;
  SetResult(result, entity->WriteTextRecord(text));
}

void Native_ppWriteCLD5000Block(CMacroProgram& program, CMacroList* result) {
  const CEntityKey key = EntityArgument(program, 0);
  const std::int32_t type = IntArgument(program, 1), subtype = IntArgument(program, 2);
  const std::int32_t reserved1 = IntArgument(program, 3), reserved2 = IntArgument(program, 4);
  const CMacroList& motions = program.GetArgument(5);
  program.Require(motions.GetBase() == CMacroType::Point);
  CTypedDtbObjectPtrW<CCLDFileEntity> entity(program.GetDatabase(), key, true);
  SetResult(result, entity->WriteMotionRecord(type, subtype, reserved1, reserved2, motions.Reals()));
}

void RegisterPostNatives() {
  RegisterSystemNative(u"ppGetDefaultTapeFileNameExtension", Native_ppGetDefaultTapeFileNameExtension);
  RegisterSystemNative(u"ppOpenTapeFile", Native_ppOpenTapeFile);
  RegisterSystemNative(u"ppWriteTapeBlock", Native_ppWriteTapeBlock);
  RegisterSystemNative(u"ppCloseTapeFile", Native_ppCloseTapeFile);
  RegisterSystemNative(u"ppOpenCLDFile", Native_ppOpenCLDFile);
  RegisterSystemNative(u"ppCloseCLDFile", Native_ppCloseCLDFile);
  RegisterSystemNative(u"ppWriteCLDBlock", Native_ppWriteCLDBlock);
  RegisterSystemNative(u"ppWriteCLD5000Block", Native_ppWriteCLD5000Block);
}
