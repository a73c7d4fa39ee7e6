/*
 * Turns the bytes of macro source into tokens, with their values and positions in value_.
 * NextToken runs either the normal scan or, after the include keyword, the scan for a quoted name,
 * and asks EndOfInput whether to go on when a source runs out. The scan steps read ahead into a
 * token string, decide its length, and give surplus bytes back to pending_, which Get serves
 * before it calls ReadChar. Line and column move only as bytes are consumed, not as they are read.
 * Identifiers are resolved to symbols during scanning, so the scopes open at that moment matter.
 * Once failed_ is set, NextToken returns nothing but Overflow.
 */
#include "Macro/MacroScanner.h"

#include <cstdio>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Macro/MacroEnvironment.h"
#include "Runtime/Ids.h"
#include "Runtime/KStringBytes.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"

namespace {

namespace Msg {
constexpr int TokenOverflow = 4002;
constexpr int BadIncludeName = 4003;
constexpr int CommentAtEnd = 4005;
constexpr int InvalidEscape = 4043;
}  // namespace Msg

// Thrown by ReadAhead and caught in NextToken, so the scan steps in between need no overflow
// result of their own.
struct TokenOverflow {};

// This test and the three below take ASCII bytes whatever the locale and answer false for -1, so
// loops built on them stop at the end of input.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\n'; }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsWordByte(int c) { return IsLetter(c) || IsDigit(c); }

// Codes for words that ScanWord deals with itself; it turns them into a literal or a change of
// condition and does not return them as tokens.
constexpr int kIncludeKeyword = -100;
constexpr int kTrueKeyword = -101;
constexpr int kFalseKeyword = -102;

const std::pair<std::string_view, int> kKeywords[] = {
    {"sorted", MacroToken::Sorted},       {"unsorted", MacroToken::Unsorted},     {"const", MacroToken::Const},
    {"void", MacroToken::Void},           {"bool", MacroToken::Bool},             {"int", MacroToken::Int},
    {"real", MacroToken::Real},           {"entity", MacroToken::Entity},         {"string", MacroToken::String},
    {"point", MacroToken::Point},         {"intList", MacroToken::IntList},       {"realList", MacroToken::RealList},
    {"pointList", MacroToken::PointList}, {"entityList", MacroToken::EntityList}, {"stringList", MacroToken::StringList},
    {"intSet", MacroToken::IntSet},       {"realSet", MacroToken::RealSet},       {"entitySet", MacroToken::EntitySet},
    {"stringSet", MacroToken::StringSet}, {"if", MacroToken::If},                 {"else", MacroToken::Else},
    {"while", MacroToken::While},         {"do", MacroToken::Do},                 {"for", MacroToken::For},
    {"in", MacroToken::In},               {"return", MacroToken::Return},         {"true", kTrueKeyword},
    {"false", kFalseKeyword},             {"include", kIncludeKeyword}};

// Case matters, and 0 means the word is no keyword. The map is built on the first call; its keys
// view string literals, which last as long as the process.
int KeywordToken(std::string_view word) {
  static const std::unordered_map<std::string_view, int> keywords(std::begin(kKeywords), std::end(kKeywords));
  const auto found = keywords.find(word);
  return found == keywords.end() ? 0 : found->second;
}

int ListOpenerToken(int letter) {
  // Setting bit 0x20 folds upper case to lower: 'I' (0x49) becomes 'i' (0x69), so both letters
  // open the same kind of list.
  switch (letter | 0x20) {
    case 'i': return MacroToken::IntListOpener;
    case 'r': return MacroToken::RealListOpener;
    case 'e': return MacroToken::EntityListOpener;
    case 's': return MacroToken::StringListOpener;
    case 'p': return MacroToken::PointListOpener;
    default: return 0;
  }
}

// These bytes stand for themselves as token codes. A single '|' is not among them; ScanOperator
// accepts it only when doubled.
bool IsSingleCharToken(int c) {
  switch (c) {
    case '=': case '+': case '-': case '*': case '/': case '^': case '%': case '<': case '>': case '[': case ']':
    case ',': case '(': case ')': case '{': case '}': case ';': case '!': case '?': case ':': case '&':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::string_view> MacroKeywords() {
  std::vector<std::string_view> words;
  for (const auto& [word, token] : kKeywords) words.push_back(word);
  return words;
}

// ---- CScannerBase

void CScannerBase::SetSourceName(const CString& name) {
  sourceName_ = environment_ ? environment_->InternSourceName(name) : nullptr;
}

void CScannerBase::ReportWarning(const CString& text) {
  // Without an environment the message is dropped. No source or line is passed along.
  if (environment_) environment_->LogWarning(text, nullptr, 0);
}

void CScannerBase::ReportError(const CString& text) {
  if (environment_) environment_->LogError(text, nullptr, 0);
}

void CScannerBase::ReportErrorId(int messageId) { ReportError(LoadResourceString(messageId)); }

void CScannerBase::ReportWarningId(int messageId) { ReportWarning(LoadResourceString(messageId)); }

void CScannerBase::PushScope() { scopes_.push_back(std::make_shared<CMacroSymbolTable>()); }

CMacroSymbolTablePtr CScannerBase::PopScope() {
  // A pop without a matching push gives an empty table, so the caller need not test for null.
  if (scopes_.empty()) return std::make_shared<CMacroSymbolTable>();
  CMacroSymbolTablePtr scope = std::move(scopes_.back());
  scopes_.pop_back();
  return scope;
}

// Looks from the innermost scope outwards, then among the globals if globalLookup_ is on. An
// unknown name is created on the spot, in the innermost scope or, with no scope open, as a global;
// a misspelt name therefore yields a new symbol and no error here.
CMacroSymbol* CScannerBase::ResolveIdentifier(const CString& name) {
  for (auto scope = scopes_.rbegin(); scope != scopes_.rend(); ++scope)
    if (CMacroSymbol* symbol = (*scope)->Find(name)) return symbol;
  if (globalLookup_ && environment_)
    if (CMacroSymbol* symbol = environment_->FindGlobal(name)) return symbol;
  if (scopes_.empty()) {
    if (environment_) return environment_->CreateGlobal(name);
    // Without an environment there is nowhere to keep globals; a private scope stands in.
    PushScope();
  }
  return scopes_.back()->Create(name, 0);
}

// ---- Macro_scan

Macro_scan::Macro_scan(int tokenBufferSize) : tokenBufferSize_(tokenBufferSize > 0 ? tokenBufferSize : 1) {}

void Macro_scan::Reset() {
  includeName_ = false;
  line_ = 1;
  column_ = 1;
  tokenColumn_ = 1;
}

void Macro_scan::UnmatchedChar(int byte) { std::putchar(byte); }

// Hands over the bytes read ahead but not yet scanned and leaves the scanner ready for another
// source. RestorePending puts such bytes back, replacing whatever is pending then.
std::string Macro_scan::TakePending() {
  std::string pending = std::move(pending_);
  pending_.clear();
  sawEnd_ = false;
  return pending;
}

void Macro_scan::RestorePending(std::string pending) {
  pending_ = std::move(pending);
  sawEnd_ = false;
}

int Macro_scan::Get() {
  if (!pending_.empty()) {
    const int c = static_cast<unsigned char>(pending_.front());
    pending_.erase(pending_.begin());
    return c;
  }
  // Once the source has reported its end, ReadChar is not asked again until sawEnd_ is cleared.
  if (sawEnd_) return -1;
  const int c = ReadChar();
  if (c == -1) {
    sawEnd_ = true;
    return -1;
  }
  // ReadChar may deliver a byte as a negative number: 0xE9 arrives as -23 and becomes 233 here.
  return c & 0xFF;
}

// Goes in front of what is still pending, because these bytes were read before it.
void Macro_scan::Unget(std::string_view bytes) { pending_.insert(0, bytes); }

void Macro_scan::Consume(std::string_view bytes) {
  for (char c : bytes) Advance(c);
}

// Columns count characters: the continuation bytes of UTF-8 take none.
void Macro_scan::Advance(char byte) {
  if (byte == '\n') {
    ++line_;
    column_ = 1;
  } else if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
    // The two bytes of a character such as 0xC3 0xA9 count as one column: the first advances it,
    // the second does not.
    ++column_;
  }
}

// Reads one more byte of the current token; the token buffer holds at most N bytes.
void Macro_scan::ReadAhead(std::string& token, int& byte) {
  // Reads are counted, not the token's final length, so the byte that ends a token counts too.
  // With a size of 10, a word of 9 letters and its following byte fit; a word of 10 letters needs
  // an 11th read and overflows.
  if (readsThisToken_ >= tokenBufferSize_) throw TokenOverflow{};
  ++readsThisToken_;
  byte = Get();
  if (byte != -1) token.push_back(static_cast<char>(byte));
}

// Collects the raw bytes in `token` and the content in `value`, starting after the opening quote.
// It fails on a line end, the end of input or an unknown escape; the bytes read so far are then in
// `token`, for the caller to give back.
bool Macro_scan::ScanString(std::string& token, std::string& value, bool replaceEscapes, int& escapeWarnings) {
  int c;
  for (;;) {
    ReadAhead(token, c);
    if (c == -1 || c == '\n') return false;
    if (c == '"') return true;
    if (c != '\\') {
      value.push_back(static_cast<char>(c));
      continue;
    }
    ReadAhead(token, c);
    char replaced;
    switch (c) {
      case '"': replaced = '"'; break;
      case '\\': replaced = '\\'; break;
      case 'n': replaced = '\n'; break;
      case 'r': replaced = '\r'; break;
      case 't': replaced = '\t'; break;
      // Accepted as the plain letter b, but counted so that the caller can report it.
      case 'b': replaced = 'b'; ++escapeWarnings; break;
      default: return false;
    }
    if (replaceEscapes) value.push_back(replaced);
    else value.append({'\\', static_cast<char>(c)});
  }
}

int Macro_scan::NextToken() {
  if (failed_) return MacroToken::Overflow;
  try {
    for (;;) {
      // Tells a real token from the codes a scan step returns for its own purposes, such as -1
      // after an include keyword, which just sends this loop round again.
      bool produced = false;
      const int token = includeName_ ? ScanIncludeName() : ScanNormal(produced);
      if (failed_) return MacroToken::Overflow;
      if (token == MacroToken::End && !produced) {
        // Cleared before EndOfInput, so that reading can start again at once if it answers that
        // there is more input.
        sawEnd_ = false;
        if (EndOfInput()) {
          sawEnd_ = true;
          return MacroToken::End;
        }
        if (failed_) return MacroToken::Overflow;
        continue;
      }
      if (produced) return token;
    }
  } catch (const TokenOverflow&) {
    ReportErrorId(Msg::TokenOverflow);
    failed_ = true;
    return MacroToken::Overflow;
  }
}

// In the include-name condition: blanks, then a quoted name to open; anything else is a bad name. Scanning
// returns to normal after the directive whatever happened, so that no text is swallowed.
int Macro_scan::ScanIncludeName() {
  for (;;) {
    // Each blank starts a new count, so blanks before the name do not use up the token buffer.
    readsThisToken_ = 0;
    std::string token;
    int c;
    ReadAhead(token, c);
    if (c == -1) return MacroToken::End;
    if (c == ' ' || c == '\t') continue;
    includeName_ = false;
    if (c == '"') {
      std::string value;
      int warnings = 0;
      if (ScanString(token, value, false, warnings)) {
        // The name is passed on as written, with its quotes and with its escapes not replaced.
        OpenInclude(token);
        return -1;
      }
      // Only the opening quote is dropped; the text after it is scanned again as ordinary source.
      Unget(std::string_view(token).substr(1));
      UnmatchedChar('"');
      return -1;
    }
    // The bad name ends with its line, so that a directive without quotes hides nothing after it.
    while (c != -1 && c != '"' && c != '\n') ReadAhead(token, c);
    if (c == '"' || c == '\n') {
      // The byte that ended the bad name is not part of it. For abc"d" the name is abc, and the
      // quote then starts a normal string; a line end given back is counted by the normal scan.
      token.pop_back();
      Unget(std::string(1, static_cast<char>(c)));
    }
    Consume(token);
    ReportErrorId(Msg::BadIncludeName);
    return -1;
  }
}

namespace {
// What a step of the normal scan returns when it consumed input without producing a token.
constexpr int kScanOn = std::numeric_limits<int>::min();
}  // namespace

int Macro_scan::ScanNormal(bool& produced) {
  for (;;) {
    if (includeName_) return -1;
    readsThisToken_ = 0;
    std::string token;
    int c;
    ReadAhead(token, c);
    if (c == -1) return MacroToken::End;
    if (IsBlank(c)) {
      Consume(token);
      continue;
    }
    // Taken before the step consumes anything, since consuming moves both; a list opener may even
    // span several lines.
    tokenColumn_ = column_;
    const int line = line_;
    int result;
    if (c == '/') result = ScanSlash(token, produced);
    else if (IsDigit(c) || c == '.') result = ScanNumber(token, c, produced);
    else if (c == '"') result = ScanStringLiteral(token, produced);
    else if (c == '[') result = ScanListOpener(token, produced);
    else if (IsLetter(c)) result = ScanWord(token, c, produced);
    else result = ScanOperator(token, c, produced);
    if (produced) {
      value_.line = line;
      value_.column = tokenColumn_;
    }
    if (result != kScanOn) return result;
  }
}

// Keeps the first `length` bytes of what was read ahead as the token and gives the rest back.
int Macro_scan::Accept(std::string& token, std::size_t length, int result, bool& produced) {
  // For "12;" with length 2, the ";" goes back to pending_ and "12" is consumed. This must come
  // before the resize, which cuts off the surplus.
  Unget(std::string_view(token).substr(length));
  token.resize(length);
  Consume(token);
  produced = true;
  return result;
}

int Macro_scan::ScanSlash(std::string& token, bool& produced) {
  int next;
  ReadAhead(token, next);
  if (next == '*') {
    Consume(token);
    int previous = 0;
    for (;;) {
      // Read with Get instead of ReadAhead, so the length of a block comment is not bound by the
      // token buffer.
      const int byte = Get();
      if (byte == -1) {
        // An unclosed comment would hide the rest of the source: the compilation fails here.
        ReportErrorId(Msg::CommentAtEnd);
        Fail();
        return MacroToken::End;
      }
      Advance(static_cast<char>(byte));
      if (previous == '*' && byte == '/') return kScanOn;
      previous = byte;
    }
  }
  if (next == '/') {
    do ReadAhead(token, next);
    while (next != -1 && next != '\n');
    if (next == '\n') {
      // The line end goes back, so that the blank handling in ScanNormal counts the line.
      Unget("\n");
      token.pop_back();
      Consume(token);
      return kScanOn;
    }
  }
  return Accept(token, 1, '/', produced);
}

int Macro_scan::ScanNumber(std::string& token, int c, bool& produced) {
  bool real = c == '.';
  while (IsDigit(c)) ReadAhead(token, c);
  if (!real && c == '.') real = true;
  // Without a point the digits are an integer, whatever follows: "1e5" gives the integer 1 and
  // then the identifier e5.
  if (!real) {
    // The last byte read is the one after the digits, except at the end of input, where nothing
    // was appended.
    const std::size_t length = token.size() - (c == -1 ? 0 : 1);
    std::uint64_t number = 0;
    bool tooLarge = false;
    for (std::size_t i = 0; i < length; ++i) {
      number = number * 10 + static_cast<unsigned>(token[i] - '0');
      // A flag that stays set, since a long run of digits can wrap the 64-bit sum back into range.
      // 2147483647 passes and 2147483648 does not, even after a minus, which is a token of its
      // own.
      if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) tooLarge = true;
    }
    const int result = Accept(token, length, MacroToken::IntLiteral, produced);
    if (tooLarge) {
      ReportError(FormatResourceString(MessageId::IntTooLarge, CString::FromUtf8(token)));
      Fail();
      return MacroToken::Overflow;
    }
    value_.intValue = static_cast<std::int32_t>(number);
    return result;
  }
  // Fraction digits, then an exponent only when it is complete.
  ReadAhead(token, c);
  while (IsDigit(c)) ReadAhead(token, c);
  // The length so far stands unless a complete exponent follows: for "1.5e+x" it stays 3, and
  // "e+x" is given back.
  std::size_t length = token.size() - (c == -1 ? 0 : 1);
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    ReadAhead(token, c);
    if (c == '+' || c == '-') ReadAhead(token, c);
    if (IsDigit(c)) {
      while (IsDigit(c)) ReadAhead(token, c);
      length = token.size() - (c == -1 ? 0 : 1);
    }
  }
  const int result = Accept(token, length, MacroToken::RealLiteral, produced);
  // The kernel's number reader: the point as separator whatever the locale, infinity beyond the doubles.
  const std::u16string text(token.begin(), token.end());
  double number = 0.0;
  ParseRealPrefix(text, u".", number);
  value_.realValue = number;
  return result;
}

int Macro_scan::ScanStringLiteral(std::string& token, bool& produced) {
  std::string value;
  int warnings = 0;
  if (ScanString(token, value, true, warnings)) {
    const int result = Accept(token, token.size(), MacroToken::StringLiteral, produced);
    for (int i = 0; i < warnings; ++i) ReportErrorId(Msg::InvalidEscape);
    // A literal may name a file by bytes that are no UTF-8 (a Latin-1 path): kept, so the file is found.
    value_.text = FromUtf8KeepingBytes(value);
    return result;
  }
  // As for an include name, an unfinished literal loses just its quote, and its text is scanned
  // again as source.
  Unget(std::string_view(token).substr(1));
  Consume("\"");
  UnmatchedChar('"');
  return kScanOn;
}

int Macro_scan::ScanListOpener(std::string& token, bool& produced) {
  int next;
  do ReadAhead(token, next);
  while (IsBlank(next));
  if (const int opener = next == -1 ? 0 : ListOpenerToken(next)) {
    do ReadAhead(token, next);
    while (IsBlank(next));
    // Blanks are allowed around the letter, so "[ i :" is one token. For "[i]" or "[index" the
    // colon is missing: a plain '[' results, and everything after it goes back.
    if (next == ':') return Accept(token, token.size(), opener, produced);
  }
  return Accept(token, 1, '[', produced);
}

int Macro_scan::ScanWord(std::string& token, int c, bool& produced) {
  while (IsWordByte(c)) ReadAhead(token, c);
  const std::size_t length = token.size() - (c == -1 ? 0 : 1);
  const std::string_view word(token.data(), length);
  const int keyword = KeywordToken(word);
  if (keyword == kIncludeKeyword) {
    Accept(token, length, 0, produced);
    // The directive itself is no token. Returning -1 brings NextToken round to ScanIncludeName,
    // which reads what follows.
    produced = false;
    includeName_ = true;
    return -1;
  }
  if (keyword == kTrueKeyword || keyword == kFalseKeyword) {
    value_.boolValue = keyword == kTrueKeyword;
    return Accept(token, length, MacroToken::BoolLiteral, produced);
  }
  if (keyword) return Accept(token, length, keyword, produced);
  const CString name = CString::FromUtf8(word);
  const int result = Accept(token, length, MacroToken::Identifier, produced);
  // Bound as the word is scanned: a scope pushed or popped later does not change the symbol this
  // token carries.
  value_.symbol = ResolveIdentifier(name);
  return result;
}

int Macro_scan::ScanOperator(std::string& token, int c, bool& produced) {
  // Takes two bytes if the second one fits, otherwise one, giving the other back: "<=" is one
  // token, while "<5" gives '<' and leaves the 5 to be scanned.
  const auto pair = [&](char second, int both, int single) {
    int next;
    ReadAhead(token, next);
    if (next == second) return Accept(token, 2, both, produced);
    return Accept(token, 1, single, produced);
  };
  switch (c) {
    case '+': return pair('=', MacroToken::PlusAssign, '+');
    case '<': return pair('=', MacroToken::LessEqual, '<');
    case '>': return pair('=', MacroToken::GreaterEqual, '>');
    case '=': return pair('=', MacroToken::Equal, '=');
    case '!': return pair('=', MacroToken::NotEqual, '!');
    case '&': return pair('&', MacroToken::And, MacroToken::Ampersand);
    case '|': {
      int next;
      ReadAhead(token, next);
      if (next == '|') return Accept(token, 2, MacroToken::Or, produced);
      Accept(token, 1, 0, produced);
      // Accept served just to consume the bar and return the byte after it; its mark of a finished
      // token is taken back.
      produced = false;
      UnmatchedChar('|');
      return kScanOn;
    }
    default: break;
  }
  if (IsSingleCharToken(c)) return Accept(token, 1, c, produced);
  // A byte that starts no token is still consumed, which keeps the column right, and the scan goes
  // on after it.
  Consume(token);
  UnmatchedChar(c);
  return kScanOn;
}

// ---- CMacroStringScanner

void CMacroStringScanner::SetText(std::string text) {
  text_ = std::move(text);
  // Reading starts at the first byte of the new text; an empty text ends at once.
  position_ = 0;
  SetSourceName(u"MacroStringScanner");
}

int CMacroStringScanner::ReadChar() {
  if (position_ >= text_.size()) return -1;
  return static_cast<signed char>(text_[position_++]);
}
