#pragma once
// printf-style formatting of kernel text. The C library's wide printf differs between platforms, so the kernel
// formats with its own rules: %s takes kernel text, numbers always use '.' as the decimal separator.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "Runtime/Ids.h"
#include "Runtime/KString.h"

class FormatArg {
public:
  enum class Kind { Signed, Unsigned, Real, Text, Narrow };

  FormatArg(int value) : kind_(Kind::Signed), signed_(value) {}
  // A parameter shows as its number.
  FormatArg(ParameterId id) : FormatArg(ToInt(id)) {}
  FormatArg(long value) : kind_(Kind::Signed), signed_(value) {}
  FormatArg(long long value) : kind_(Kind::Signed), signed_(value) {}
  FormatArg(unsigned value) : kind_(Kind::Unsigned), unsigned_(value) {}
  FormatArg(unsigned long value) : kind_(Kind::Unsigned), unsigned_(value) {}
  FormatArg(unsigned long long value) : kind_(Kind::Unsigned), unsigned_(value) {}
  FormatArg(bool value) : kind_(Kind::Signed), signed_(value ? 1 : 0) {}
  FormatArg(char16_t unit) : kind_(Kind::Unsigned), unsigned_(unit) {}
  FormatArg(double value) : kind_(Kind::Real), real_(value) {}
  FormatArg(float value) : kind_(Kind::Real), real_(value) {}
  FormatArg(const CString& text) : kind_(Kind::Text), text_(text.str()) {}
  FormatArg(std::u16string_view text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const std::u16string& text) : kind_(Kind::Text), text_(text) {}
  FormatArg(const char16_t* text) : kind_(Kind::Text), text_(text ? text : u"(null)") {}
  // Narrow text is UTF-8.
  FormatArg(const char* text) : kind_(Kind::Narrow), narrow_(text ? text : "(null)") {}
  FormatArg(std::string_view text) : kind_(Kind::Narrow), narrow_(text) {}
  FormatArg(const void* pointer) : kind_(Kind::Unsigned), unsigned_(reinterpret_cast<std::uintptr_t>(pointer)) {}

  Kind kind() const { return kind_; }
  long long AsSigned() const;
  unsigned long long AsUnsigned() const;
  double AsReal() const;
  CString AsText() const;

private:
  Kind kind_;
  union {
    long long signed_;
    unsigned long long unsigned_;
    double real_;
  };
  std::u16string_view text_;
  std::string_view narrow_;
};

// Formats `format` with `args`. Missing arguments read as 0 or empty text; surplus ones are ignored.
CString FormatText(std::u16string_view format, std::span<const FormatArg> args);

template <typename... Args>
CString Format(std::u16string_view format, const Args&... args) {
  const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
  return FormatText(format, packed);
}
