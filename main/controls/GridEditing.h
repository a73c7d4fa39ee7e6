#pragma once
// Editing the column grid's cells: which cells may be edited, the in-place editor opened through the grid's
// delegate with the owner's say over the text, committing and cancelling it, and the "..." button of a button
// cell, which stands where the editor would. The delegate and the button are the view's children; the pieces
// of the grid it is given outlive it.

#include <QString>

#include "controls/GridEditTarget.h"

class QToolButton;
class TKGridCells;
class TKGridColumnLayout;
class TKGridDelegate;
class TKGridEvents;
class TKGridHost;
class TKSGInplaceEdit;
struct TKGridContext;

class TKGridEditing : public TKGridEditTarget {
public:
  explicit TKGridEditing(const TKGridContext& grid);
  TKGridEditing(const TKGridEditing&) = delete;
  TKGridEditing& operator=(const TKGridEditing&) = delete;

  TKGridDelegate* Delegate() const { return delegate_; }
  bool CanEditShow() const;
  bool CanEditCell(int col, int row) const;
  // The text the editor opens with, and the text it hands back; the owner may change the first and hears of
  // the second, except while an edit is being cancelled.
  QString GetEditText(int col, int row) const override;
  void SetEditText(int col, int row, const QString& value) override;
  bool NoUpdateData() const { return noUpdateData_; }
  TKSGInplaceEdit* InplaceEditor() const;
  bool EditorMode() const { return InplaceEditor() != nullptr; }
  // Ends the open edit: hands the text to the cell, or with Escape puts the stored text back.
  void CommitEdit() override;
  void CancelEdit() override;
  // Enter on the current cell: presses its button, or opens its editor; with Ctrl the cell becomes a list cell
  // first.
  void EnterPressed(bool control);

  QToolButton* CellButton() const { return cellButton_; }
  bool CellButtonShown() const;
  // The button over the current cell when it is a button cell, hidden otherwise.
  void PlaceCellButton();
  void HideCellButton();
  // Before the grid goes: the button is not drawn or pressed again.
  void DeleteCellButton();

private:
  void CellButtonClicked();

  TKGridCells& cells_;
  const TKGridColumnLayout& layout_;
  TKGridHost& host_;
  const TKGridEvents& events_;
  TKGridDelegate* delegate_;  // the view's child
  QToolButton* cellButton_ = nullptr;
  bool noUpdateData_ = false;
};
