/*
 * Loads a shared library and finds its entry function; after a failed load both pointers are null
 * and the error text says why.
 */
#include "compute/KernelLibrary.h"
#include "base/MainMessages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

TKernelLibrary::~TKernelLibrary() { Free(); }

bool TKernelLibrary::Load(const QString& path) {
  // Also drops the library loaded before, so entry pointers taken from it must not be called
  // afterwards.
  Free();
  handle_ = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    error_ = MainMessage(TMainMessage::KernelNotLoaded).arg(QString::fromLocal8Bit(::dlerror()));
    return false;
  }
  ::dlerror();
  entry_ = reinterpret_cast<KernelEntryFunction>(::dlsym(handle_, "entry"));
  if (!entry_) {
    error_ = MainMessage(TMainMessage::KernelWithoutEntry).arg(path);
    Free();
    return false;
  }
  error_.clear();
  return true;
}

void TKernelLibrary::Free() {
  entry_ = nullptr;
  if (handle_) ::dlclose(handle_);
  // Null, so that the destructor may free again after a failed load.
  handle_ = nullptr;
}

QString TKernelLibrary::PathBesideExecutable() {
  // Qt can tell the path only while an application object exists.
  const QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                          : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return QFileInfo(executable).absolutePath() + QStringLiteral("/libkernel.so");
}
