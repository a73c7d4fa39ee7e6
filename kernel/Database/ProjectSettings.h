#pragma once
// The project a database belongs to: where its NC files go, who made it, and how many plans of each type it
// has created. Archives carry all of it so that a loaded database continues the same project.

#include <cstdint>
#include <map>

#include "Runtime/KString.h"

struct CProjectSettings {
  CString directory;
  CString prefix;
  CString engineer;
  CString tapeDirectory;
  std::int32_t tapeNumberOffset = 0;
  double sparkGap = 0.0;
  CString comment;
  CString planDefaultsProfileName;
  // Plan type number to the number of plans of that type created so far.
  std::map<std::int32_t, std::int32_t> planInstanceCounters;
};
