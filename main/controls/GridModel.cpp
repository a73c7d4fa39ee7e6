/*
 * Answers Qt's view queries straight from the cells and the visible columns, keeping no copy of
 * either, so an answer reflects their state at the time of the call. Index checks come first and
 * give an empty result; the editing rules are asked only for the editable flag.
 */
#include "controls/GridModel.h"

#include "controls/GridCells.h"
#include "controls/GridColumnLayout.h"
#include "controls/GridEditing.h"

TKGridModel::TKGridModel(QObject* parent, const TKGridColumnLayout& layout, const TKGridCells& cells,
                         const TKGridEditing& editing)
    : QAbstractTableModel(parent), layout_(layout), cells_(cells), editing_(editing) {}

// A table row has no children, so a valid parent counts zero.
int TKGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : cells_.RowCount(); }

int TKGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : layout_.Visible().Count(); }

QVariant TKGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= cells_.RowCount() || index.column() >= columnCount({})) return {};
  const TKGridColumn* column = layout_.Visible().Items(index.column());
  // With voList set for the row, the display shows the stored text, while the edit role hands out
  // Values.
  if (role == Qt::DisplayRole)
    return (column->ValueOptions(index.row()) & voList) ? column->StoredText(index.row()) : column->Values(index.row());
  if (role == Qt::EditRole) return column->Values(index.row());
  return {};
}

QVariant TKGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount({})) return {};
  return layout_.Visible().Items(section)->Caption();
}

Qt::ItemFlags TKGridModel::flags(const QModelIndex& index) const {
  // An invalid index stands for the area outside the cells, which still takes drops.
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (editing_.CanEditCell(index.column(), index.row())) flags |= Qt::ItemIsEditable;
  return flags;
}
