/*
 * Checks how file type descriptors are split into description, filter label and extension list,
 * how a group finds a default extension by position or by kind, and which modules yield version
 * information. Lookups that find nothing answer with an empty string instead of failing, so the
 * tests probe positions on both sides of the valid range.
 */
#include <gtest/gtest.h>

#include "Runtime/FileTypes.h"
#include "Runtime/FileVersionInfo.h"
#include "Runtime/Paths.h"

namespace {

// Line breaks separate the three parts and semicolons the patterns in the last one, so neither can
// occur inside a part.
const CString kIges = u"IGES Geometry\nIGES Files (*.igs;*.ige;*.iges)\n*.igs;*.ige;*.iges";

TEST(FileTypes, DescriptorTextSplitsIntoThreeParts) {
  CFileTypeText text(kIges);
  EXPECT_EQ(text.Description(), u"IGES Geometry");
  EXPECT_EQ(text.FilterLabel(), u"IGES Files (*.igs;*.ige;*.iges)");
  EXPECT_EQ(text.ExtensionList(), u"*.igs;*.ige;*.iges");
  EXPECT_EQ(text.CountExtensions(), 3);
  // The star is dropped and the dot kept. The last entry is one past the end and gives an empty
  // string.
  const char16_t* expected[] = {u".igs", u".ige", u".iges", u""};
  for (int n = 0; n < 4; ++n) EXPECT_EQ(text.GetExtension(n), expected[n]) << n;
  EXPECT_EQ(text.GetExtension(-1), u"");
}

TEST(FileTypes, IncompleteDescriptors) {
  CFileTypeText descriptionOnly(CString(u"Just a name"));
  EXPECT_EQ(descriptionOnly.Description(), u"Just a name");
  EXPECT_EQ(descriptionOnly.CountExtensions(), 0);
  EXPECT_EQ(descriptionOnly.GetExtension(0), u"");
  CFileTypeText noList(CString(u"Name\nLabel\n"));
  EXPECT_EQ(noList.FilterLabel(), u"Label");
  EXPECT_EQ(noList.CountExtensions(), 0);
  // A pattern without star and dot is returned as it stands.
  CFileTypeText single(CString(u"STL\nSTL (*.stl)\nstl"));
  EXPECT_EQ(single.CountExtensions(), 1);
  EXPECT_EQ(single.GetExtension(0), u"stl");
}

TEST(FileTypes, GroupDefaultExtensions) {
  // The last number of an entry is the kind that GetDefaultExtensionOfKind looks for. Kind 7 finds
  // the second entry, while position 7 would be out of range. Unlike GetExtension, the group's
  // answers have no dot: "*.igs" gives "igs".
  const CFileTypeEntry entries[] = {
      {0x1000000, kIges, 4},
      {0x1000001, u"STL Mesh\nSTL Files (*.stl)\n*.stl", 7},
      {0x1000002, u"Anything\nAll Files\n", 9},
  };
  const CFileTypeGroup group{1, entries, 3};
  EXPECT_EQ(group.GetDefaultExtension(0), u"igs");
  EXPECT_EQ(group.GetDefaultExtension(1), u"stl");
  EXPECT_EQ(group.GetDefaultExtension(2), u"");
  EXPECT_EQ(group.GetDefaultExtension(3), u"");
  EXPECT_EQ(group.GetDefaultExtension(-1), u"");
  EXPECT_EQ(group.GetDefaultExtensionOfKind(7), u"stl");
  EXPECT_EQ(group.GetDefaultExtensionOfKind(4), u"igs");
  EXPECT_EQ(group.GetDefaultExtensionOfKind(5), u"");
}

TEST(FileVersionInfo, OnlyModulesBuiltHereHaveAVersion) {
  CFileVersionInfo info;
  ASSERT_TRUE(info.Load(nullptr));
  EXPECT_FALSE(info.GetProductVersion().IsEmpty());
  const CString self = GetExecutablePath();
  EXPECT_TRUE(info.Load(&self));
  const CString shell = u"/bin/sh";
  // The object still holds a version from the load before. A failed load has to clear it, or
  // callers would read another module's version.
  EXPECT_FALSE(info.Load(&shell));
  EXPECT_TRUE(info.GetProductVersion().IsEmpty());
  info.Free();
  EXPECT_FALSE(info.IsValid());
}

}  // namespace
