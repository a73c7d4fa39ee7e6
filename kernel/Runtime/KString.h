#pragma once
// The kernel's text type: UTF-16 code units, because archives, macro files and `entry` count them.

#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
  CString() = default;
  CString(const char16_t* text) : text_(text ? text : u"") {}
  CString(const char16_t* text, std::size_t length) : text_(text, length) {}
  CString(std::u16string text) : text_(std::move(text)) {}
  CString(std::u16string_view text) : text_(text) {}
  CString(std::size_t count, char16_t unit) : text_(count, unit) {}

  // Narrow text in the kernel is UTF-8.
  static CString FromUtf8(std::string_view utf8);
  // Stored formats that say a code page use Windows-1252.
  static CString FromWindows1252(std::string_view bytes);
  std::string ToUtf8() const;
  // Units that have no Windows-1252 form become '?'.
  std::string ToWindows1252() const;

  const std::u16string& str() const { return text_; }
  std::u16string& str() { return text_; }
  const char16_t* c_str() const { return text_.c_str(); }
  operator std::u16string_view() const { return text_; }

  int GetLength() const { return static_cast<int>(text_.size()); }
  std::size_t size() const { return text_.size(); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  char16_t GetAt(int index) const { return text_.at(static_cast<std::size_t>(index)); }
  char16_t operator[](int index) const { return GetAt(index); }
  void SetAt(int index, char16_t unit) { text_.at(static_cast<std::size_t>(index)) = unit; }

  // Out-of-range arguments are clamped, as the class library's string does.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;

  // -1 when not found.
  int Find(char16_t unit, int start = 0) const;
  int Find(std::u16string_view part, int start = 0) const;
  int ReverseFind(char16_t unit) const;
  int FindOneOf(std::u16string_view units) const;

  CString& MakeUpper();
  CString& MakeLower();
  CString& TrimLeft();
  CString& TrimRight();
  CString& Trim() { return TrimRight().TrimLeft(); }
  int Replace(std::u16string_view from, std::u16string_view to);
  int Remove(char16_t unit);
  void Insert(int index, std::u16string_view part);
  void Delete(int index, int count = 1);

  int Compare(std::u16string_view other) const { return text_.compare(other) < 0 ? -1 : text_.compare(other) > 0; }
  int CompareNoCase(std::u16string_view other) const;

  CString& operator+=(const CString& other) { text_ += other.text_; return *this; }
  CString& operator+=(std::u16string_view other) { text_ += other; return *this; }
  CString& operator+=(const char16_t* other) { text_ += other; return *this; }
  CString& operator+=(char16_t unit) { text_ += unit; return *this; }

  friend CString operator+(CString a, const CString& b) { a += b; return a; }
  friend CString operator+(CString a, const char16_t* b) { a += b; return a; }
  friend CString operator+(const char16_t* a, const CString& b) { return CString(a) += b; }
  friend CString operator+(CString a, char16_t b) { a += b; return a; }
  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
  friend bool operator==(const CString& a, const char16_t* b) { return a.text_ == b; }
  friend auto operator<=>(const CString& a, const CString& b) { return a.text_ <=> b.text_; }

private:
  std::u16string text_;
};

// Case rules of the kernel: ASCII and Latin-1 letters fold; other units are left as they are.
char16_t ToUpperUnit(char16_t unit);
char16_t ToLowerUnit(char16_t unit);

// For diagnostics and tests: prints the UTF-8 form.
#include <iosfwd>
std::ostream& operator<<(std::ostream& out, const CString& text);

template <>
struct std::hash<CString> {
  std::size_t operator()(const CString& text) const noexcept { return std::hash<std::u16string>()(text.str()); }
};
