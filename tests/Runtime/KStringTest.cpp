/*
 * Pins down how CString cuts, searches, trims, changes case and converts between encodings.
 * Lengths and positions count UTF-16 code units, and a search without a hit gives -1.
 */
#include <gtest/gtest.h>

#include "Runtime/KString.h"

namespace {

TEST(KString, SubstringsClampLikeTheClassLibrary) {
  const CString text(u"Toolpath");
  EXPECT_EQ(text.Mid(4), CString(u"path"));
  EXPECT_EQ(text.Mid(4, 100), CString(u"path"));
  // The negative start becomes 0 and the count stays 2.
  EXPECT_EQ(text.Mid(-3, 2), CString(u"To"));
  EXPECT_EQ(text.Mid(50), CString());
  EXPECT_EQ(text.Left(-1), CString());
  EXPECT_EQ(text.Left(4), CString(u"Tool"));
  EXPECT_EQ(text.Right(4), CString(u"path"));
  EXPECT_EQ(text.Right(99), text);
}

TEST(KString, FindAndReplace) {
  CString text(u"a.b.c");
  EXPECT_EQ(text.Find(u'.'), 1);
  EXPECT_EQ(text.Find(u'.', 2), 3);
  EXPECT_EQ(text.Find(u'.', 9), -1);
  EXPECT_EQ(text.Find(u"b.c"), 2);
  EXPECT_EQ(text.ReverseFind(u'.'), 3);
  // The earliest place in the text wins, not the order of the set: b stands at 2, c at 4.
  EXPECT_EQ(text.FindOneOf(u"cb"), 2);
  EXPECT_EQ(text.Replace(u".", u"::"), 2);
  EXPECT_EQ(text, CString(u"a::b::c"));
  // An empty pattern matches nowhere.
  EXPECT_EQ(text.Replace(u"", u"x"), 0);
}

TEST(KString, CaseRulesAndTrimming) {
  CString text(u"  Gr\u00fc\u00dfe x\t");
  text.Trim();
  EXPECT_EQ(text, CString(u"Gr\u00fc\u00dfe x"));
  // The sharp s has no single upper-case letter here and stays as it is.
  EXPECT_EQ(CString(text).MakeUpper(), CString(u"GR\u00dc\u00dfE X"));
  EXPECT_EQ(CString(u"ABC").CompareNoCase(u"abc"), 0);
  EXPECT_LT(CString(u"ab").CompareNoCase(u"ABC"), 0);
}

TEST(KString, EncodingsRoundTrip) {
  const std::string utf8 = "Z\xc3\xa9ro \xe2\x82\xac \xf0\x9f\x94\xa7";
  const CString text = CString::FromUtf8(utf8);
  EXPECT_EQ(text.GetLength(), 9);  // the spanner outside the BMP takes two code units
  EXPECT_EQ(text.ToUtf8(), utf8);
  // Each broken byte gives one replacement character.
  EXPECT_EQ(CString::FromUtf8("\xff\xc3").str(), std::u16string(u"\ufffd\ufffd"));
  const CString euro = CString::FromWindows1252("\x80 \xe9");
  EXPECT_EQ(euro, CString(u"\u20ac \u00e9"));
  EXPECT_EQ(euro.ToWindows1252(), "\x80 \xe9");
  EXPECT_EQ(CString(u"\u4e2d").ToWindows1252(), "?");
}

}  // namespace
