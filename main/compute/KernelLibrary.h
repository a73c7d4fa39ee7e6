#pragma once
// The binding of the kernel library: libkernel.so, loaded from the executable's folder by its full path, and
// its one export `entry`.

#include <QString>

#include "abi/EntryAbi.h"

using KernelCallbackFunction = EntryCallback;
using KernelEntryFunction = EntryFunction;

class TKernelLibrary {
public:
  TKernelLibrary() = default;
  ~TKernelLibrary();
  TKernelLibrary(const TKernelLibrary&) = delete;
  TKernelLibrary& operator=(const TKernelLibrary&) = delete;

  // Loads the library at `path` and binds `entry`; false with Error() set when either fails.
  bool Load(const QString& path);
  void Free();
  bool IsLoaded() const { return entry_ != nullptr; }
  KernelEntryFunction Entry() const { return entry_; }
  const QString& Error() const { return error_; }

  // <folder of the running executable>/libkernel.so
  static QString PathBesideExecutable();

private:
  void* handle_ = nullptr;
  KernelEntryFunction entry_ = nullptr;
  QString error_;
};
