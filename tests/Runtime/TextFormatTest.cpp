/*
 * Checks Format, a printf for UTF-16 format strings that knows the type of each argument. The
 * results are converted to UTF-8 so that they can be compared with plain literals. Beyond the
 * standard conversions, it must accept Microsoft spellings, get through missing arguments and
 * unknown specifications, and give the same decimal point under any host locale.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "Runtime/TextFormat.h"

namespace {

struct FormatCase {
  const char16_t* format;
  CString (*make)(const char16_t*);
  const char* expected;
};

TEST(TextFormat, ConversionsFollowPrintfRules) {
  EXPECT_EQ(Format(u"%d", 42).ToUtf8(), "42");
  EXPECT_EQ(Format(u"%5d|%-5d|%05d", 7, 7, -7).ToUtf8(), "    7|7    |-0007");
  // A negative int is reinterpreted in 32 bits, which gives 2^32 - 1.
  EXPECT_EQ(Format(u"%u", -1).ToUtf8(), "4294967295");
  EXPECT_EQ(Format(u"0x%08X", 0xC0000005u).ToUtf8(), "0xC0000005");
  EXPECT_EQ(Format(u"%08x", 255).ToUtf8(), "000000ff");
  // I64 is the Microsoft spelling of the ll length prefix.
  EXPECT_EQ(Format(u"%I64d", 1LL << 40).ToUtf8(), "1099511627776");
  EXPECT_EQ(Format(u"%lld", -(1LL << 40)).ToUtf8(), "-1099511627776");
  EXPECT_EQ(Format(u"%f", 1.5).ToUtf8(), "1.500000");
  EXPECT_EQ(Format(u"%.3f", 2.0 / 3.0).ToUtf8(), "0.667");
  EXPECT_EQ(Format(u"%g", 0.0001).ToUtf8(), "0.0001");
  EXPECT_EQ(Format(u"%.17g", 0.1).ToUtf8(), "0.10000000000000001");
  EXPECT_EQ(Format(u"%e", 12345.0).ToUtf8(), "1.234500e+04");
  EXPECT_EQ(Format(u"%%%d%%", 5).ToUtf8(), "%5%");
  EXPECT_EQ(Format(u"%c", char16_t(u'Z')).ToUtf8(), "Z");
}

TEST(TextFormat, TextArguments) {
  EXPECT_EQ(Format(u"<%s>", CString(u"ab")).ToUtf8(), "<ab>");
  EXPECT_EQ(Format(u"<%s>", u"\u00e9t\u00e9").ToUtf8(), "<\xc3\xa9t\xc3\xa9>");
  EXPECT_EQ(Format(u"<%s>", "narrow").ToUtf8(), "<narrow>");
  EXPECT_EQ(Format(u"<%5s><%-4s><%.2s>", u"ab", u"cd", u"efgh").ToUtf8(), "<   ab><cd  ><ef>");
  // The size letters do not decide how text is read; the argument's own type does.
  EXPECT_EQ(Format(u"<%ls><%hs><%S>", u"a", "b", u"c").ToUtf8(), "<a><b><c>");
}

TEST(TextFormat, MissingArgumentsAndOddSpecsNeverFail) {
  // A missing number prints as 0 and missing text as nothing.
  EXPECT_EQ(Format(u"%d and %s.").ToUtf8(), "0 and .");
  EXPECT_EQ(Format(u"trailing %").ToUtf8(), "trailing %");
  EXPECT_EQ(Format(u"%q", 1).ToUtf8(), "%q");
  // %n prints and stores nothing but uses up the 3, so %d is left without an argument and gives 0.
  EXPECT_EQ(Format(u"%n%d", 3).ToUtf8(), "0");
  // The star takes its width, 4, from the arguments ahead of the value.
  EXPECT_EQ(Format(u"%*d", 4, 9).ToUtf8(), "   9");
}

TEST(TextFormat, DecimalPointIgnoresTheHostLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // Copied, because a later setlocale call may overwrite the string returned.
  const std::string saved = previous ? previous : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  EXPECT_EQ(Format(u"%.2f", 3.25).ToUtf8(), "3.25");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

}  // namespace
