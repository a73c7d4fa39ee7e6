#pragma once
// The tool editor: the modal form through which the user changes the machine's tool table in place, copying
// standard tools from the tool library. The main window also fills its own tool grid through UpdateToolTables.

#include <QDialog>
#include <QMessageBox>
#include <QPixmap>
#include <QString>

#include <functional>
#include <vector>

#include "base/GeneralUtils.h"
#include "controls/GridColumn.h"

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class TKStringGrid;
class TSpinSliderEdit;
class TToolData;
class TToolOffsets;
class TFormPosSize;

class TToolEditor : public QDialog {
  Q_OBJECT
public:
  static constexpr TColor kCurrentRowColour = 11794687;
  static constexpr TColor kFixedColour = 13612943;
  static constexpr TColor kHeaderColour = 13882323;
  static constexpr TColor kCurrentToolColour = 12639424;

  explicit TToolEditor(QWidget* parent = nullptr);
  ~TToolEditor() override;

  TToolOffsets* ToolOffsets = nullptr;     // the table edited in place
  TToolOffsets* LibraryOffsets = nullptr;  // the standard tools to copy from

  TUnits Units() const { return units_; }
  void SetUnits(TUnits units);
  void EnableEditing(bool enable);
  // Fills a tool grid with the table's tools, one row per tool; columns are found by name.
  void UpdateToolTables(TKStringGrid* grid, TToolOffsets* tools) const;

  // Dragging a tool onto another: accepted over the first column and a row other than the selected tool's.
  bool CanDropAt(int col, int row) const;
  void DropOnRow(int row);
  void CopyLibraryTool(int libraryIndex);
  void AddTool();
  void DeleteTool();
  // The plans that cut with a tool (its number), one a line; empty when none does or nobody asks.
  std::function<QString(int tool)> PlansUsingTool;
  // Asks whether to delete; the default shows the question box.
  std::function<QMessageBox::StandardButton(const QString& question)> AskDelete;

  TKStringGrid* Grid() const { return grid_; }
  TSpinSliderEdit* DiameterEdit() const { return diameter_; }
  TSpinSliderEdit* LengthEdit() const { return length_; }
  TSpinSliderEdit* FluteEdit() const { return flute_; }
  QComboBox* ToolTypeGroup() const { return toolType_; }
  QComboBox* ChooseLibTool() const { return chooseLibTool_; }
  QLabel* ToolNumText() const { return toolNumText_; }
  QLabel* ToolDescriptionText() const { return toolDescriptionText_; }
  // The cutter pictures beside the type choice; the one matching the selected tool is shown.
  QLabel* BallImage() const { return ballImage_; }
  QLabel* SlotImage() const { return slotImage_; }
  // A side view of a cutter: shank, fluted body and a ball or flat end.
  static QPixmap CutterPicture(bool ball);
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  // Cancel, the Escape key or the close box: the table is put back as it was shown, and nothing is kept.
  void reject() override;
  TFormPosSize* Positions() const { return positions_; }
  QMenu* PopupMenu() const { return popupMenu_; }
  // The selected tool's number (grid row + 1), 0 without one.
  int SelectedTool() const;

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Refresh();
  // Fills the editor's own grid from the table, once: a fill its own row moves set off does nothing.
  void FillTable();
  void ShowSelectedTool();
  void EditChanged(TSpinSliderEdit* edit);
  void TypeChosen(int index);
  void FitDescriptionColumn();

  TUnits units_ = TUnits::Metric;
  TKStringGrid* grid_;
  QLabel* toolNumText_;
  QLabel* toolDescriptionText_;
  QComboBox* toolType_;
  QLabel* ballImage_;
  QLabel* slotImage_;
  TSpinSliderEdit* diameter_;
  TSpinSliderEdit* length_;
  TSpinSliderEdit* flute_;
  QComboBox* chooseLibTool_;
  QPushButton* ok_;
  QPushButton* cancel_;
  // The table as it was when the editor was shown, which Cancel puts back.
  std::vector<TToolData> shownTools_;
  int shownCurrent_ = 0;
  bool shown_ = false;  // a copy was taken (an empty table is a copy too)
  TFormPosSize* positions_ = nullptr;
  QMenu* popupMenu_ = nullptr;
  bool showing_ = false;     // the side panel is being filled: its change events write nothing back
  bool refreshing_ = false;  // the grid is being filled: its current-row changes refill nothing
};
