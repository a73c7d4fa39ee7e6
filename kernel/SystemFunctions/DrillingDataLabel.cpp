#include "SystemFunctions/DrillingDataLabel.h"

#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {
}

CString DrillingDataLabel(std::int32_t planInstance, std::int32_t pointNumber, float x, float y, float z) {
  const int decimals = GetLengthUnitIndex() == LengthUnit::Inches ? 4 : 3;
  const auto text = [&](float value) {
    return FormatReal(static_cast<double>(value), decimals, false, GetDecimalSeparator().str(), true, false);
  };
  // The message starts with two numbers; the label always supplies them, so the texts land in their places.
  return FormatResourceString(MessageId::PointLabel, planInstance, pointNumber, text(x), text(y), text(z));
}
