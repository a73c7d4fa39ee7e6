#pragma once
// What the file readers' fuzz targets share: one database made once, with its background timers held off so
// that only the reader runs, and the scratch file each input is written to, since the readers map their files.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "Database/EntityDatabase.h"

// `registerClasses` registers the entity classes the reader makes, before the database exists.
template <class RegisterClasses>
CEntityDatabase& ReaderFuzzDatabase(RegisterClasses registerClasses) {
  static std::unique_ptr<CEntityDatabase> database = [&] {
    registerClasses();
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    return std::make_unique<CEntityDatabase>(options);
  }();
  return *database;
}

// A path of this process's own in the temporary folder, named after the reader.
inline std::string ReaderFuzzScratchPath(const char* reader) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/millrook-fuzz-" + reader + "-" +
         std::to_string(getpid());
}
