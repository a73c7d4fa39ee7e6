/*
 * Converts distances between millimetres, the unit values are held in, and the text of an entry
 * field. Formatting divides by the current unit's scale; parsing reads a number and an optional
 * unit name and multiplies by that unit's scale. Both draw on one settings object that is built on
 * first use and constant afterwards.
 */
#include "Runtime/LengthUnits.h"

#include <array>

#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {

// Millimetres per unit, indexed by unit.
constexpr std::array<float, LengthUnit::Count> kUnitScales = {1.0f, 25.4f};
// The order carries meaning: parsing halves the index, so names 0 and 1 belong to unit 0 and names
// 2 and 3 to unit 1.
constexpr std::array<int, kUnitNameCount> kUnitNameIds = {797, 800, 798, 799};

struct NumberSettings {
  CString separator{u"."};
  int displayDecimalPlaces = 4;
  int lengthUnit = LengthUnit::Millimetres;
  std::array<CString, kUnitNameCount> unitNames;
};

const NumberSettings& Settings() {
  static const NumberSettings settings = [] {
    NumberSettings built;
    for (int i = 0; i < kUnitNameCount; ++i) built.unitNames[i] = LoadResourceString(kUnitNameIds[i]);
    return built;
  }();
  return settings;
}

}  // namespace

const CString& GetDecimalSeparator() { return Settings().separator; }
int GetDisplayDecimalPlaces() { return Settings().displayDecimalPlaces; }
int GetLengthUnitIndex() { return Settings().lengthUnit; }
float GetLengthUnitScale() { return GetUnitScale(GetLengthUnitIndex()); }

float GetUnitScale(int unit) {
  return unit >= 0 && unit < LengthUnit::Count ? kUnitScales[static_cast<std::size_t>(unit)] : 1.0f;
}

const CString& GetUnitName(int index) {
  // Static, so that the reference returned for a bad index stays valid.
  static const CString none;
  return index >= 0 && index < kUnitNameCount ? Settings().unitNames[static_cast<std::size_t>(index)] : none;
}

CString FormatDistanceField(float millimetres) {
  return FormatReal(static_cast<double>(millimetres / GetLengthUnitScale()), GetDisplayDecimalPlaces(), false,
                    u".", true, false);
}

// On failure `millimetres` keeps its old value. Without a unit name the current unit applies.
bool ParseDistanceField(std::u16string_view text, float& millimetres) {
  double value = 0.0;
  std::size_t at = ParseRealPrefix(text, GetDecimalSeparator().str(), value);
  // A prefix without a digit, such as a lone sign, is no number.
  bool hasDigit = false;
  for (std::size_t i = 0; i < at; ++i) hasDigit = hasDigit || (text[i] >= u'0' && text[i] <= u'9');
  if (!hasDigit) return false;
  while (at < text.size() && IsNumberWhiteSpace(text[at])) ++at;
  int unit = GetLengthUnitIndex();
  const std::u16string_view rest = text.substr(at);
  if (!rest.empty()) {
    // The whole rest must be a unit name: "10 mm " with a trailing blank is refused.
    int matched = -1;
    for (int i = 0; i < kUnitNameCount && matched < 0; ++i)
      if (!GetUnitName(i).IsEmpty() && GetUnitName(i).CompareNoCase(rest) == 0) matched = i;
    if (matched < 0) return false;
    // Name 3 gives unit 1, so a value of 2 becomes 50.8 mm.
    unit = matched / 2;
  }
  millimetres = static_cast<float>(value * GetUnitScale(unit));
  return true;
}

// `reading` true takes the field's text into the number; false fills the field. `messageId` may be
// null and is 0 after success.
bool ExchangeDistanceField(bool reading, CString& fieldText, float& millimetres, int* messageId) {
  if (messageId) *messageId = 0;
  if (!reading) {
    fieldText = FormatDistanceField(millimetres);
    return true;
  }
  if (ParseDistanceField(fieldText.str(), millimetres)) return true;
  if (messageId) *messageId = kEnterNumberMessageId;
  return false;
}
