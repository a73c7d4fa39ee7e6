#include "Post/PostProcessor.h"

#include <algorithm>
#include <set>
#include <vector>

#include "Macro/MacroList.h"
#include "Post/MacroPostProcessor.h"
#include "Post/ProxyPostProcessor.h"
#include "Runtime/KernelSettings.h"

namespace {

constexpr SettingsRoot kRoot = SettingsRoot::Maker;
const CString kPostProcessors = u"PostProcessors";

void SetSingle(CMacroList& list, int units) {
  list.Clear();
  list.AddInt(units);
}

void SetSingle(CMacroList& list, const CString& text) {
  list.Clear();
  list.AddString(text);
}

}  // namespace

CString PostProcessorKey(const CString& name) { return kPostProcessors + u"\\" + name; }

CString CPostProcessor::GetRegistryKey() const { return PostProcessorKey(name_); }

bool CPostProcessor::SetFileNameAndUnits(int units, const CString& fileName) {
  if (CMacroList* list = FindVariable(u"__ppUnits"); list && list->GetBase() == CMacroType::Int) SetSingle(*list, units);
  if (CMacroList* list = FindVariable(u"__ppFileName"); list && list->GetBase() == CMacroType::String)
    SetSingle(*list, fileName);
  return true;
}

PostProcessorPtr FindPostProcessor(const CString& name) {
  const KernelSettings& settings = KernelSettings::Get();
  const CString key = PostProcessorKey(name);
  const int type = settings.GetInt(kRoot, key, u"Type", -1);
  const bool visible = settings.GetBool(kRoot, key, u"Visible", true);
  const CString fileName = settings.GetString(kRoot, key, u"Filename", CString());
  const CString description = settings.GetString(kRoot, key, u"Description", CString());
  return CreatePostProcessor(type, visible, description, fileName, name);
}

PostProcessorPtr CreatePostProcessor(int type, bool visible, const CString& description, const CString& fileName,
                                     const CString& name) {
  if (name.IsEmpty() || description.IsEmpty() || (fileName.IsEmpty() && type != 2)) return nullptr;
  if (type == 0 || type == 3 || type == 4)
    return std::make_shared<CMacroPostProcessor>(type, visible, description, fileName, name);
  if (type == 2) return std::make_shared<CProxyPostProcessor>(visible, description, fileName, name);
  return nullptr;
}

void EnumeratePostProcessors(StringList& out) {
  const KernelSettings& settings = KernelSettings::Get();
  std::vector<CString> found;
  for (const SettingsRoot root : {SettingsRoot::Host, SettingsRoot::Maker}) {
    if (!settings.OpenSection(root, kPostProcessors)) continue;
    for (const CString& sub : settings.ListSubsections(root, kPostProcessors)) {
      const CString description = settings.GetString(root, PostProcessorKey(sub), u"Description", CString());
      if (!description.IsEmpty()) found.push_back(description);
    }
  }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (const CString& text : found) {
    if (out.IsSorted())
      out.InsertSorted(text);
    else
      out.Append(text);
  }
}

bool IsPostProcessorVisible(const CString& name) {
  return KernelSettings::Get().GetBool(kRoot, PostProcessorKey(name), u"Visible", true);
}

bool IsToolsheetPostProcessor(const CString& name) {
  const KernelSettings& settings = KernelSettings::Get();
  const auto typeOf = [&](const CString& post) {
    const int type = settings.GetInt(kRoot, PostProcessorKey(post), u"Type", 5);
    return type < 0 || type > 5 ? 5 : type;
  };
  std::set<CString> visited{name};
  CString current = name;
  int type = typeOf(current);
  while (type == 2) {
    current = settings.GetString(kRoot, PostProcessorKey(current), u"PostProcessor", CString());
    if (!visited.insert(current).second) return false;
    type = typeOf(current);
  }
  return type == 4;
}
