// The control library's window-free rules: tooltips of cut-off list cells, auto-sized columns, the colour
// button's state.

#include <gtest/gtest.h>

#include "UI/ControlLibrary.h"

namespace {

TEST(ControlLibrary, ListTipsAndColumns) {
  EXPECT_EQ(ZELList::ToolId(3, 2), 3075);
  EXPECT_EQ(ZELList::ToolId(0, 0x401), 2);  // only the low 10 bits of the column
  struct Case {
    int left, right, client, text;
    bool tip;
  };
  for (const Case& c : {Case{0, 100, 500, 90, false},   // 10 pixels to spare
                        Case{0, 100, 500, 95, true},    // only 5
                        Case{400, 600, 500, 90, false}, // the last column, cut at the client's edge
                        Case{400, 600, 500, 96, true}})
    EXPECT_EQ(ZELList::NeedsTip(c.left, c.right, c.client, c.text), c.tip) << c.text;
  EXPECT_EQ(ZELList::AutoSizedWidth(12, 30, 40), 40);
  EXPECT_EQ(ZELList::AutoSizedWidth(52, 30, 40), 52);
}

TEST(ControlLibrary, ColourButton) {
  CZELColorButton button;
  EXPECT_EQ(button.Color(), CZELColorButton::kInitialColor);
  EXPECT_EQ(button.DrawnColor(), 0u);
  EXPECT_TRUE(button.IsOwnerDrawn());
  button.SetColor(CZELColorButton::kInitialColor);
  EXPECT_EQ(button.Repaints(), 0);
  button.SetColor(0x00FF00);
  EXPECT_EQ(button.Repaints(), 1);
  EXPECT_EQ(CZELColorButton::SwatchInset(false), 4);
  EXPECT_EQ(CZELColorButton::SwatchInset(true), 5);
}

}  // namespace
