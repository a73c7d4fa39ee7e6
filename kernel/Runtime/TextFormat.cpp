/*
 * Expands printf-style directives into UTF-16 text, using the C library only to render single
 * numbers. FormatText copies plain text and hands each directive to ParseDirective, which collects
 * flags, width, precision and length; AppendConversion then picks the view of the argument and the
 * appender. Numbers go through a rebuilt narrow directive and snprintf under a "C" locale scope,
 * while text and characters are cut and padded here. One cursor supplies both '*' values and
 * converted values, so arguments are consumed strictly in the order the format names them.
 */
#include "Runtime/TextFormat.h"

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>

// The kind tells which union member is active, so it must be checked before reading; text reads as
// 0, and reals are cut toward zero, 2.9 giving 2.
long long FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::Signed: return signed_;
    case Kind::Unsigned: return static_cast<long long>(unsigned_);
    case Kind::Real: return static_cast<long long>(real_);
    default: return 0;
  }
}

unsigned long long FormatArg::AsUnsigned() const {
  switch (kind_) {
    case Kind::Signed: return static_cast<unsigned long long>(signed_);
    case Kind::Unsigned: return unsigned_;
    // Going through the signed type keeps small negative reals defined: -1.0 becomes -1 and then
    // wraps to 18446744073709551615, whereas a direct conversion to unsigned would be undefined.
    case Kind::Real: return static_cast<unsigned long long>(static_cast<long long>(real_));
    default: return 0;
  }
}

double FormatArg::AsReal() const {
  switch (kind_) {
    case Kind::Signed: return static_cast<double>(signed_);
    case Kind::Unsigned: return static_cast<double>(unsigned_);
    case Kind::Real: return real_;
    default: return 0.0;
  }
}

CString FormatArg::AsText() const {
  switch (kind_) {
    case Kind::Text: return CString(text_);
    case Kind::Narrow: return CString::FromUtf8(narrow_);
    case Kind::Signed: return CString::FromUtf8(std::to_string(signed_));
    case Kind::Unsigned: return CString::FromUtf8(std::to_string(unsigned_));
    // This re-enters FormatText with a %f directive, which reads the argument with AsReal and not
    // AsText, so the recursion ends after one level; 1.5 shown with %s gives 1.500000.
    case Kind::Real: return Format(u"%f", real_);
  }
  return CString();
}

namespace {

// Numbers are formatted in the "C" locale whatever the host program set, so files and macros always get '.'.
class CLocaleScope {
public:
  // uselocale changes the calling thread only, so other threads of the host keep their locale; the
  // value it returns is what the destructor puts back.
  CLocaleScope() : previous_(uselocale(Locale())) {}
  ~CLocaleScope() { uselocale(previous_); }

private:
  static locale_t Locale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
  }
  locale_t previous_;
};

struct Directive {
  std::string flags;
  int width = -1;
  int precision = -1;
  enum class Length { Default, Short, Char, Long64 } length = Length::Default;
  char conversion = 0;
};

void AppendNarrow(std::u16string& out, const char* text, int length) {
  for (int i = 0; i < length; ++i) out += static_cast<char16_t>(static_cast<unsigned char>(text[i]));
}

// Rebuilds the directive for snprintf with any '*' already replaced by its number: %*I64d with a
// width of 12 becomes %12lld. The length must match the type of the value passed along, so the
// caller supplies it.
std::string NarrowDirective(const Directive& directive, const char* length, char conversion) {
  std::string format(1, '%');
  format += directive.flags;
  if (directive.width >= 0) format += std::to_string(directive.width);
  if (directive.precision >= 0) {
    format += '.';
    format += std::to_string(directive.precision);
  }
  format += length;
  format += conversion;
  return format;
}

template <typename T>
void AppendPrintf(std::u16string& out, const std::string& format, T value) {
  char buffer[512];
  const CLocaleScope c_locale;
  int length = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  if (length < 0) return;
  // snprintf returns the length without the terminator, so 511 characters still fit, while 512
  // need the second pass into a buffer of the exact size.
  if (length < static_cast<int>(sizeof buffer)) {
    AppendNarrow(out, buffer, length);
    return;
  }
  std::string big(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(big.data(), big.size(), format.c_str(), value);
  AppendNarrow(out, big.data(), length);
}

void AppendText(std::u16string& out, const Directive& directive, std::u16string_view text) {
  // The cut comes before the padding is measured: %-5.2s with "abc" keeps "ab" and adds three
  // spaces. Both counts are in UTF-16 units, and the 0 flag has no effect on text.
  if (directive.precision >= 0 && static_cast<std::size_t>(directive.precision) < text.size())
    text = text.substr(0, static_cast<std::size_t>(directive.precision));
  const std::size_t pad =
      directive.width > 0 && static_cast<std::size_t>(directive.width) > text.size() ? directive.width - text.size() : 0;
  const bool left = directive.flags.find('-') != std::string::npos;
  if (!left) out.append(pad, u' ');
  out += text;
  if (left) out.append(pad, u' ');
}

// The argument source of one format: arguments in order, an empty text once they run out.
class CArgumentCursor {
public:
  explicit CArgumentCursor(std::span<const FormatArg> args) : args_(args) {}
  // Past the end the same empty text is returned each time; it reads as 0 through the numeric
  // views, so a missing '*' argument gives a width of 0.
  const FormatArg& Take() { return next_ < args_.size() ? args_[next_++] : missing_; }

private:
  std::span<const FormatArg> args_;
  std::size_t next_ = 0;
  const FormatArg missing_{std::u16string_view()};
};

// Reads flags, width, precision and length modifiers of the directive at `i` (just after its '%'); `i` ends on
// the conversion character, or at the end of the format when it has none.
Directive ParseDirective(std::u16string_view format, std::size_t& i, CArgumentCursor& args) {
  Directive directive;
  while (i < format.size() && std::u16string_view(u"-+ #0").find(format[i]) != std::u16string_view::npos)
    directive.flags += static_cast<char>(format[i++]);
  if (i < format.size() && format[i] == u'*') {
    directive.width = static_cast<int>(args.Take().AsSigned());
    // A negative '*' width means left alignment: -8 becomes the '-' flag and a width of 8.
    if (directive.width < 0) { directive.flags += '-'; directive.width = -directive.width; }
    ++i;
  } else {
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
      directive.width = (directive.width < 0 ? 0 : directive.width * 10) + (format[i++] - u'0');
  }
  if (i < format.size() && format[i] == u'.') {
    ++i;
    // A bare '.' means precision 0; a negative value from '*' counts as no precision, because
    // later steps test for >= 0.
    directive.precision = 0;
    if (i < format.size() && format[i] == u'*') {
      directive.precision = static_cast<int>(args.Take().AsSigned());
      ++i;
    } else {
      while (i < format.size() && format[i] >= u'0' && format[i] <= u'9')
        directive.precision = directive.precision * 10 + (format[i++] - u'0');
    }
  }
  // Length modifiers: h, hh, l (the 32-bit width of a plain conversion, as long is on 32-bit targets), ll, I64,
  // I32, L, z, j, t, w.
  while (i < format.size()) {
    // The longer prefixes are tested before their first letters: if a single l matched first, %lld
    // would be consumed as two plain l and print only 32 bits.
    const std::u16string_view rest = format.substr(i);
    if (rest.starts_with(u"I64")) { directive.length = Directive::Length::Long64; i += 3; }
    else if (rest.starts_with(u"I32")) { i += 3; }
    else if (rest.starts_with(u"ll") || rest[0] == u'j' || rest[0] == u'z' || rest[0] == u't') {
      directive.length = Directive::Length::Long64;
      i += rest.starts_with(u"ll") ? 2 : 1;
    } else if (rest.starts_with(u"hh")) { directive.length = Directive::Length::Char; i += 2; }
    else if (rest[0] == u'h') { directive.length = Directive::Length::Short; ++i; }
    else if (rest[0] == u'l' || rest[0] == u'L' || rest[0] == u'w') { ++i; }
    else break;
  }
  if (i < format.size()) directive.conversion = static_cast<char>(format[i]);
  return directive;
}

// The value is narrowed here, so snprintf gets a plain int for the short lengths: %hhd of 200
// prints -56, and %d or %ld of 4294967297 prints 1. Only Long64 keeps all 64 bits.
void AppendSigned(std::u16string& out, const Directive& directive, long long value) {
  switch (directive.length) {
    case Directive::Length::Long64: AppendPrintf(out, NarrowDirective(directive, "ll", 'd'), value); break;
    case Directive::Length::Short:
      AppendPrintf(out, NarrowDirective(directive, "", 'd'), static_cast<int>(static_cast<short>(value)));
      break;
    case Directive::Length::Char:
      AppendPrintf(out, NarrowDirective(directive, "", 'd'), static_cast<int>(static_cast<signed char>(value)));
      break;
    default:
      AppendPrintf(out, NarrowDirective(directive, "", 'd'), static_cast<int>(static_cast<std::int32_t>(value)));
      break;
  }
}

void AppendUnsigned(std::u16string& out, const Directive& directive, unsigned long long value) {
  const char conversion = directive.conversion;
  switch (directive.length) {
    case Directive::Length::Long64: AppendPrintf(out, NarrowDirective(directive, "ll", conversion), value); break;
    case Directive::Length::Short:
      AppendPrintf(out, NarrowDirective(directive, "", conversion),
                   static_cast<unsigned>(static_cast<unsigned short>(value)));
      break;
    case Directive::Length::Char:
      AppendPrintf(out, NarrowDirective(directive, "", conversion),
                   static_cast<unsigned>(static_cast<unsigned char>(value)));
      break;
    default:
      AppendPrintf(out, NarrowDirective(directive, "", conversion),
                   static_cast<unsigned>(static_cast<std::uint32_t>(value)));
      break;
  }
}

// Appends one converted argument; false for a conversion character that is not one, which is copied as text.
bool AppendConversion(std::u16string& out, const Directive& directive, CArgumentCursor& args) {
  switch (directive.conversion) {
    case 'd':
    case 'i': AppendSigned(out, directive, args.Take().AsSigned()); return true;
    case 'u':
    case 'x':
    case 'X':
    case 'o': AppendUnsigned(out, directive, args.Take().AsUnsigned()); return true;
    case 'p': AppendPrintf(out, NarrowDirective(directive, "ll", 'X'), args.Take().AsUnsigned()); return true;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
      AppendPrintf(out, NarrowDirective(directive, "", directive.conversion), args.Take().AsReal());
      return true;
    case 'c':
    case 'C': {
      const char16_t single = static_cast<char16_t>(args.Take().AsUnsigned());
      AppendText(out, directive, std::u16string_view(&single, 1));
      return true;
    }
    case 's':
    case 'S': AppendText(out, directive, args.Take().AsText().str()); return true;
    // The argument is still taken, so that later directives stay lined up with theirs.
    case 'n': args.Take(); return true;  // writing through an argument is never done
    default: return false;
  }
}

}  // namespace

CString FormatText(std::u16string_view format, std::span<const FormatArg> args) {
  std::u16string out;
  out.reserve(format.size() + 16);
  CArgumentCursor cursor(args);
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t unit = format[i];
    if (unit != u'%') {
      out += unit;
      continue;
    }
    const std::size_t start = i++;
    if (i >= format.size()) {
      out += u'%';
      break;
    }
    if (format[i] == u'%') {
      out += u'%';
      continue;
    }
    const Directive directive = ParseDirective(format, i, cursor);
    if (i >= format.size()) {
      out += format.substr(start);
      break;
    }
    // An unknown conversion such as %5y is copied whole, but an argument taken by its '*' stays
    // consumed.
    if (!AppendConversion(out, directive, cursor)) out += format.substr(start, i - start + 1);
  }
  return CString(std::move(out));
}
