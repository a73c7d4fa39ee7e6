#pragma once
// The binding to the outside CAD data-exchange library: it is looked up at the path the kernel's settings name
// (KernelSettings::GetToolkitLibrary), and counts as absent unless it loads and has every entry point of
// ToolkitFunctions.h. Nothing of it is linked into the kernel.

#include <memory>

#include "Formats/GAXO/Toolkit/ToolkitFunctions.h"
#include "Runtime/KString.h"

// True when the library at `path` loads; it is unloaded again at once.
bool ProbeLibrary(const CString& path);

class CToolkitBinding {
public:
  // Loads the library and looks up every entry point. When it does not load or lacks one, the binding is absent
  // and the library is unloaded again.
  static CToolkitBinding Bind(const CString& path);

  CToolkitBinding(CToolkitBinding&& other) noexcept;
  CToolkitBinding& operator=(CToolkitBinding&& other) noexcept;
  CToolkitBinding(const CToolkitBinding&) = delete;
  CToolkitBinding& operator=(const CToolkitBinding&) = delete;
  ~CToolkitBinding();

  bool IsPresent() const { return handle_ != nullptr; }
  // Every pointer set when present; all null when absent.
  const CToolkitFunctions& Functions() const { return functions_; }
  const CString& Path() const { return path_; }
  // Why the binding is absent (the loader's reason, or the entry point that is missing); empty when present.
  const CString& Failure() const { return failure_; }

private:
  explicit CToolkitBinding(CString path) : path_(std::move(path)) {}
  void Release();

  CString path_;
  void* handle_ = nullptr;
  CToolkitFunctions functions_;
  CString failure_;
};

// The configured library's path.
CString GetToolkitLibraryPath();

// The process's binding to the configured library, made on first use and kept loaded for the life of the
// process, so records it handed out never outlive their code. Null while the library is absent; each call then
// tries again, since the settings may name another path by now.
const CToolkitFunctions* GetToolkit();
