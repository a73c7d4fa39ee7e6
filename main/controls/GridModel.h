#pragma once
// The column grid's visible columns and data rows as Qt's view sees them: the shown and the edited text of each
// cell, the captions, which cells may be edited, and the notices of rows coming and going. It reads the cells,
// the visible columns and the editing rules it is given, which must outlive it.

#include <QAbstractTableModel>

#include "controls/GridRowNotices.h"

class TKGridCells;
class TKGridColumnLayout;
class TKGridEditing;

class TKGridModel : public QAbstractTableModel, public TKGridRowNotices {
public:
  TKGridModel(QObject* parent, const TKGridColumnLayout& layout, const TKGridCells& cells,
              const TKGridEditing& editing);

  int rowCount(const QModelIndex& parent) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  void BeginReset() override { beginResetModel(); }
  void EndReset() override { endResetModel(); }
  void BeginInsert(int first, int last) override { beginInsertRows({}, first, last); }
  void EndInsert() override { endInsertRows(); }
  void BeginRemove(int first, int last) override { beginRemoveRows({}, first, last); }
  void EndRemove() override { endRemoveRows(); }

private:
  const TKGridColumnLayout& layout_;
  const TKGridCells& cells_;
  const TKGridEditing& editing_;
};
