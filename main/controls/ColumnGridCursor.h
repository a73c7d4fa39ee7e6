#pragma once
// The program's screen cursors by number, as its forms name them: the platform's shapes under their own
// negative numbers, and the column grid's drag-copy cursor, which the grid adds to the table once the program
// runs and which is destroyed when the program ends.

#include <QCursor>

inline constexpr int crDefault = 0;
inline constexpr int crArrow = -2;
inline constexpr int crDrag = -12;
inline constexpr int crNoDrop = -13;
inline constexpr int crHSplit = -14;
inline constexpr int crDragCopy = -23;

// The cursor of a number: one added to the table, else the platform shape of that number, else the arrow.
QCursor ScreenCursor(int number);
bool HasScreenCursor(int number);
void SetScreenCursor(int number, const QCursor& cursor);
void RemoveScreenCursor(int number);
// Loads the grid's "CAT_DRAG_COPY" cursor under crDragCopy (once); it is removed when the program ends.
void RegisterGridCursors();
// The "CAT_DRAG_COPY" picture: an arrow over a page with a plus, its hot spot at the arrow's tip (0, 0).
QPixmap DragCopyCursorPicture();
