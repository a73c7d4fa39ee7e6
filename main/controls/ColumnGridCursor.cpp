/*
 * Keeps one process-wide table of cursors by number and looks there first, falling back on a
 * platform shape when a number has no entry. Registration draws the drag-copy picture, stores it
 * in the table and arranges its removal for the end of the application object. A flag beside the
 * table makes a repeated registration do nothing.
 */
#include "controls/ColumnGridCursor.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>

#include <map>

namespace {

std::map<int, QCursor>& Table() {
  static std::map<int, QCursor> table;
  return table;
}

bool registered = false;

void RemoveGridCursors() {
  RemoveScreenCursor(crDragCopy);
  registered = false;
}

// The platform's cursor shapes under the numbers forms use for them.
Qt::CursorShape ShapeOf(int number) {
  switch (number) {
    case -1: return Qt::BlankCursor;
    case -3: return Qt::CrossCursor;
    case -4: return Qt::IBeamCursor;
    case -6: return Qt::SizeBDiagCursor;
    case -7: return Qt::SizeVerCursor;
    case -8: return Qt::SizeFDiagCursor;
    case -9: return Qt::SizeHorCursor;
    case -10: return Qt::UpArrowCursor;
    case -11: return Qt::WaitCursor;
    case crDrag: return Qt::DragMoveCursor;
    case crNoDrop: return Qt::ForbiddenCursor;
    case crHSplit: return Qt::SplitHCursor;
    case -15: return Qt::SplitVCursor;
    case -16: return Qt::DragMoveCursor;
    case -17: return Qt::BusyCursor;
    case -18: return Qt::ForbiddenCursor;
    case -19: return Qt::BusyCursor;
    case -20: return Qt::WhatsThisCursor;
    case -21: return Qt::PointingHandCursor;
    case -22: return Qt::SizeAllCursor;
    // Numbers without a case end here, among them crDefault, crArrow and, while the table has no
    // entry for it, crDragCopy.
    default: return Qt::ArrowCursor;
  }
}

}  // namespace

QCursor ScreenCursor(int number) {
  const auto it = Table().find(number);
  return it != Table().end() ? it->second : QCursor(ShapeOf(number));
}

bool HasScreenCursor(int number) { return Table().count(number) != 0; }

void SetScreenCursor(int number, const QCursor& cursor) { Table()[number] = cursor; }

void RemoveScreenCursor(int number) { Table().erase(number); }

QPixmap DragCopyCursorPicture() {
  QPixmap picture(32, 32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setPen(Qt::black);
  // The page the arrow carries, with the plus that says "copy".
  painter.setBrush(Qt::white);
  painter.drawRect(8, 16, 11, 12);
  // A one-pixel outline reaches one pixel past the given size, so this box ends at row 22 + 9 =
  // 31, the last of the 32.
  painter.drawRect(17, 22, 9, 9);
  painter.drawLine(19, 26, 23, 26);
  painter.drawLine(21, 24, 21, 28);
  // The arrow, its tip on the hot spot.
  const QPoint arrow[] = {{0, 0}, {0, 15}, {4, 11}, {7, 17}, {9, 16}, {6, 10}, {11, 10}};
  painter.drawPolygon(arrow, 7);
  return picture;
}

void RegisterGridCursors() {
  if (registered) return;
  registered = true;
  SetScreenCursor(crDragCopy, QCursor(DragCopyCursorPicture(), 0, 0));
  // The table is a function static that outlives main, while a pixmap cursor needs the GUI
  // application, so the entry is taken out by a post routine.
  qAddPostRoutine(RemoveGridCursors);
}
