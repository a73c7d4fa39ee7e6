#include "Database/ColourSettings.h"

int CColourSettings::DefaultColourCount(std::int32_t) const { return 1; }

std::uint32_t CColourSettings::EntityTypeColour(std::int32_t, int) const { return EntityDefaultColour(); }

std::uint32_t CColourSettings::SystemColour(int index) const {
  // Window, window text and highlight of a light desktop theme; everything else a neutral grey.
  switch (index) {
    case 5: return 0x00ffffffu;
    case 8: return 0x00000000u;
    case 13: return 0x00d77800u;
    default: return 0x00c0c0c0u;
  }
}

const CColourSettings& DefaultColourSettings() {
  static const CColourSettings settings;
  return settings;
}
