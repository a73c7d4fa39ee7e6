#pragma once
// The number formats of post-processor definitions: text with printf-like conversions
// "%" [index ":"] ["-"] [width] ["." precision] type, the type "d" (an integer; the precision is the least
// number of digits) or "f" (fixed point with that many decimals, 2 when none is given), in either case, and
// "%%" for a percent sign. A format takes one argument, so an index other than 0 cannot be satisfied; a format
// that cannot be parsed, or whose type does not suit the argument, fails with TPostFormatError.

#include <QString>

#include <stdexcept>
#include <vector>

#include "nc/PostTypes.h"

class TPostFormatError : public std::runtime_error {
public:
  explicit TPostFormatError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

private:
  QString message_;
};

class TPostFormat {
public:
  TPostFormat() = default;
  explicit TPostFormat(const QString& text);

  const QString& Text() const { return text_; }
  // The format asks for an integer where the definition's rule tests for a "D" anywhere in its text.
  bool HasLetterD() const { return hasLetterD_; }

  QString Integer(long long value) const;
  QString Float(TAxisValue value) const;
  void AppendInteger(QString& out, long long value) const;
  void AppendFloat(QString& out, TAxisValue value) const;
  // As Float, but a value other than 0 that the format's decimals would round to 0 gets the decimals it needs
  // to show it: a feed of 0.04 through "%1.1f" is 0.04, never the 0.0 a control refuses.
  QString FloatShowingNonZero(TAxisValue value) const;

  // The format parses and writes an integer (or a float) without a formatting error.
  bool Suits(bool integer) const { return parsed_ && (integer ? suitsInteger_ : suitsFloat_); }
  // The largest width or precision any conversion asks for.
  int WidestField() const;

  // The error of this format for a value it cannot write (main's message table).
  QString ErrorText() const;

private:
  struct Piece {
    QString literal;         // text before the conversion (or the whole piece when `converts` is false)
    bool converts = false;
    bool leftJustify = false;
    int width = 0;
    int precision = -1;      // -1: none given
    bool integerType = false;
  };

  void AppendFloat(QString& out, TAxisValue value, bool showNonZero) const;

  QString text_;
  std::vector<Piece> pieces_;
  bool parsed_ = true;       // every conversion is well formed and names argument 0
  bool suitsInteger_ = true;
  bool suitsFloat_ = true;
  bool hasLetterD_ = false;
};

// Fixed-point text of `value` with `decimals` decimals: the value is taken to 18 significant digits and
// rounded half away from zero; a result of zero carries no sign.
void AppendFixed(QString& out, TAxisValue value, int decimals);
