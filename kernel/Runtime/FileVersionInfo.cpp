#include "Runtime/FileVersionInfo.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "Runtime/Paths.h"

#ifndef MILLROOK_PRODUCT_VERSION
#define MILLROOK_PRODUCT_VERSION "0.0"
#endif

namespace {

std::string Resolved(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The address whose module is the one that holds the kernel's code.
void KernelModuleMarker() {}

}  // namespace

bool CFileVersionInfo::Load(const CString* path) {
  Free();
  const std::string kernelModule = Resolved(ToNativePath(GetModuleFilePath(reinterpret_cast<const void*>(&KernelModuleMarker))));
  if (path) {
    const std::string wanted = Resolved(ToNativePath(*path));
    if (wanted.empty() || wanted != kernelModule) return false;
  }
  productVersion_ = CString::FromUtf8(MILLROOK_PRODUCT_VERSION);
  valid_ = true;
  return true;
}

CString CFileVersionInfo::GetProductVersion() const { return valid_ ? productVersion_ : CString(); }

void CFileVersionInfo::Free() {
  productVersion_.Empty();
  valid_ = false;
}
