#include "controls/GridModel.h"

#include "controls/ColumnGrid.h"

TKGridModel::TKGridModel(TKStringGrid* grid) : QAbstractTableModel(grid), grid_(grid) {}

int TKGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : grid_->Cells().RowCount(); }

int TKGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : grid_->ColumnLayout().Visible().Count();
}

QVariant TKGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= grid_->Cells().RowCount() || index.column() >= columnCount({})) return {};
  const TKGridColumn* column = grid_->ColumnLayout().Visible().Items(index.column());
  if (role == Qt::DisplayRole)
    return (column->ValueOptions(index.row()) & voList) ? column->StoredText(index.row()) : column->Values(index.row());
  if (role == Qt::EditRole) return column->Values(index.row());
  return {};
}

QVariant TKGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= columnCount({})) return {};
  return grid_->ColumnLayout().Visible().Items(section)->Caption();
}

Qt::ItemFlags TKGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::ItemIsDropEnabled;
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
  if (grid_->Editing().CanEditCell(index.column(), index.row())) flags |= Qt::ItemIsEditable;
  return flags;
}
