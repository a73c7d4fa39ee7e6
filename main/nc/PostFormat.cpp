/*
 * Writes one number through a format text such as "X%.3f". The constructor splits the text once
 * into pieces, each a literal with at most one conversion, and records whether it parsed and which
 * number types it suits; it does not throw. AppendInteger and AppendFloat check those marks, throw
 * TPostFormatError when they fail, and otherwise walk the pieces. AppendFixed does the decimal
 * rounding itself on a string of digits, and can be called without a format.
 */
#include "nc/PostFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/MainMessages.h"

namespace {

// Widths and precisions beyond this are refused rather than padding a line to gigabytes.
constexpr int kFieldLimit = 1024;
// Digits taken from a value; places beyond them are written as 0, and a value with more digits
// before the point goes to scientific notation.
constexpr int kSignificantDigits = 18;

bool ReadNumber(const QString& text, qsizetype& i, int& value) {
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return false;
  long long n = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    n = n * 10 + (text[i].unicode() - '0');
    // Held just above the limit, so a long run of digits cannot overflow and the caller still sees
    // a number to refuse.
    if (n > kFieldLimit) n = kFieldLimit + 1;
    ++i;
  }
  value = static_cast<int>(n);
  return true;
}

// Pads only what was written from `start` on, so the literal before it does not count towards the
// width but a minus sign does. Longer text is never cut.
void Pad(QString& out, qsizetype start, int width, bool leftJustify) {
  const qsizetype written = out.size() - start;
  if (written >= width) return;
  const QString blanks(width - written, u' ');
  if (leftJustify) out.append(blanks);
  else out.insert(start, blanks);
}

void AppendAscii(QString& out, const char* text, std::size_t length) {
  out.append(QLatin1StringView(text, static_cast<qsizetype>(length)));
}

bool WritesZero(TAxisValue value, int decimals) {
  QString text;
  AppendFixed(text, value, decimals);
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u'0' || c == u'.' || c == u'-'; });
}

}  // namespace

TPostFormat::TPostFormat(const QString& text) : text_(text) {
  // Looks at the whole text, so a "d" in a literal counts as well.
  hasLetterD_ = text.contains(u'D', Qt::CaseInsensitive);
  Piece piece;
  int nextArgument = 0;
  for (qsizetype i = 0; i < text.size();) {
    const QChar c = text[i];
    if (c != u'%') {
      piece.literal.append(c);
      ++i;
      continue;
    }
    ++i;
    if (i < text.size() && text[i] == u'%') {
      piece.literal.append(u'%');
      ++i;
      continue;
    }
    int number = 0;
    int argument = nextArgument;
    bool haveWidth = false;
    // A leading number is an argument index when a colon follows, else the width: "%0:8.3f" is
    // argument 0 with width 8, "%8.3f" just width 8.
    if (ReadNumber(text, i, number)) {
      if (i < text.size() && text[i] == u':') {
        argument = number;
        ++i;
      } else {
        piece.width = number;
        haveWidth = true;
      }
    }
    if (!haveWidth) {
      if (i < text.size() && text[i] == u'-') {
        piece.leftJustify = true;
        ++i;
      }
      if (ReadNumber(text, i, number)) piece.width = number;
    }
    if (i < text.size() && text[i] == u'.') {
      ++i;
      if (!ReadNumber(text, i, number)) number = 0;
      piece.precision = number;
    }
    // There is one value to write, so only argument 0 is accepted. "%d %d" is refused because its
    // second conversion moves on to argument 1, while "%0:d %0:d" writes the value twice.
    if (i >= text.size() || piece.width > kFieldLimit || piece.precision > kFieldLimit || argument != 0) {
      parsed_ = false;
      break;
    }
    const QChar type = text[i].toLower();
    ++i;
    if (type == u'd') {
      piece.integerType = true;
      suitsFloat_ = false;
    } else if (type == u'f') {
      suitsInteger_ = false;
    } else {
      parsed_ = false;
      break;
    }
    piece.converts = true;
    pieces_.push_back(piece);
    piece = Piece();
    nextArgument = argument + 1;
  }
  if (!piece.literal.isEmpty()) pieces_.push_back(piece);
}

int TPostFormat::WidestField() const {
  int widest = 0;
  for (const Piece& p : pieces_) widest = std::max({widest, p.width, p.precision});
  return widest;
}

QString TPostFormat::ErrorText() const {
  return MainMessage(TMainMessage::PostFormatCannotWrite).arg(text_);
}

QString TPostFormat::Integer(long long value) const {
  QString out;
  AppendInteger(out, value);
  return out;
}

QString TPostFormat::Float(TAxisValue value) const {
  QString out;
  AppendFloat(out, value);
  return out;
}

void TPostFormat::AppendInteger(QString& out, long long value) const {
  // Thrown before `out` is touched, so the caller's line stays as it was.
  if (!parsed_ || !suitsInteger_) throw TPostFormatError(ErrorText());
  for (const Piece& p : pieces_) {
    out.append(p.literal);
    if (!p.converts) continue;
    const qsizetype start = out.size();
    char digits[24];
    // Negated as unsigned, since the lowest long long has no positive counterpart.
    const unsigned long long magnitude =
        value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    const int count = static_cast<int>(end - digits);
    if (value < 0) out.append(u'-');
    // The zeros go between sign and digits: "%.4d" writes -12 as "-0012".
    if (p.precision > count) out.append(QString(p.precision - count, u'0'));
    AppendAscii(out, digits, static_cast<std::size_t>(count));
    Pad(out, start, p.width, p.leftJustify);
  }
}

QString TPostFormat::FloatShowingNonZero(TAxisValue value) const {
  QString out;
  AppendFloat(out, value, true);
  return out;
}

void TPostFormat::AppendFloat(QString& out, TAxisValue value) const { AppendFloat(out, value, false); }

void TPostFormat::AppendFloat(QString& out, TAxisValue value, bool showNonZero) const {
  if (!parsed_ || !suitsFloat_) throw TPostFormatError(ErrorText());
  for (const Piece& p : pieces_) {
    out.append(p.literal);
    if (!p.converts) continue;
    const qsizetype start = out.size();
    // A conversion without a precision gets two decimals.
    int decimals = p.precision < 0 ? 2 : std::min(p.precision, kSignificantDigits);
    // Adds decimals until a digit other than 0 appears: 0.0006 through "%.2f" would read "0.00"
    // and becomes "0.001".
    if (showNonZero && value != 0 && std::isfinite(value))
      while (decimals < kSignificantDigits && WritesZero(value, decimals)) ++decimals;
    AppendFixed(out, value, decimals);
    Pad(out, start, p.width, p.leftJustify);
  }
}

void AppendFixed(QString& out, TAxisValue value, int decimals) {
  // Keeps the result within the `text` buffer below, which is sized from the same limit.
  decimals = std::clamp(decimals, 0, kFieldLimit);
  if (std::isnan(value)) {
    out.append(QLatin1StringView("NAN"));
    return;
  }
  if (std::isinf(value)) {
    out.append(value < 0 ? QLatin1StringView("-INF") : QLatin1StringView("INF"));
    return;
  }
  // digits[1..18] hold the significant digits, digits[0] a spare for a carry out of the first one.
  char digits[kSignificantDigits + 2] = {'0'};
  int integerDigits = 1;  // digits before the point, counted from digits[1]
  if (value != 0) {
    char scientific[48];
    const auto end = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                   std::chars_format::scientific, kSignificantDigits - 1).ptr;
    *end = 0;
    // Copies the digits around the point at scientific[1]. The exponent then places the point: 250
    // is 2.5e+02, giving 3 integer digits; 0.025 is 2.5e-02, giving -1.
    digits[1] = scientific[0];
    std::memcpy(digits + 2, scientific + 2, kSignificantDigits - 1);
    integerDigits = std::atoi(std::strchr(scientific, 'e') + 1) + 1;
  } else {
    std::memset(digits + 1, '0', kSignificantDigits);
  }
  if (integerDigits > kSignificantDigits) {
    // Too large for fixed point: the platform writes such values in scientific notation.
    char general[48];
    const auto end = std::to_chars(general, general + sizeof general, value, std::chars_format::scientific,
                                   kSignificantDigits - 1).ptr;
    for (char* c = general; c < end; ++c)
      if (*c == 'e') *c = 'E';
    AppendAscii(out, general, static_cast<std::size_t>(end - general));
    return;
  }
  int first = 1;  // index of the first significant digit
  const int keep = integerDigits + decimals;  // significant digits that survive the rounding
  if (keep < kSignificantDigits) {
    // The first digit lies beyond the place that decides the rounding, as in 0.0004 with two
    // decimals (keep = -1), so the result is zero. With keep = 0 that digit decides: 0.006 becomes
    // 0.01.
    if (keep < 0) {
      std::memset(digits + 1, '0', kSignificantDigits);
    } else {
      // Halves round away from zero: 0.125 with two decimals gives 0.13.
      const bool up = digits[1 + keep] >= '5';
      std::memset(digits + 1 + keep, '0', static_cast<std::size_t>(kSignificantDigits - keep));
      if (up) {
        int k = keep;  // last kept digit is digits[k]
        while (k >= 1 && digits[k] == '9') digits[k--] = '0';
        if (k >= 1) {
          ++digits[k];
        } else {
          // Every kept digit was a 9, so the carry takes the spare place: 9.996 with two decimals
          // becomes 10.00, one integer digit longer.
          digits[0] = '1';
          first = 0;
          ++integerDigits;
        }
      }
    }
  }
  const int last = kSignificantDigits;
  // Digit at decimal position p (p = 0 the units digit, p < 0 the decimals) or '0' outside the digits.
  const auto digitAt = [&](int position) {
    const int index = first + (integerDigits - 1 - position);
    return index >= first && index <= last ? digits[index] : '0';
  };
  char text[kSignificantDigits + kFieldLimit + 8];
  int n = 0;
  // Starts at the units place or higher, so a value below 1 still gets its leading 0.
  for (int position = std::max(integerDigits - 1, 0); position >= -decimals; --position) {
    if (position == -1) text[n++] = '.';
    text[n++] = digitAt(position);
  }
  // The sign is decided on the rounded digits, so -0.004 with two decimals is written "0.00", not
  // "-0.00".
  bool zero = true;
  for (int k = 0; k < n; ++k)
    if (text[k] != '0' && text[k] != '.') zero = false;
  if (value < 0 && !zero) out.append(u'-');
  AppendAscii(out, text, static_cast<std::size_t>(n));
}
