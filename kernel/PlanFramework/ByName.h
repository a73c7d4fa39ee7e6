#pragma once
// Plan expressions that read another plan's parameter name it: in ByName<u"EvaluateR(MachiningPasses(),
// MachStepover) * 2">, the last argument of every Evaluate..(plan, Name) and IsParameter(plan, Name) outside
// the macro language's strings is a parameter's name, and the text the plan declares has its number there, as
// the macro natives take it ("EvaluateR(MachiningPasses(), 6873) * 2"). The numbers are put in when the code
// compiles: a name the string table does not have, or a number written in its place, does not compile.

#include <array>
#include <cstddef>
#include <string_view>

#include "Runtime/ParameterNames.h"

namespace by_name {

template <std::size_t N>
struct Text {
  char16_t units[N]{};
  consteval Text(const char16_t (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) units[i] = text[i];
  }
  constexpr std::u16string_view View() const { return {units, N - 1}; }
};

constexpr bool IsNameUnit(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether a call that names a parameter begins at `at`: "IsParameter(" or "Evaluate" and letters then "(".
constexpr bool ReadsParameter(std::u16string_view text, std::size_t at) {
  if (at > 0 && IsNameUnit(text[at - 1])) return false;
  if (text.substr(at).starts_with(u"IsParameter(")) return true;
  if (!text.substr(at).starts_with(u"Evaluate")) return false;
  std::size_t i = at + 8;
  while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z'))) ++i;
  return i < text.size() && text[i] == u'(';
}

// `text` with the names in its parameter reads replaced by their numbers, written to `out` when given; the
// number of units it takes.
constexpr std::size_t Resolve(std::u16string_view text, char16_t* out) {
  std::size_t n = 0;
  const auto put = [&](char16_t c) {
    if (out) out[n] = c;
    ++n;
  };
  std::size_t i = 0;
  bool quoted = false;  // within a string of the macro language, which reads nothing
  while (i < text.size()) {
    if (text[i] == u'"') quoted = !quoted;
    if (quoted || !ReadsParameter(text, i)) {
      put(text[i++]);
      continue;
    }
    // The call's name and its plan argument, as they stand, up to the comma before the parameter.
    while (text[i] != u'(') put(text[i++]);
    put(text[i++]);
    for (int depth = 0; depth > 0 || text[i] != u','; ++i) {
      if (i + 1 >= text.size()) throw "a parameter read names no parameter";
      depth += text[i] == u'(' ? 1 : text[i] == u')' ? -1 : 0;
      put(text[i]);
    }
    put(text[i++]);
    while (i < text.size() && text[i] == u' ') put(text[i++]);
    const std::size_t first = i;
    while (i < text.size() && IsNameUnit(text[i])) ++i;
    if (first == i || (text[first] >= u'0' && text[first] <= u'9')) throw "a parameter read names no parameter";
    const std::int32_t number = ToInt(ParameterByName(text.substr(first, i - first)));
    char16_t digits[10];
    int count = 0;
    for (std::int32_t rest = number; rest > 0; rest /= 10) digits[count++] = static_cast<char16_t>(u'0' + rest % 10);
    while (count > 0) put(digits[--count]);
  }
  return n;
}

template <Text T>
inline constexpr auto kResolved = [] {
  std::array<char16_t, Resolve(T.View(), nullptr) + 1> units{};
  Resolve(T.View(), units.data());
  return units;
}();

}  // namespace by_name

template <by_name::Text T>
inline constexpr const char16_t* ByName = by_name::kResolved<T>.data();
