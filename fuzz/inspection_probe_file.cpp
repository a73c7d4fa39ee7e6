// Reads arbitrary bytes as the probe definitions file: loading either succeeds or keeps a message, and the
// questions afterwards answer within what was read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/InspectionProbeDefinitions.h"
#include "Runtime/ThreadDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const char* temp = std::getenv("TMPDIR");
    const std::string path = std::string(temp && *temp ? temp : "/tmp") + "/millrook-fuzz-probes-" +
                             std::to_string(getpid()) + "/";
    std::filesystem::create_directories(path);
    return path;
  }();
  FILE* out = std::fopen((folder + "KSTMInspect.ini").c_str(), "wb");
  if (!out) return 0;
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  const CInspectionProbeDefinitions probes(CString::FromUtf8(folder));
  const bool loaded = probes.Status() == CInspectionProbeDefinitions::kLoaded;
  if (loaded != probes.Message().IsEmpty()) std::abort();
  std::vector<CString> names;
  probes.GetProbeNames(nullptr, names, false);
  if (!loaded && !names.empty()) std::abort();
  for (const CString& name : names) {
    std::vector<double> holder;
    probes.GetProbeHolderDefinition(nullptr, name, holder, true);
    if (holder.size() > size) std::abort();
  }
  return 0;
}
