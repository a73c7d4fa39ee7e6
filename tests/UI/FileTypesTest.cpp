// The file-type table and the file dialog's model: which filters a dialog lists, which it preselects, its
// default extension, and the flags its constructors give.

#include <gtest/gtest.h>

#include "Runtime/Messages.h"
#include "UI/FileTypes.h"

namespace {

std::vector<CString> Descriptions(const std::vector<CZELFileDialog::Entry>& entries) {
  std::vector<CString> texts;
  for (const auto& entry : entries) texts.push_back(entry.description);
  return texts;
}

TEST(FileTypes, TheTableHasItsTwentyGroups) {
  ASSERT_EQ(FileTypeGroups().size(), 20u);
  EXPECT_EQ(FindFileTypeGroup(6), nullptr);
  EXPECT_EQ(FindFileTypeGroup(1)->count, 11);
  const CFileTypeGroup* custom = FindFileTypeGroup(0x30000000);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->filters[0].stringId, 0);
  const CFilterFields vda = FilterFieldsOf(*FindFileTypeGroup(1), FindFileTypeGroup(1)->filters[3]);
  EXPECT_EQ(vda.name, u"VDA Geometry");
  EXPECT_EQ(vda.description, u"VDA Files (*.vda)");
  EXPECT_EQ(vda.patterns, u"*.vda");
}

TEST(FileTypes, FiltersFollowTheAddedTypes) {
  struct Case {
    std::vector<std::int32_t> types;
    bool open;
    std::int32_t selected;
    std::size_t filters;
    int index;
    const char16_t* extension;
  };
  const Case cases[] = {
      {{1}, true, 3, 12, 4, u"igs"},           // eleven geometry filters and all files, VDA preselected
      {{1}, false, 3, 11, 4, u"igs"},          // a save dialog lists no all-files entry
      {{5, 4}, false, 0, 4, 0, u"png"},        // PNG, BMP, RTF, TXT
      {{0, 0}, false, 1, 2, 2, u"kra"},        // a type added twice: the last matching position
      {{6}, true, 0, 1, 0, u""},               // a type not in the table adds nothing
      {{}, true, 0, 1, 0, u""},
  };
  for (const Case& c : cases) {
    CZELFileDialog dialog(c.open, u"");
    for (std::int32_t type : c.types) dialog.AddFileType(type);
    dialog.SetSelectedFormat(c.selected);
    int index = 0;
    const auto entries = dialog.BuildFilter(index);
    EXPECT_EQ(entries.size(), c.filters);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(dialog.GetDefaultExtension(), c.extension);
    if (c.open) {
      EXPECT_EQ(entries.back().description, LoadResourceString(CZELFileDialog::kAllFilesText));
    }
  }
  CZELFileDialog pictures(false, u"");
  pictures.AddFileType(5);
  pictures.AddFileType(4);
  int index = 0;
  EXPECT_EQ(Descriptions(pictures.BuildFilter(index)),
            (std::vector<CString>{u"Portable Network Graphics (*.png)", u"Windows Bitmap (*.bmp)",
                                  u"Rich Text Format documents (*.rtf)", u"Text documents (*.txt)"}));
}

TEST(FileTypes, ConstructorsSetFlagsTypeAndFormat) {
  EXPECT_EQ(CZELFileDialog(true, u"").Flags(), 0x881006u);
  EXPECT_EQ(CZELFileDialog(false, u"").Flags(), 0x880806u);
  const CZELFileDialog vrml(8, false, u"a.wrl");
  EXPECT_EQ(vrml.FileTypes(), std::vector<std::int32_t>{8});
  EXPECT_EQ(vrml.SelectedFormat(), 18);
  EXPECT_EQ(CZELFileDialog(6, true, u"").SelectedFormat(), 0);
  // Without a screen nobody chooses: the dialog is not confirmed and the path stays.
  CZELFileDialog open(1, true, u"/tmp/part.stl");
  EXPECT_FALSE(open.DoModal(true));
  EXPECT_FALSE(open.WasShown());
  EXPECT_EQ(open.GetPathName(), u"/tmp/part.stl");
}

}  // namespace
