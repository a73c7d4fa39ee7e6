#include "Runtime/KString.h"
#include "Runtime/KStringBytes.h"

#include <algorithm>
#include <ostream>

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Bytes of no UTF-8 sequence, carried as U+DC80..U+DCFF.
constexpr char16_t kByteEscape = 0xDC00;

int Clamp(int value, int low, int high) { return std::min(std::max(value, low), high); }

}  // namespace

namespace {

std::u16string Decode(std::string_view utf8, bool keepBytes) {
  std::u16string out;
  out.reserve(utf8.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char lead = bytes[i];
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xF5) {
      length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      if (i + length > n) {
        length = 1;
      } else {
        code = lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
          if ((bytes[i + k] & 0xC0) != 0x80) { code = 0xFFFD; length = k; break; }
          code = (code << 6) | (bytes[i + k] & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) code = 0xFFFD;
      }
    }
    // A byte that starts no valid sequence stands for itself, as a lone surrogate U+DC80..U+DCFF.
    const bool valid = code != 0xFFFD || (length == 3 && lead == 0xEF && bytes[i + 1] == 0xBF && bytes[i + 2] == 0xBD);
    if (keepBytes && !valid) {
      out += static_cast<char16_t>(kByteEscape + lead);
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code >> 10));
      out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

}  // namespace

CString CString::FromUtf8(std::string_view utf8) { return CString(Decode(utf8, false)); }

CString FromUtf8KeepingBytes(std::string_view bytes) { return CString(Decode(bytes, true)); }

CString CString::FromWindows1252(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte < 0xA0) {
      const char16_t mapped = kCp1252High[byte - 0x80];
      out += mapped ? mapped : static_cast<char16_t>(byte);
    } else {
      out += static_cast<char16_t>(byte);
    }
  }
  return CString(std::move(out));
}

namespace {

std::string Encode(const std::u16string& text, bool keepBytes) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (keepBytes && code >= kByteEscape + 0x80 && code <= kByteEscape + 0xFF) {
      out += static_cast<char>(code - kByteEscape);
      continue;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;
    }
    AppendUtf8(out, code);
  }
  return out;
}

}  // namespace

std::string CString::ToUtf8() const { return Encode(text_, false); }

std::string ToUtf8KeepingBytes(const CString& text) { return Encode(text.str(), true); }

std::string CString::ToWindows1252() const {
  std::string out;
  out.reserve(text_.size());
  for (char16_t unit : text_) {
    if (unit < 0x80 || (unit >= 0xA0 && unit < 0x100)) {
      out += static_cast<char>(unit);
      continue;
    }
    const auto* hit = std::find(std::begin(kCp1252High), std::end(kCp1252High), unit);
    out += hit != std::end(kCp1252High) && unit != 0 ? static_cast<char>(0x80 + (hit - kCp1252High)) : '?';
  }
  return out;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  first = Clamp(first, 0, GetLength());
  count = Clamp(count, 0, GetLength() - first);
  return CString(text_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  count = Clamp(count, 0, GetLength());
  return Mid(GetLength() - count, count);
}

int CString::Find(char16_t unit, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  const auto at = text_.find(unit, static_cast<std::size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(std::u16string_view part, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  const auto at = text_.find(part, static_cast<std::size_t>(start));
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char16_t unit) const {
  const auto at = text_.rfind(unit);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(std::u16string_view units) const {
  const auto at = text_.find_first_of(units);
  return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

char16_t ToUpperUnit(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 32);
  if ((unit >= 0xE0 && unit <= 0xFE && unit != 0xF7)) return static_cast<char16_t>(unit - 32);
  return unit;
}

char16_t ToLowerUnit(char16_t unit) {
  if (unit >= u'A' && unit <= u'Z') return static_cast<char16_t>(unit + 32);
  if ((unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)) return static_cast<char16_t>(unit + 32);
  return unit;
}

CString& CString::MakeUpper() {
  for (auto& unit : text_) unit = ToUpperUnit(unit);
  return *this;
}

CString& CString::MakeLower() {
  for (auto& unit : text_) unit = ToLowerUnit(unit);
  return *this;
}

namespace {
bool IsSpaceUnit(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }
}  // namespace

CString& CString::TrimLeft() {
  std::size_t first = 0;
  while (first < text_.size() && IsSpaceUnit(text_[first])) ++first;
  text_.erase(0, first);
  return *this;
}

CString& CString::TrimRight() {
  std::size_t end = text_.size();
  while (end > 0 && IsSpaceUnit(text_[end - 1])) --end;
  text_.erase(end);
  return *this;
}

int CString::Replace(std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return 0;
  int count = 0;
  std::size_t at = 0;
  while ((at = text_.find(from, at)) != std::u16string::npos) {
    text_.replace(at, from.size(), to);
    at += to.size();
    ++count;
  }
  return count;
}

int CString::Remove(char16_t unit) {
  const auto before = text_.size();
  text_.erase(std::remove(text_.begin(), text_.end(), unit), text_.end());
  return static_cast<int>(before - text_.size());
}

void CString::Insert(int index, std::u16string_view part) {
  text_.insert(static_cast<std::size_t>(Clamp(index, 0, GetLength())), part);
}

void CString::Delete(int index, int count) {
  if (index < 0 || index >= GetLength() || count <= 0) return;
  text_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
}

int CString::CompareNoCase(std::u16string_view other) const {
  const std::size_t n = std::min(text_.size(), other.size());
  for (std::size_t i = 0; i < n; ++i) {
    const char16_t a = ToLowerUnit(text_[i]);
    const char16_t b = ToLowerUnit(other[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  return text_.size() == other.size() ? 0 : (text_.size() < other.size() ? -1 : 1);
}

std::ostream& operator<<(std::ostream& out, const CString& text) { return out << text.ToUtf8(); }
