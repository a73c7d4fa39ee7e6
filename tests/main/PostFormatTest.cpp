/*
 * Checks TPostFormat, which writes one number through a Delphi-like format string. A table pairs
 * each format and argument with the text expected or with a failure, and one parameterised test
 * runs every row through Integer() or Float(). Two short tests add values that are not finite and
 * the search for the letter D.
 */
#include "nc/PostFormat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FormatCase {
  const char* format;
  // Selects Integer() over Float(); the value is held as long double for both and cast to long
  // long for Integer().
  bool integer;
  long double value;
  const char* expected;  // nullptr: the format fails
};

class PostFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(PostFormats, WriteOrFail) {
  const FormatCase& c = GetParam();
  // Built outside the try below, so a malformed format has to fail when it writes, not when it is
  // constructed.
  const TPostFormat format(QString::fromUtf8(c.format));
  const auto write = [&] {
    return c.integer ? format.Integer(static_cast<long long>(c.value)) : format.Float(c.value);
  };
  if (!c.expected) {
    try {
      write();
      ADD_FAILURE() << c.format << " did not fail";
    } catch (const TPostFormatError& error) {
      EXPECT_EQ(error.Message(), QStringLiteral("Format '%1' invalid or incompatible with argument").arg(c.format));
    }
    return;
  }
  EXPECT_EQ(write().toStdString(), c.expected) << c.format;
}

// "%0:" goes back to the first argument, so "%0:0.2d%0:0.2d" writes 3 as "0303", while "%d%d" asks
// for a second argument that is not there and fails. For integers the precision is a least count
// of digits, the sign not included: -5 through "%.3d" is "-005". The halves 0.0625 and 0.1875 are
// exact in binary, so those rows test the rounding rule itself; printf would turn 0.0625 into
// 0.062.
INSTANTIATE_TEST_SUITE_P(
    Table, PostFormats,
    ::testing::Values(
        // The definitions' defaults.
        FormatCase{"%0:0.2d%0:0.2d", true, 3, "0303"}, FormatCase{"%0:0.2d%0:0.2d", true, 123, "123123"},
        FormatCase{"%6D", true, 10, "    10"}, FormatCase{"%1.3f", false, 1, "1.000"},
        FormatCase{"%1.0f", false, 22000, "22000"}, FormatCase{"T%d", true, 7, "T7"},
        // Width, justification, precision and the default of two decimals.
        FormatCase{"%-6d|", true, 42, "42    |"}, FormatCase{"%.3d", true, -5, "-005"},
        FormatCase{"%8.2f", false, -1.5L, "   -1.50"}, FormatCase{"%f", false, 2, "2.00"},
        FormatCase{"%.f", false, 2.5L, "3"}, FormatCase{"%F", false, 0.25L, "0.25"},
        FormatCase{"100%%", true, 1, "100%"}, FormatCase{"ABC", false, 1, "ABC"},
        // Halves go away from zero on the decimal digits; zero has no sign.
        FormatCase{"%1.3f", false, 0.0625L, "0.063"}, FormatCase{"%1.3f", false, -0.0625L, "-0.063"},
        FormatCase{"%1.3f", false, 0.1875L, "0.188"}, FormatCase{"%1.3f", false, -0.0004L, "0.000"},
        FormatCase{"%1.3f", false, 9.9996L, "10.000"}, FormatCase{"%1.2f", false, 999.995L, "1000.00"},
        FormatCase{"%1.0f", false, 0.5L, "1"}, FormatCase{"%1.3f", false, 1234567.0005L, "1234567.001"},
        FormatCase{"%1.4f", false, static_cast<long double>(12.345678f), "12.3457"},
        FormatCase{"%.20f", false, 0.1L, "0.100000000000000000"},
        FormatCase{"%1.3f", false, 1e20L, "1.00000000000000000E+20"},
        // Types and arguments that do not match, and what cannot be parsed.
        FormatCase{"%d", false, 1, nullptr}, FormatCase{"%f", true, 1, nullptr},
        FormatCase{"%1:d", true, 1, nullptr}, FormatCase{"%d%d", true, 1, nullptr},
        FormatCase{"%0:d%d", true, 1, nullptr}, FormatCase{"%s", true, 1, nullptr},
        FormatCase{"%x", true, 1, nullptr}, FormatCase{"%", true, 1, nullptr},
        FormatCase{"%1.", false, 1, nullptr}, FormatCase{"%*d", true, 1, nullptr},
        FormatCase{"%99999999999d", true, 1, nullptr}, FormatCase{"%.2000f", false, 1, nullptr},
        FormatCase{"%d%f", true, 1, nullptr}));

TEST(PostFormat, NotFiniteValuesAreWrittenAsWords) {
  const TPostFormat format(QStringLiteral("%1.3f"));
  // The width and the three decimals of the format have no effect on these words.
  EXPECT_EQ(format.Float(NAN), "NAN");
  EXPECT_EQ(format.Float(-INFINITY), "-INF");
}

TEST(PostFormat, TheLetterDIsFoundAnywhereInAnyCase) {
  EXPECT_TRUE(TPostFormat(QStringLiteral("%6D")).HasLetterD());
  // The d here is plain text before a float conversion, and still counts.
  EXPECT_TRUE(TPostFormat(QStringLiteral("d%1.3f")).HasLetterD());
  EXPECT_FALSE(TPostFormat(QStringLiteral("%1.3f")).HasLetterD());
}

}  // namespace
