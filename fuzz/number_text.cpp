// Number text as users and files give it: parsing must stop inside the text, agree between its forms, and
// whatever finite value it reads must format and read back to the same value.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/LengthUnits.h"
#include "Runtime/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  if (size % 2 == 1) text += static_cast<char16_t>(data[size - 1]);

  double value = 0.0;
  const std::size_t stop = ParseRealPrefix(text, u".", value);
  if (stop > text.size()) std::abort();
  double whole = 0.0;
  if (ParseRealWhole(text, u".", whole) != (stop == text.size())) std::abort();
  double strict = 0.0;
  // Any answer will do here: the target looks for crashes and undefined behaviour.
  static_cast<void>(ParseRealStrict(text, strict));
  int integer = 0;
  static_cast<void>(ParseIntStrict(text, integer));
  float millimetres = 0.0f;
  static_cast<void>(ParseDistanceField(text, millimetres));

  if (std::isfinite(value) && value != 0.0) {
    const int decimals = std::max(0, 16 - static_cast<int>(std::floor(std::log10(std::fabs(value)))));
    const CString formatted = FormatReal(value, decimals, false, u".", true, false);
    double again = 0.0;
    if (!ParseRealWhole(formatted.str(), u".", again) || again != value) std::abort();
    FormatScientific(value, 6, true, u".", false, false);
  }
  return 0;
}
