#pragma once
// The column grid's in-place editor: one line for plain cells, several for list cells (where Enter starts a new
// line and Ctrl+Enter ends editing), digits only in integer cells. The pieces of the grid it reads and the
// editing it ends outlive it.

#include <QPlainTextEdit>
#include <QString>

class QWidget;
class TKGridCells;
class TKGridColumnLayout;
class TKGridEditTarget;
class TKGridEvents;
class TKGridHost;
struct TKGridContext;

class TKSGInplaceEdit : public QPlainTextEdit {
  Q_OBJECT
public:
  static constexpr int kListEditorHeight = 100;

  TKSGInplaceEdit(const TKGridContext& grid, TKGridEditTarget& editing, QWidget* parent);

  bool ListCell() const { return list_; }
  bool IntegerCell() const { return integer_; }
  // The edited text with CR LF line breaks, as the cells keep it.
  QString Text() const;
  void SetText(const QString& text);

  // Fires the grid's selection-change report when the selected length changed since the last look.
  virtual void CheckSelChange();
  // Takes the list and integer style of the cell (−1 for the current column or row).
  virtual void UpdateEditStyle(int col, int row);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  bool IntegerCharacterAllowed(const QKeyEvent* event) const;

  QWidget& view_;  // takes the row moves a plain cell hands on
  const TKGridCells& cells_;
  const TKGridColumnLayout& layout_;
  const TKGridHost& host_;
  const TKGridEvents& events_;
  TKGridEditTarget& editing_;
  int mSelLength_ = 0;
  bool list_ = false;
  bool integer_ = false;
};
