#pragma once
// The colours and fonts the column grid draws in: the cells', the header's and the fixed columns', those of
// the current row, column and header, and the selection's. With the default look the platform's palette stands
// in for most of them. Each change asks the grid to draw again.

#include <QColor>
#include <QFont>
#include <QPalette>

#include <functional>

#include "controls/GridColumn.h"

// A colour of the system palette or a stored 0x00BBGGRR value as Qt draws it.
QColor ColorToQColor(TColor color, const QPalette& palette);

class TKGridLook {
public:
  // `repaint(true)` draws the header and the cells again, `repaint(false)` the cells alone.
  explicit TKGridLook(std::function<void(bool header)> repaint);

  bool DefaultLook() const { return defaultLook_; }
  void SetDefaultLook(bool on) { Set(defaultLook_, on); }

  TColor ActiveHeaderColor() const { return activeHeaderColor_; }
  void SetActiveHeaderColor(TColor c) { Set(activeHeaderColor_, c); }
  TColor ActiveFixedColor() const { return activeFixedColor_; }
  void SetActiveFixedColor(TColor c) { Set(activeFixedColor_, c); }
  // Only the current column and row are drawn in these: the header stays as it is.
  TColor ActiveColColor() const { return activeColColor_; }
  void SetActiveColColor(TColor c) { SetCells(activeColColor_, c); }
  TColor ActiveRowColor() const { return activeRowColor_; }
  void SetActiveRowColor(TColor c) { Set(activeRowColor_, c); }
  TColor ActiveRowFontColor() const { return activeRowFontColor_; }
  void SetActiveRowFontColor(TColor c) { SetCells(activeRowFontColor_, c); }
  TColor HeaderColor() const { return headerColor_; }
  void SetHeaderColor(TColor c) { Set(headerColor_, c); }
  TColor FixedColor() const { return fixedColor_; }
  void SetFixedColor(TColor c) { Set(fixedColor_, c); }
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor c) { Set(selectedColor_, c); }
  TColor SelectedFontColor() const { return selectedFontColor_; }
  void SetSelectedFontColor(TColor c) { Set(selectedFontColor_, c); }
  TColor Color() const { return color_; }
  void SetColor(TColor c) { Set(color_, c); }
  TColor FontColor() const { return fontColor_; }
  void SetFontColor(TColor c) { Set(fontColor_, c); }

  // Fonts carry their colour beside them, as the grid draws them.
  const QFont& HeaderFont() const { return headerFont_; }
  TColor HeaderFontColor() const { return headerFontColor_; }
  void SetHeaderFont(const QFont& font, TColor colour) { SetFont(headerFont_, headerFontColor_, font, colour); }
  const QFont& ActiveHeaderFont() const { return activeHeaderFont_; }
  TColor ActiveHeaderFontColor() const { return activeHeaderFontColor_; }
  void SetActiveHeaderFont(const QFont& font, TColor colour) {
    SetFont(activeHeaderFont_, activeHeaderFontColor_, font, colour);
  }
  const QFont& FixedFont() const { return fixedFont_; }
  TColor FixedFontColor() const { return fixedFontColor_; }
  void SetFixedFont(const QFont& font, TColor colour) { SetFont(fixedFont_, fixedFontColor_, font, colour); }
  const QFont& ActiveFixedFont() const { return activeFixedFont_; }
  TColor ActiveFixedFontColor() const { return activeFixedFontColor_; }
  void SetActiveFixedFont(const QFont& font, TColor colour) {
    SetFont(activeFixedFont_, activeFixedFontColor_, font, colour);
  }

private:
  template <typename T>
  void Set(T& field, T value) {
    field = value;
    repaint_(true);
  }
  void SetCells(TColor& field, TColor colour) {
    field = colour;
    repaint_(false);
  }
  void SetFont(QFont& fontField, TColor& colourField, const QFont& font, TColor colour);

  std::function<void(bool)> repaint_;
  bool defaultLook_ = false;
  TColor color_ = clWindow;
  TColor fontColor_ = clWindowText;
  TColor activeHeaderColor_ = clGray;
  TColor activeFixedColor_ = clGray;
  TColor activeColColor_ = clNone;
  TColor activeRowColor_ = clInfoBk;
  TColor activeRowFontColor_ = clNone;
  TColor headerColor_ = clBtnFace;
  TColor fixedColor_ = clBtnFace;
  TColor selectedColor_ = clHighlight;
  TColor selectedFontColor_ = clHighlightText;
  QFont headerFont_, activeHeaderFont_, fixedFont_, activeFixedFont_;
  TColor headerFontColor_ = clWindowText, activeHeaderFontColor_ = clWhite;
  TColor fixedFontColor_ = clWindowText, activeFixedFontColor_ = clWhite;
};
