#pragma once
// The Qt view of a kernel plan sheet: a dialog with one tab per page, a widget per parameter control, and the
// advanced page's list. Every text and state comes from the kernel through the sheet's function table; the view
// only copies it to its widgets and hands the user's entries back.

#include <QDialog>
#include <QColor>
#include <QTableView>
#include <QToolButton>
#include <map>
#include <memory>
#include <vector>

#include "UI/SheetViewAbi.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QTabWidget;
class QPushButton;
class QWidget;
class QStandardItemModel;

QString FromKernel(const uint16_t* text);

// The report list of the kernel's pages: columns sized to their contents, a tooltip on any cell whose text is
// cut off.
class CZELListCtrl : public QTableView {
public:
  explicit CZELListCtrl(QWidget* parent = nullptr);
  void AutoSizeColumns(int minimumWidth);
  // The cell's text is wider than the part of the cell in view (with a margin of 6 pixels).
  bool NeedsTip(const QModelIndex& index) const;

protected:
  bool viewportEvent(QEvent* event) override;
};

// The colour button of a page: a swatch of the colour the page shows, inset as the control library draws it.
class CColourSwatch : public QToolButton {
public:
  explicit CColourSwatch(QWidget* parent = nullptr);
  void SetColour(std::uint32_t colour);
  QColor Colour() const { return colour_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QColor colour_ = Qt::black;
};

// One parameter control's widget: shows the kernel's state of the control, reports edits and commits.
class CParameterWidget {
public:
  CParameterWidget(const KernelUiSheet& sheet, int page, int index) : sheet_(sheet), page_(page), index_(index) {}
  virtual ~CParameterWidget() = default;
  virtual QWidget* Widget() = 0;
  virtual void Show(const KernelUiControl& control) = 0;

protected:
  void Edited(const QString& text, int check, int selection);
  void Committed();
  const KernelUiSheet& sheet_;
  int page_;
  int index_;
  bool showing_ = false;
};

class CSheetDialog : public QDialog {
public:
  explicit CSheetDialog(const KernelUiSheet& sheet, QWidget* parent = nullptr);
  // Shows every control of the page as the kernel holds it now.
  void RefreshPage(int page);

protected:
  void accept() override;

private:
  void Activate(int page);
  // The page's picture and its value without a parameter, as the kernel draws and words them now.
  void RefreshPicture(int page);
  void RefreshReadout(int page);

  const KernelUiSheet& sheet_;
  QTabWidget* tabs_ = nullptr;
  QPushButton* ok_ = nullptr;
  std::vector<std::vector<CParameterWidget*>> widgets_;
  std::vector<QStandardItemModel*> lists_;
  std::vector<std::unique_ptr<CParameterWidget>> owned_;
  std::map<int, CColourSwatch*> swatches_;
  std::map<int, QComboBox*> recentTools_;
  std::map<int, QFormLayout*> forms_;
  std::map<int, QLabel*> pictures_;
  std::map<int, QLabel*> readouts_;
};

// The size of a page's picture on the sheet, in pixels.
constexpr int kPagePictureWidth = 160;
constexpr int kPagePictureHeight = 200;
