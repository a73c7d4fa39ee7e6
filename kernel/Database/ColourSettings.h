#pragma once
// The colours that the kernel settings give entities: how many colour slots a type has, the colour of each
// slot, and the named display colours. Packed colours hold red in the low byte, then green, blue and alpha.

#include <cstdint>

class CColourSettings {
public:
  virtual ~CColourSettings() = default;
  // Colour slots of an entity type; 1 for a type without an entry.
  virtual int DefaultColourCount(std::int32_t typeNumber) const;
  virtual std::uint32_t EntityTypeColour(std::int32_t typeNumber, int index) const;
  virtual std::uint32_t EntityDefaultColour() const { return 0xffe68034u; }
  virtual std::uint32_t SelectColour() const { return 0xffd77800u; }
  virtual std::uint32_t OverlayColour() const { return 0xff000000u; }
  virtual std::uint32_t BackgroundColour() const { return 0xffffffffu; }
  // The desktop's colour of a system colour index, alpha 0.
  virtual std::uint32_t SystemColour(int index) const;
};

// The settings used when a database has none of its own.
const CColourSettings& DefaultColourSettings();
