/*
 * Loads the outside library at run time and fills a table of function pointers from it. Bind
 * either fills the whole table or returns an absent binding with the reason. GetToolkit keeps the
 * successful bindings by path under a lock and hands out pointers to their tables.
 */
#include "Formats/GAXO/Toolkit/ToolkitBinding.h"

#include <dlfcn.h>

#include <map>
#include <mutex>
#include <utility>

#include "Runtime/KernelSettings.h"
#include "Runtime/SystemQueries.h"

bool ProbeLibrary(const CString& path) { return CanLoadLibrary(path); }

CToolkitBinding CToolkitBinding::Bind(const CString& path) {
  CToolkitBinding binding(path);
  if (path.IsEmpty()) {
    binding.failure_ = u"no library is named";
    return binding;
  }
  // Every symbol now: a library that lacks one would otherwise fail in the middle of a read.
  binding.handle_ = dlopen(path.ToUtf8().c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlerror may return null, so a fixed text stands in for the reason.
  if (!binding.handle_) {
    const char* reason = dlerror();
    binding.failure_ = CString::FromUtf8(reason ? reason : "the library does not load");
    return binding;
  }
  CToolkitFunctions& table = binding.functions_;
  bool complete = true;
// After the first missing symbol the remaining lookups are skipped, so the failure text names the
// first one missing in list order.
#define MILLROOK_TOOLKIT_LOOKUP(name, result, parameters)                                  \
  if (complete) {                                                                          \
    table.name = reinterpret_cast<result(*) parameters>(dlsym(binding.handle_, #name));   \
    if (!table.name) {                                                                     \
      complete = false;                                                                    \
      binding.failure_ = CString(u"the entry point ") + CString::FromUtf8(#name) + u" is missing"; \
    }                                                                                      \
  }
  MILLROOK_TOOLKIT_FUNCTIONS(MILLROOK_TOOLKIT_LOOKUP)
#undef MILLROOK_TOOLKIT_LOOKUP
  if (!complete) binding.Release();
  return binding;
}

// The source is left with a null handle and an empty table, so its destructor closes nothing and
// the library is closed once, by the new owner.
CToolkitBinding::CToolkitBinding(CToolkitBinding&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, nullptr)),
      functions_(std::exchange(other.functions_, CToolkitFunctions{})),
      failure_(std::move(other.failure_)) {}

CToolkitBinding& CToolkitBinding::operator=(CToolkitBinding&& other) noexcept {
  if (this != &other) {
    // The library held so far is closed first; otherwise its handle would be overwritten and never
    // closed.
    Release();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
    functions_ = std::exchange(other.functions_, CToolkitFunctions{});
    failure_ = std::move(other.failure_);
  }
  return *this;
}

CToolkitBinding::~CToolkitBinding() { Release(); }

// The table is cleared together with the handle, so no pointer into an unloaded library remains.
// The failure text is kept, since Bind calls this after recording a missing entry point.
void CToolkitBinding::Release() {
  functions_ = CToolkitFunctions{};
  if (handle_) dlclose(std::exchange(handle_, nullptr));
}

CString GetToolkitLibraryPath() { return KernelSettings::Get().GetToolkitLibrary(); }

const CToolkitFunctions* GetToolkit() {
  static std::mutex lock;
  static std::map<std::u16string, CToolkitBinding> bound;
  const CString path = GetToolkitLibraryPath();
  const std::lock_guard guard(lock);
  // Map entries do not move when others are added, so a table pointer handed out earlier stays
  // valid after the settings name another path. An absent binding is not stored, which is why the
  // next call loads again.
  if (const auto found = bound.find(path.str()); found != bound.end()) return &found->second.Functions();
  CToolkitBinding binding = CToolkitBinding::Bind(path);
  if (!binding.IsPresent()) return nullptr;
  return &bound.emplace(path.str(), std::move(binding)).first->second.Functions();
}
