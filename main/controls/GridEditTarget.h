#pragma once
// What the in-place editor and the grid's delegate hand their edits to: the text an editor opens with and the
// text it hands back, and the end of the edit. The grid's editing implements it and makes the delegate and the
// editors, which so need not know it.

#include <QString>

class TKGridEditTarget {
public:
  virtual QString GetEditText(int col, int row) const = 0;
  virtual void SetEditText(int col, int row, const QString& value) = 0;
  // Hands the open editor's text to the cell, or with Escape puts the stored text back.
  virtual void CommitEdit() = 0;
  virtual void CancelEdit() = 0;

protected:
  ~TKGridEditTarget() = default;
};
