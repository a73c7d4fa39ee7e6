#include "Database/Archive/EntityArchiveFileProperties.h"

#include <atomic>

namespace {

std::atomic<ArchivePropertiesShower> shower{nullptr};

}  // namespace

void SetArchivePropertiesShower(ArchivePropertiesShower show) { shower.store(show); }

bool EntityArchiveFileProperties::ShowProperties() {
  if (const ArchivePropertiesShower show = shower.load()) show(*this);
  return false;
}
