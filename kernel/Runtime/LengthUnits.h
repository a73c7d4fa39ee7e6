#pragma once
// The process-wide number settings: the decimal separator, the display decimal places for lengths and the
// length unit. Fixed at load; nothing changes them afterwards, so they are read without a lock.

#include <string_view>

#include "Runtime/KString.h"

namespace LengthUnit {
constexpr int Millimetres = 0;
constexpr int Inches = 1;
constexpr int Count = 2;
}  // namespace LengthUnit

const CString& GetDecimalSeparator();
int GetDisplayDecimalPlaces();
int GetLengthUnitIndex();
// Millimetres per unit of the current unit.
float GetLengthUnitScale();
// Millimetres per unit of `unit`; 1 for an index that is not a unit.
float GetUnitScale(int unit);
// The unit names in table order (short and long name of millimetres, then of inches); name i is of unit i / 2.
const CString& GetUnitName(int index);
constexpr int kUnitNameCount = 4;

// Message id of the prompt shown when a number field holds something that is not a number.
constexpr int kEnterNumberMessageId = 61713;

// The text a length edit field shows for `millimetres`: the current unit, display decimal places, zeros and
// separator stripped.
CString FormatDistanceField(float millimetres);
// Reads a length edit field: a number, optionally followed by a unit name (any case) that selects the unit;
// without one, the current unit. False (and `millimetres` untouched) when anything else is left over.
[[nodiscard]] bool ParseDistanceField(std::u16string_view text, float& millimetres);
// Dialog data exchange of a length field: showing writes `fieldText`; reading parses it and, on failure,
// gives the prompt's message id in `messageId` so the dialog model can show it and keep the focus.
[[nodiscard]] bool ExchangeDistanceField(bool reading, CString& fieldText, float& millimetres,
                                         int* messageId = nullptr);
