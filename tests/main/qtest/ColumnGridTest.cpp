// The column grid as a user and its owner form see it: rows and columns, fixed columns, sorting by a header
// click, the search over sorted columns, row moves that keep a row's cells together, and the selection step.
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include <memory>

#include "controls/ColumnGrid.h"
#include "controls/ColumnGridCursor.h"

namespace {

// A shown grid with named columns and rows filled from a table of texts.
std::unique_ptr<TKStringGrid> MakeGrid(const QStringList& names, const QList<QStringList>& rows) {
  // Columns are added before rows because SetText checks its column index: a row with more texts
  // than there are names raises "Wrong column index". A shorter row leaves its last cells unset,
  // and an empty table gives a grid with columns and no rows. The grid is returned hidden, so a
  // test that clicks or grabs pixels has to show it first.
  auto grid = std::make_unique<TKStringGrid>();
  grid->resize(400, 300);
  for (const QString& name : names) {
    TKGridColumn* column = grid->Columns().Add();
    column->SetName(name);
    column->SetCaption(name);
  }
  for (const QStringList& row : rows) {
    grid->Cells().AddRow();
    // AddRow appends, so the row just made is RowCount() - 1.
    for (int c = 0; c < row.size(); ++c) grid->Cells().SetText(c, grid->Cells().RowCount() - 1, row[c]);
  }
  return grid;
}

// The column counts places in the visible order, not in the Columns collection. Hidden columns
// have no place there, so tests read those through the column's own Values.
QStringList ColumnTexts(const TKStringGrid& grid, int col) {
  QStringList texts;
  for (int r = 0; r < grid.Cells().RowCount(); ++r) texts << grid.Cells().Text(col, r);
  return texts;
}

// The click goes to the header's viewport in that viewport's coordinates, so the grid must already
// be shown and laid out.
void ClickHeader(TKStringGrid& grid, int col) {
  QHeaderView* header = grid.horizontalHeader();
  // The middle of the section, or of its shown part when the view cuts it off.
  const int left = header->sectionViewportPosition(col);
  // Without this limit the middle of a cut-off section could fall outside the viewport. A section
  // at 280, 80 wide, in a viewport of 318 would be clicked at 320; with the limit it is clicked at
  // (280 + 318) / 2 = 299.
  const int right = std::min(left + header->sectionSize(col), header->viewport()->width());
  const QPoint at((left + right) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// One fixed column of 40 pixels and six of 80 in a view too narrow for them all.
std::unique_ptr<TKStringGrid> WideGrid() {
  // The columns need 40 + 6 * 80 = 520 pixels and the widget is 320 wide, so some are out of view
  // at any scroll place. Column 0 is fixed, which makes 1 the first value LeftCol can take. The
  // caller still has to wait for the window to be exposed.
  auto grid = MakeGrid({"no", "a", "b", "c", "d", "e", "f"}, {{"1", "a1", "b1", "c1", "d1", "e1", "f1"},
                                                              {"2", "a2", "b2", "c2", "d2", "e2", "f2"}});
  grid->Columns().Items(0)->SetWidth(40);
  for (int i = 1; i < 7; ++i) grid->Columns().Items(i)->SetWidth(80);
  grid->SetFixedCols(1);
  grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  grid->resize(320, 200);
  grid->show();
  return grid;
}

// Turns a raised grid error into text that QCOMPARE can check. A call that raises nothing gives
// the fallback text, which matches no expected message, so the comparison fails. Other exception
// types pass through and end the test.
QString GridMessage(const std::function<void()>& action) {
  try {
    action();
  } catch (const EKGridException& error) {
    return error.Message();
  }
  return QStringLiteral("(nothing raised)");
}

}  // namespace

// Each test builds its own grids, so the tests share no state and may run in any order or alone.
// Qt Test calls a slot named with _data first and then runs its partner once for each row added
// there.
class ColumnGridTest : public QObject {
  Q_OBJECT
private slots:
  void TabWalksTheColumnsThatStopIt() {
    auto grid = MakeGrid({"a", "b", "c"}, {{"1", "2", "3"}, {"4", "5", "6"}});
    grid->SetOptions(grid->Options() | goTabs);
    grid->show();
    grid->setFocus();
    // Column 1 is the one to be skipped. The setter refuses a negative index, while the getter
    // accepts an index past the last column and answers true.
    grid->ColumnLayout().SetTabStops(1, false);
    QVERIFY(!grid->ColumnLayout().TabStops(1));
    QVERIFY(grid->ColumnLayout().TabStops(2));
    QVERIFY(grid->ColumnLayout().TabStops(7));  // a column not yet told stops
    QCOMPARE(GridMessage([&] { grid->ColumnLayout().SetTabStops(-1, false); }), QStringLiteral("Wrong column index"));
    // Points in these tests hold the column as x and the row as y, the same order as
    // Cells().Text(col, row).
    const auto at = [&] { return QPoint(grid->Col(), grid->Row()); };
    grid->SetCol(0);
    grid->SetRow(0);
    // From column 0 the next column does not stop Tab, so the move goes straight to column 2 of
    // the same row.
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    QCOMPARE(at(), QPoint(2, 0));
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    QCOMPARE(at(), QPoint(0, 1));  // on to the next row's first stop
    QTest::keyClick(grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(at(), QPoint(2, 0));
    grid->SetCol(2);
    grid->SetRow(1);
    QTest::keyClick(grid.get(), Qt::Key_Tab);
    QCOMPARE(at(), QPoint(2, 1));  // the last stop of the last row stays
    // The current column is no stop either now. A search that ended only on finding a stop would
    // never return here; it has to give up after the grid's cells and leave the position alone.
    for (int c = 0; c < 3; ++c) grid->ColumnLayout().SetTabStops(c, false);
    QTest::keyClick(grid.get(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(at(), QPoint(2, 1));  // nothing stops it, so it does not move
  }

  void GridExtentAndWholeRowsFollowTheView() {
    auto grid = MakeGrid({"a", "b"}, {});
    grid->Columns().Items(0)->SetWidth(50);
    grid->Columns().Items(1)->SetWidth(60);
    grid->SetDefaultRowHeight(20);
    grid->show();
    // GridHeight includes the header, so its height is added to each expected value below.
    const int header = grid->horizontalHeader()->height();
    QCOMPARE(grid->VisibleRowCount(), 0);  // no data rows
    QCOMPARE(grid->GridWidth(), 110);       // narrower than the view: the columns' own width
    for (int i = 0; i < 3; ++i) grid->Cells().AddRow();
    QCOMPARE(grid->VisibleRowCount(), 3);
    QCOMPARE(grid->GridHeight(), header + 3 * grid->rowHeight(0));
    // This makes 43 rows, far more than a grid 300 pixels high can show, so the height is now
    // limited by the view and no longer by the row count.
    for (int i = 0; i < 40; ++i) grid->Cells().AddRow();
    const int view = grid->viewport()->height();
    QCOMPARE(grid->GridHeight(), header + view);  // as far as the view reaches
    // The integer division drops a row cut off at the bottom: a view of 270 pixels with rows of 20
    // gives 13, not 14.
    QCOMPARE(grid->VisibleRowCount(), view / grid->rowHeight(0));
    // The columns now need 50 + 2000 pixels, so GridWidth stops at the viewport's width, as
    // GridHeight did at its height.
    grid->Columns().Items(1)->SetWidth(2000);
    QCOMPARE(grid->GridWidth(), grid->viewport()->width());
  }

  void NewGridIsEmpty() {
    TKStringGrid grid;
    QCOMPARE(grid.Cells().RowCount(), 0);
    QCOMPARE(grid.Row(), -1);
    QCOMPARE(grid.Col(), -1);
    QVERIFY(grid.Empty());
    // GridRowCount is 2 although there are no data rows, so it cannot tell whether the grid holds
    // data. Empty and EmptyRows answer that.
    QCOMPARE(grid.GridRowCount(), 2);
    QCOMPARE(GridMessage([&] { grid.SetCol(0); }), QStringLiteral("Column list is empty"));
    // The current column and row appear separately: the first column sets Col to 0 while the rows
    // are still empty, and the first row then sets Row to 0.
    grid.Columns().Add();
    QCOMPARE(grid.Col(), 0);
    QVERIFY(grid.Cells().EmptyRows());
    grid.Cells().AddRow();
    QCOMPARE(grid.Cells().RowCount(), 1);
    QCOMPARE(grid.Row(), 0);
    QVERIFY(!grid.Empty());
    QCOMPARE(grid.ActiveCol(), grid.Columns().Items(0));
  }

  void DeletingEveryRowEmptiesTheGrid() {
    auto grid = MakeGrid({"a", "b"}, {{"1", "x"}, {"2", "y"}, {"3", "z"}});
    // The test object's address serves as a recognisable row pointer. It is set on row 1, so
    // deleting row 0 must carry it up to row 0 along with the texts "2" and "y".
    grid->Cells().SetRowData(1, this);
    grid->Cells().DeleteRows(2, 1);  // a reversed range deletes nothing
    QCOMPARE(grid->Cells().RowCount(), 3);
    grid->Cells().DeleteRow(0);
    QCOMPARE(ColumnTexts(*grid, 1), (QStringList{"y", "z"}));
    QCOMPARE(grid->Cells().RowData(0), static_cast<void*>(this));
    QCOMPARE(grid->Cells().IndexOfRowData(this), 0);
    // Both ends of the range are included: 0 to 1 removes the two rows that are left.
    grid->Cells().DeleteRows(0, 1);
    QVERIFY(grid->Cells().EmptyRows());
    QCOMPARE(grid->GridRowCount(), 2);
    QCOMPARE(grid->Row(), -1);
    QCOMPARE(GridMessage([&] { grid->Cells().Text(0, 0); }), QStringLiteral("Wrong row index"));
    QCOMPARE(grid->Cells().Options(0, 0), 0u);  // reading options of an empty grid answers the empty set
    QCOMPARE(GridMessage([&] { grid->Cells().RowData(0); }), QStringLiteral("Wrong row index"));
    // There is no comparison after this call: an exception from it would fail the test by itself.
    grid->SetRow(3);  // ignored without rows
  }

  // The grid under test has two columns and one row, so 2 and 1 are the first indexes past the
  // end. Each case has just one bad index, so the expected message does not depend on which index
  // is checked first.
  void IndexesAreChecked_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("message");
    QTest::newRow("column past the end") << 2 << 0 << "Wrong column index";
    QTest::newRow("negative column") << -1 << 0 << "Wrong column index";
    QTest::newRow("row past the end") << 0 << 1 << "Wrong row index";
    QTest::newRow("negative row") << 1 << -1 << "Wrong row index";
  }
  void IndexesAreChecked() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, message);
    auto grid = MakeGrid({"a", "b"}, {{"1", "2"}});
    QCOMPARE(GridMessage([&] { grid->Cells().Text(col, row); }), message);
    QCOMPARE(GridMessage([&] { grid->Cells().SetText(col, row, QStringLiteral("x")); }), message);
    QCOMPARE(GridMessage([&] { grid->Cells().SetOptions(col, row, voReadOnly); }), message);
  }

  // The expected count is the smaller of the request and the visible columns less one, and not
  // below zero: 3 visible and 5 asked give 2, 1 visible gives 0, and 3 visible with 1 asked give
  // 1.
  void FixedColumnsLeaveOneToScroll_data() {
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("actual");
    QTest::newRow("three visible, five asked") << 3 << 5 << 2;
    QTest::newRow("one visible") << 1 << 5 << 0;
    QTest::newRow("three visible, one asked") << 3 << 1 << 1;
    QTest::newRow("none visible") << 0 << 2 << 0;
  }
  void FixedColumnsLeaveOneToScroll() {
    QFETCH(int, visible);
    QFETCH(int, requested);
    QFETCH(int, actual);
    TKStringGrid grid;
    for (int i = 0; i < visible; ++i) grid.Columns().Add();
    // The hidden column must not count. If it did, three visible columns and a request for five
    // would give three fixed ones and leave none to scroll.
    TKGridColumn* hidden = grid.Columns().Add();
    hidden->SetVisible(false);
    grid.SetFixedCols(requested);
    QCOMPARE(grid.FixedCols(), actual);
    // The request is kept as it was given, apart from the limited count.
    QCOMPARE(grid.ColumnLayout().RequestedFixedCols(), requested);
    // With no visible column, Items(0) would be the hidden one, so the check is left out.
    if (visible > 0) QCOMPARE(grid.Columns().Items(0)->Fixed(), actual > 0);
    QVERIFY(!hidden->Fixed());
  }

  void CurrentCellStaysOutOfFixedColumns() {
    auto grid = MakeGrid({"No", "Description"}, {{"1", "a"}, {"2", "b"}});
    grid->SetFixedCols(1);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // Column 0 was current until it became fixed, so the current cell has moved to the first
    // column that scrolls.
    QCOMPARE(grid->Col(), 1);
    // Model indexes take the row first and then the column, the reverse of Cells() and CellRect().
    // This is row 1, column 0.
    const QRect fixedCell = grid->visualRect(grid->model()->index(1, 0));
    // A click in a fixed column still chooses the row, but the current column stays where it was.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, fixedCell.center());
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Col(), 1);
  }

  void HeaderClicksSortAscendingThenDescending() {
    auto grid = MakeGrid({"name", "size"}, {{"b", "2"}, {"c", "3"}, {"a", "1"}});
    // Another column starts as the sorted one, so the first click must also clear its mark: a
    // header click leaves the clicked column alone in the sort.
    grid->Columns().Items(1)->SetSortOrder(TColumnSorting::csAsc);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QList<TKGridColumn*> clicked;
    grid->OnHeaderClick = [&](TKStringGrid*, TKGridColumn* column) { clicked << column; };
    const int currentRow = grid->Row();
    ClickHeader(*grid, 0);
    QCOMPARE(ColumnTexts(*grid, 0), (QStringList{"a", "b", "c"}));
    QCOMPARE(grid->Columns().Items(0)->SortOrder(), TColumnSorting::csAsc);
    QCOMPARE(grid->Columns().Items(1)->SortOrder(), TColumnSorting::csNone);
    ClickHeader(*grid, 0);
    QCOMPARE(ColumnTexts(*grid, 0), (QStringList{"c", "b", "a"}));
    QCOMPARE(ColumnTexts(*grid, 1), (QStringList{"3", "2", "1"}));  // rows move whole
    QCOMPARE(grid->Columns().Items(0)->SortOrder(), TColumnSorting::csDsc);
    // The handler runs once for each click and gets the clicked column, whichever direction the
    // sort takes.
    QCOMPARE(clicked, (QList<TKGridColumn*>{grid->Columns().Items(0), grid->Columns().Items(0)}));
    QCOMPARE(grid->Row(), currentRow);  // a header press does not move the current cell
  }

  void HeaderClickWithoutAutoSortOnlyReports() {
    auto grid = MakeGrid({"name"}, {{"b"}, {"a"}});
    grid->Sorting().SetAutoSort(false);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    int clicks = 0;
    grid->OnHeaderClick = [&](TKStringGrid*, TKGridColumn*) { ++clicks; };
    ClickHeader(*grid, 0);
    QCOMPARE(clicks, 1);
    QCOMPARE(grid->Columns().Items(0)->SortOrder(), TColumnSorting::csNone);
    QCOMPARE(ColumnTexts(*grid, 0), (QStringList{"b", "a"}));
  }

  void IntegerColumnsSortAsText() {
    auto grid = MakeGrid({"n"}, {{"9"}, {"10"}, {"100"}, {"2"}});
    // Marking the cells as integers does not change how they compare: "100" still comes before "2"
    // because the first characters decide.
    for (int r = 0; r < grid->Cells().RowCount(); ++r) grid->Cells().SetType(0, r, TValueType::vtInteger);
    grid->Columns().Items(0)->SetSortOrder(TColumnSorting::csAsc);
    QCOMPARE(ColumnTexts(*grid, 0), (QStringList{"10", "100", "2", "9"}));
    // A handler replaces the text comparison. It gets two row indexes and sets a negative, zero or
    // positive result, from which the grid takes the order.
    grid->OnCompareRows = [&](const TKGridColumnList& sorted, int a, int b, int& result) {
      const int x = sorted.Items(0)->Values(a).toInt(), y = sorted.Items(0)->Values(b).toInt();
      result = x < y ? -1 : (x > y ? 1 : 0);
    };
    // The rows already stand in text order, so Sort is called to order them again with the
    // handler.
    grid->Sorting().Sort();
    QCOMPARE(ColumnTexts(*grid, 0), (QStringList{"2", "9", "10", "100"}));
  }

  void SortsByEverySortedColumnLeftToRight() {
    auto grid = MakeGrid({"group", "name"}, {{"B", "y"}, {"a", "z"}, {"b", "x"}, {"A", "w"}});
    // With automatic sorting off, both columns can get their order before any row moves. Setting
    // an order from code does not clear the other column's, unlike a header click.
    grid->Sorting().SetAutoSort(false);
    grid->Columns().Items(0)->SetSortOrder(TColumnSorting::csAsc);
    grid->Columns().Items(1)->SetSortOrder(TColumnSorting::csDsc);
    grid->Sorting().SetAutoSort(true);  // sorts at once
    // Groups compare without regard to case, so "a" ties with "A" and "b" with "B", and the second
    // column then decides in descending order: z before w, y before x. A case-sensitive first
    // column would give w, y, z, x.
    QCOMPARE(ColumnTexts(*grid, 1), (QStringList{"z", "w", "y", "x"}));
  }

  void BinarySearchOverSortedColumns_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QString>("sought");
    QTest::addColumn<unsigned>("options");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("found");
    const QStringList asc = {"aa", "abc", "b"};
    const QStringList dsc = {"b", "abc", "aa"};
    // With no options the search takes a prefix in any case: "ab" finds "abc" in row 1. soExactly
    // asks for the whole key, and soCaseSensitive makes "AB" miss.
    QTest::newRow("prefix") << asc << false << "ab" << 0u << 0 << 1;
    QTest::newRow("prefix, exactly") << asc << false << "ab" << unsigned(soExactly) << 0 << -1;
    QTest::newRow("whole key, exactly") << asc << false << "abc" << unsigned(soExactly) << 0 << 1;
    QTest::newRow("any case") << asc << false << "AB" << 0u << 0 << 1;
    QTest::newRow("case-sensitive") << asc << false << "AB" << unsigned(soCaseSensitive) << 0 << -1;
    QTest::newRow("last row") << asc << false << "b" << 0u << 0 << 2;
    QTest::newRow("first row") << asc << false << "aa" << unsigned(soExactly) << 0 << 0;
    QTest::newRow("not there") << asc << false << "c" << 0u << 0 << -1;
    // The search starts at row 1, so "aa" in row 0 is not found although it is in the grid.
    QTest::newRow("from the current row on") << asc << false << "aa" << unsigned(soFromCurrent) << 1 << -1;
    QTest::newRow("descending") << dsc << true << "ab" << 0u << 0 << 1;
    // In descending order soFromCurrent limits the search the other way, to the rows up to the
    // current one. "aa" is in row 2, past current row 1, and is not found.
    QTest::newRow("descending up to the current row") << dsc << true << "aa" << unsigned(soFromCurrent) << 1 << -1;
  }
  void BinarySearchOverSortedColumns() {
    QFETCH(QStringList, texts);
    QFETCH(bool, descending);
    QFETCH(QString, sought);
    QFETCH(unsigned, options);
    QFETCH(int, current);
    QFETCH(int, found);
    QList<QStringList> rows;
    for (const QString& text : texts) rows << QStringList{text};
    auto grid = MakeGrid({"key"}, rows);
    grid->Columns().Items(0)->SetSortOrder(descending ? TColumnSorting::csDsc : TColumnSorting::csAsc);
    // The texts are given in sorted order already. Checking that sorting left them in place keeps
    // the row numbers in the table valid.
    QCOMPARE(ColumnTexts(*grid, 0), texts);
    grid->SetRow(current);
    QCOMPARE(grid->Sorting().BinarySearch(sought, options), found);
  }

  void BinarySearchWithoutSortColumnsOrRows() {
    auto grid = MakeGrid({"key"}, {{"a"}});
    // The text is there in row 0, but without a sorted column there is no key to search by, so the
    // answer is -1.
    QCOMPARE(grid->Sorting().BinarySearch(QStringLiteral("a"), 0), -1);
    TKStringGrid empty;
    empty.Columns().Add()->SetSortOrder(TColumnSorting::csAsc);
    QCOMPARE(empty.Sorting().BinarySearch(QStringLiteral("a"), 0), -1);
  }

  void RowOperationsKeepCellsFlagsAndPointersTogether_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("exchange 0 and 2") << "exchange" << QStringList{"r2", "r1", "r0"};
    // The target is the row's final index, and the rows between shift by one to close the gap: r1
    // and r2 move up and r0 ends at 2.
    QTest::newRow("move 0 down to 2") << "down" << QStringList{"r1", "r2", "r0"};
    QTest::newRow("move 2 up to 0") << "up" << QStringList{"r2", "r0", "r1"};
  }
  void RowOperationsKeepCellsFlagsAndPointersTogether() {
    QFETCH(QString, operation);
    QFETCH(QStringList, order);
    auto grid = MakeGrid({"name", "hidden"}, {{"r0", "h0"}, {"r1", "h1"}, {"r2", "h2"}});
    TKGridColumn* hidden = grid->Columns().Items(1);
    hidden->SetVisible(false);
    // The addresses of these three numbers act as row pointers, so each row can be recognised
    // after it has moved.
    int tags[3] = {0, 1, 2};
    for (int r = 0; r < 3; ++r) {
      grid->Cells().SetRowData(r, &tags[r]);
      // Only r2 is read-only, which shows whether a cell's options travel with its row.
      grid->Cells().SetOptions(0, r, r == 2 ? voReadOnly : 0);
    }
    QList<std::pair<int, int>> moves;
    grid->OnRowMoved = [&](TKStringGrid*, int from, int to) { moves << std::pair{from, to}; };
    if (operation == QLatin1String("exchange")) grid->Cells().ExchangeRows(0, 2);
    else if (operation == QLatin1String("down")) grid->Cells().MoveRow(0, 2);
    else grid->Cells().MoveRow(2, 0);
    QCOMPARE(ColumnTexts(*grid, 0), order);
    for (int r = 0; r < 3; ++r) {
      // The digit in the expected name tells which row this was at first. For "up", row 0 should
      // hold "r2", so its hidden text must be "h2", its pointer &tags[2] and its option
      // voReadOnly.
      const int original = order[r].mid(1).toInt();
      QCOMPARE(hidden->Values(r), QStringLiteral("h%1").arg(original));
      QCOMPARE(grid->Cells().RowData(r), static_cast<void*>(&tags[original]));
      QCOMPARE(grid->Cells().Options(0, r), original == 2 ? voReadOnly : 0u);
    }
    // An exchange does not call OnRowMoved, while a move calls it once however many rows shift.
    QCOMPARE(moves.size(), operation == QLatin1String("exchange") ? 0 : 1);
  }

  void RefusedSelectionKeepsTheCurrentCell() {
    auto grid = MakeGrid({"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QList<QPoint> asked;
    // The handler is asked before the current cell changes and refuses by clearing canSelect. Row
    // 2 is refused in every column.
    grid->OnSelectCell = [&](TKStringGrid*, int col, int row, bool& canSelect) {
      asked << QPoint(col, row);
      canSelect = row != 2;
    };
    grid->SetRow(1);
    QCOMPARE(grid->Row(), 1);
    const QRect cell = grid->visualRect(grid->model()->index(2, 1));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // The refused click was on column 1 of row 2. Neither half of the move is kept: the column
    // stays 0 as well as the row 1.
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Col(), 0);
    // This proves that the click reached the handler, so the unchanged cell comes from the refusal
    // and not from a click that missed.
    QVERIFY(asked.contains(QPoint(1, 2)));
  }

  void ActiveColumnFollowsTheCurrentColumn() {
    auto grid = MakeGrid({"a", "b", "c"}, {{"1", "2", "3"}});
    QList<std::pair<TKGridColumn*, TKGridColumn*>> changes;
    grid->OnActiveColChanged = [&](TKStringGrid*, TKGridColumn* from, TKGridColumn* to) { changes << std::pair{from, to}; };
    grid->SetCol(2);
    QCOMPARE(grid->ActiveCol(), grid->Columns().Items(2));
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes[0].first, grid->Columns().Items(0));
    // Hiding the current column leaves two visible ones, and the last of them becomes current.
    // Deleting that one moves the current column back again, so ActiveCol does not keep pointing
    // at a removed column.
    grid->Columns().Items(2)->SetVisible(false);
    QCOMPARE(grid->ColumnLayout().Visible().Count(), 2);
    QCOMPARE(grid->Col(), 1);
    QCOMPARE(grid->ActiveCol(), grid->Columns().Items(1));
    grid->Columns().Delete(1);
    QCOMPARE(grid->ActiveCol(), grid->Columns().Items(0));
  }

  void MovingAColumnRenumbersTheVisibleList() {
    auto grid = MakeGrid({"a", "b", "c"}, {{"1", "2", "3"}});
    QList<std::pair<int, int>> moves;
    grid->OnColumnMoved = [&](TKStringGrid*, int from, int to) { moves << std::pair{from, to}; };
    // This changes the column's place on the screen and not its place in the collection: Items(2)
    // is still the same column, now shown first, and Items(0) is shown second.
    grid->Columns().Items(2)->SetGridIndex(0);
    QCOMPARE(grid->Cells().Text(0, 0), QStringLiteral("3"));
    QCOMPARE(grid->Columns().Items(0)->GridIndex(), 1);
    grid->SetOptions(grid->Options() | goColMoving);
    grid->horizontalHeader()->moveSection(0, 2);  // as a drag of the header would
    // The handler was set before SetGridIndex was called, so the single entry shows that a move
    // from code is not reported while a move in the header is.
    QCOMPARE(moves, (QList<std::pair<int, int>>{{0, 2}}));
    QCOMPARE(grid->Cells().Text(2, 0), QStringLiteral("3"));
    QCOMPARE(grid->Columns().Items(2)->GridIndex(), 2);
    // By itself moveSection would leave section 2 at visual place 1. The grid takes the new order
    // into its own column list and sets the header straight again, so section numbers and grid
    // columns stay equal.
    QCOMPARE(grid->horizontalHeader()->visualIndex(2), 2);
  }

  void UserColumnWidthsReachTheColumns() {
    auto grid = MakeGrid({"a", "b"}, {{"1", "2"}});
    grid->SetOptions(grid->Options() | goColSizing);
    // Resizing a section passes the width to the column, and setting the column's width passes it
    // back to the section, so both sides agree.
    grid->horizontalHeader()->resizeSection(1, 90);
    QCOMPARE(grid->Columns().Items(1)->Width(), 90);
    grid->Columns().Items(0)->SetWidth(40);
    QCOMPARE(grid->ColWidths(0), 40);
  }

  void KeyboardContextMenuReportsTheCurrentCellCorner() {
    auto grid = MakeGrid({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->SetRow(1);
    grid->SetCol(1);
    QPoint reported;
    grid->OnContextPopup = [&](TKStringGrid*, int x, int y) { reported = QPoint(x, y); };
    // A keyboard event brings no usable position, so the grid has to report the corner of the
    // current cell, in global coordinates.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(grid.get(), &event);
    // CellRect is in the coordinates of the grid widget and not of its viewport, so the grid
    // itself maps it to the screen.
    QCOMPARE(reported, grid->mapToGlobal(grid->CellRect(1, 1).topLeft()));
    QCOMPARE(grid->MouseCoord(grid->CellRect(1, 1).center().x(), grid->CellRect(1, 1).center().y()), QPoint(1, 1));
    // Row -1 stands for the header, both in CellRect and in the answer of MouseCoord.
    QCOMPARE(grid->MouseCoord(grid->CellRect(0, -1).center().x(), grid->CellRect(0, -1).center().y()), QPoint(0, -1));
  }

  void ColumnsSetterCopiesTheCollection() {
    auto source = MakeGrid({"a", "b", "c"}, {});
    TKGridColumn* a = source->Columns().Items(0);
    a->SetWidth(50);
    a->SetColor(clRed);
    a->SetVisible(false);
    TKGridColumn* b = source->Columns().Items(1);
    QFont bold(QStringLiteral("Arial"), 11);
    bold.setBold(true);
    // Giving a column its own font also turns ParentFont off. Column c gets none, so its copy must
    // still follow the grid's font.
    b->SetFont(bold);
    b->SetReadOnly(true);
    b->SetAlignment(TKAlignment::taRightJustify);
    b->SetHeaderColor(clGreen);
    auto grid = MakeGrid({"x", "y"}, {{"1", "2"}, {"3", "4"}});
    grid->SetColumns(source->Columns());
    QCOMPARE(grid->Columns().Count(), 3);
    QStringList names, captions;
    for (int i = 0; i < 3; ++i) {
      names << grid->Columns().Items(i)->Name();
      captions << grid->Columns().Items(i)->Caption();
      // The copies belong to the receiving grid: a copied link back to the source grid would be
      // wrong here.
      QCOMPARE(grid->Columns().Items(i)->Grid(), grid.get());
    }
    QCOMPARE(names, (QStringList{"a", "b", "c"}));
    QCOMPARE(captions, (QStringList{"a", "b", "c"}));
    const TKGridColumn* copiedA = grid->Columns().Items(0);
    QCOMPARE(copiedA->Width(), 50);
    QCOMPARE(copiedA->Color(), clRed);
    QVERIFY(!copiedA->Visible());
    const TKGridColumn* copiedB = grid->Columns().Items(1);
    QCOMPARE(copiedB->Font(), bold);
    QVERIFY(!copiedB->ParentFont());
    QVERIFY(grid->Columns().Items(2)->ParentFont());
    QVERIFY(copiedB->ReadOnly());
    QCOMPARE(copiedB->Alignment(), TKAlignment::taRightJustify);
    QCOMPARE(copiedB->HeaderColor(), clGreen);
    // The rows stay, their cells start empty, and the hidden column is left out of the visible list.
    QCOMPARE(grid->Cells().RowCount(), 2);
    QCOMPARE(grid->ColumnLayout().Visible().Count(), 2);
    QCOMPARE(grid->ColumnLayout().Visible().Items(0), copiedB);
    QCOMPARE(ColumnTexts(*grid, 0), (QStringList{"", ""}));
    // The source is untouched, and a collection given to itself stays as it is.
    QCOMPARE(source->Columns().Count(), 3);
    QCOMPARE(source->Columns().Items(0), a);
    // Clearing the target before reading the source would lose every column when both are the same
    // collection.
    grid->SetColumns(grid->Columns());
    QCOMPARE(grid->Columns().Count(), 3);
    QCOMPARE(grid->Columns().Items(1)->Name(), QStringLiteral("b"));
  }

  void UserSizedRowGivesEveryRowItsHeight() {
    auto grid = MakeGrid({"a", "b"}, {{"1", "2"}, {"3", "4"}, {"5", "6"}});
    grid->SetOptions(grid->Options() | goRowSizing);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    QHeaderView* rows = grid->verticalHeader();
    QVERIFY(rows->isVisible());
    QCOMPARE(rows->sectionResizeMode(0), QHeaderView::Interactive);
    // Drag the bottom edge of the second row down by 12 pixels, as the user would.
    const int edge = rows->sectionViewportPosition(1) + rows->sectionSize(1) - 1;
    // The edge is the last pixel that belongs to row 1, where the header takes a press as the
    // start of resizing and not as a click on the row.
    const QPoint from(rows->width() / 2, edge);
    const QPoint to(from.x(), edge + 12);
    QMouseEvent press(QEvent::MouseButtonPress, from, rows->viewport()->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows->viewport(), &press);
    // A move has no button of its own, but it must carry the left button as held, or the header
    // would not treat it as part of a drag.
    QMouseEvent move(QEvent::MouseMove, to, rows->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rows->viewport(), &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, rows->viewport()->mapToGlobal(to), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rows->viewport(), &release);
    // The rows start 18 pixels high and the drag adds 12. The new height becomes the default, so
    // the other rows and those added later get it as well.
    QCOMPARE(grid->DefaultRowHeight(), 18 + 12);
    for (int r = 0; r < 3; ++r) QCOMPARE(grid->rowHeight(r), 30);
    grid->Cells().AddRow();
    QCOMPARE(grid->rowHeight(3), 30);
    // Setting the default from code also replaces the height the user dragged, in every row.
    grid->SetDefaultRowHeight(20);
    for (int r = 0; r < 4; ++r) QCOMPARE(grid->rowHeight(r), 20);
  }

  void RowsCannotBeSizedWithoutTheOption() {
    auto grid = MakeGrid({"a"}, {{"1"}, {"2"}});
    QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    // Row moving alone does not let the user change heights; the sections stay fixed until
    // goRowSizing is set.
    grid->SetOptions(grid->Options() | goRowMoving);
    QCOMPARE(grid->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
  }

  void FixedColumnsStayWhileTheOthersScroll() {
    auto grid = WideGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    const int view = grid->viewport()->width();
    // The last columns that fit beside the fixed one, counted independently of the grid.
    int fitting = 0;
    // The fixed column takes 40 pixels of the view. With a view of 318, three columns of 80 fit
    // into the remaining 278, so the last useful LeftCol is 7 - 3 = 4, which shows columns 4, 5
    // and 6.
    for (int width = 0; fitting < 6 && width + 80 <= view - 40; width += 80) ++fitting;
    QCOMPARE(grid->MaxLeftCol(), 7 - fitting);
    QCOMPARE(grid->LeftCol(), 1);
    // The bar counts from 0 while LeftCol starts after the fixed column, so LeftCol is the bar's
    // value plus 1: value 2 gives column 3.
    QCOMPARE(grid->horizontalScrollBar()->maximum(), grid->MaxLeftCol() - 1);
    const QRect fixedBefore = grid->CellRect(0, 0);
    grid->horizontalScrollBar()->setValue(2);
    QCOMPARE(grid->LeftCol(), 3);
    QCOMPARE(grid->CellRect(0, 0), fixedBefore);
    QCOMPARE(grid->CellRect(0, -1).left(), grid->horizontalHeader()->x());
    // Columns scrolled out to the left have an empty rectangle, and column 3 now starts right
    // after the 40 pixels of the fixed one.
    QVERIFY(grid->CellRect(1, 0).isEmpty());
    QVERIFY(grid->CellRect(2, 0).isEmpty());
    QCOMPARE(grid->CellRect(3, 0).left(), grid->CellRect(0, 0).left() + 40);
    QCOMPARE(grid->MouseCoord(grid->CellRect(3, 0).center().x(), grid->CellRect(3, 0).center().y()), QPoint(3, 0));
    // The header itself is not shifted: columns scroll by being hidden, so its offset stays 0 and
    // the fixed section keeps its place.
    QCOMPARE(grid->horizontalHeader()->offset(), 0);
    // Widths survive the hiding of scrolled columns.
    QCOMPARE(grid->ColWidths(1), 80);
    QCOMPARE(grid->Columns().Items(1)->Width(), 80);
    // The fixed column is drawn in the fixed colour at its place.
    grid->Look().SetFixedColor(0x0000FF);
    const QImage image = grid->grab().toImage();
    const QPoint inFixed = grid->CellRect(0, 1).center();
    QCOMPARE(image.pixelColor(inFixed.x() - 8, inFixed.y()), QColor(255, 0, 0));
    // Past the end the bar stops at the last place that fills the view.
    grid->SetLeftCol(99);
    QCOMPARE(grid->LeftCol(), grid->MaxLeftCol());
    grid->SetLeftCol(0);
    QCOMPARE(grid->LeftCol(), 1);
  }

  void FixedColumnsAreSizedAtTheirHeaderEdgeAlways_data() {
    QTest::addColumn<bool>("colSizing");
    QTest::newRow("column sizing off") << false;
    QTest::newRow("column sizing on") << true;
  }
  void FixedColumnsAreSizedAtTheirHeaderEdgeAlways() {
    QFETCH(bool, colSizing);
    auto grid = WideGrid();
    grid->SetOptions(colSizing ? grid->Options() | goColSizing : grid->Options() & ~goColSizing);
    QHeaderView* header = grid->horizontalHeader();
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    // The option decides for the scrolling columns alone; the fixed one can be resized either way.
    QCOMPARE(header->sectionResizeMode(2), colSizing ? QHeaderView::Interactive : QHeaderView::Fixed);
    grid->Columns().Items(2)->SetVisible(false);  // rebuilding the columns keeps the rule
    QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    header->resizeSection(0, 55);
    QCOMPARE(grid->Columns().Items(0)->Width(), 55);
  }

  void HeaderClickOnACutOffColumnMovesTheViewOn() {
    auto grid = WideGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // VisibleColCount counts whole columns, so this is the first one that is cut off. With three
    // whole columns it is 1 + 3 = 4, starting at 40 + 3 * 80 = 280.
    const int cutOff = grid->LeftCol() + grid->VisibleColCount();
    QVERIFY(cutOff < grid->ColumnLayout().Visible().Count());
    QVERIFY(!grid->CellRect(cutOff, -1).isEmpty());
    ClickHeader(*grid, grid->LeftCol());
    QCOMPARE(grid->LeftCol(), 1);  // a whole column does not move the view
    // The click does two things: it moves the view on by one column and sorts by the column that
    // was clicked, not by the one that then lies under the mouse.
    ClickHeader(*grid, cutOff);
    QCOMPARE(grid->LeftCol(), 2);
    QCOMPARE(grid->Columns().Items(cutOff)->SortOrder(), TColumnSorting::csAsc);
  }

  void KeysScrollTheCurrentCellIntoView_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("atMaxLeft");  // else LeftCol equals the current column
    QTest::newRow("End goes to the last column") << QList<int>{Qt::Key_End} << 6 << true;
    // Column 5 is already in view after End, so going left does not scroll.
    QTest::newRow("Left from the last") << QList<int>{Qt::Key_End, Qt::Key_Left} << 5 << true;
    QTest::newRow("Home comes back") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1 << false;
    QTest::newRow("Left walks back past scrolled columns")
        << QList<int>{Qt::Key_End, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left, Qt::Key_Left} << 1 << false;
    QTest::newRow("Left stops at the fixed column") << QList<int>{Qt::Key_Left, Qt::Key_Left} << 1 << false;
  }
  void KeysScrollTheCurrentCellIntoView() {
    QFETCH(QList<int>, keys);
    QFETCH(int, col);
    QFETCH(bool, atMaxLeft);
    auto grid = WideGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    for (int key : keys) QTest::keyClick(grid.get(), static_cast<Qt::Key>(key));
    QCOMPARE(grid->Col(), col);
    QCOMPARE(grid->Row(), 0);
    if (atMaxLeft) QCOMPARE(grid->LeftCol(), grid->MaxLeftCol());
    else QCOMPARE(grid->LeftCol(), col);
    const QRect cell = grid->CellRect(col, 0);
    QVERIFY(!cell.isEmpty());
    // The viewport's geometry is relative to the grid, like CellRect, so the two right edges can
    // be compared directly.
    QVERIFY(cell.right() <= grid->viewport()->geometry().right());
  }

  void ScrollingDownKeepsTheColumnsScrolled() {
    auto grid = WideGrid();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    grid->setFocus();
    QTest::keyClick(grid.get(), Qt::Key_End);
    const int left = grid->LeftCol();
    QTest::keyClick(grid.get(), Qt::Key_Down);
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(grid->Col(), 6);
    QCOMPARE(grid->LeftCol(), left);
    // A scrolled-out current cell still moves down, and comes back into view.
    grid->horizontalScrollBar()->setValue(0);
    QTest::keyClick(grid.get(), Qt::Key_Up);
    QCOMPARE(grid->Row(), 0);
    QCOMPARE(grid->LeftCol(), left);
  }

  void GridCarriesTheDragCopyCursor() {
    TKStringGrid grid;
    QVERIFY(HasScreenCursor(crDragCopy));
    const QCursor cursor = ScreenCursor(crDragCopy);
    QCOMPARE(cursor.pixmap().size(), QSize(32, 32));
    QCOMPARE(cursor.hotSpot(), QPoint(0, 0));
    const QImage picture = cursor.pixmap().toImage();
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 255);      // the arrow's tip on the hot spot
    QCOMPARE(qAlpha(picture.pixel(31, 0)), 0);       // clear around it
    QVERIFY(qAlpha(picture.pixel(21, 26)) == 255);   // the plus
    // A number with no cursor registered gives the plain arrow.
    QCOMPARE(ScreenCursor(-9999).shape(), Qt::ArrowCursor);
    QCOMPARE(ScreenCursor(crHSplit).shape(), Qt::SplitHCursor);
    QCOMPARE(grid.DragCursor(), crDrag);
  }

  void CurrentRowIsDrawnInTheActiveRowColour() {
    auto grid = MakeGrid({"a", "b"}, {{"1", "2"}, {"3", "4"}});
    grid->Look().SetActiveRowColor(0x00FF00);  // green
    grid->Look().SetColor(clWhite);
    grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
    // The current column is still 0, while the pixels are taken from column 1. The colour must
    // therefore cover the whole row and not just the current cell.
    grid->SetRow(0);
    const QImage image = grid->grab().toImage();
    const QRect current = grid->CellRect(1, 0);
    const QRect other = grid->CellRect(1, 1);
    // The pixel lies a little inside the cell's right and top edges, which keeps it off the grid
    // lines.
    QCOMPARE(image.pixelColor(current.right() - 4, current.top() + 3), QColor(0, 255, 0));
    QCOMPARE(image.pixelColor(other.right() - 4, other.top() + 3), QColor(255, 255, 255));
  }
};

// QTEST_MAIN creates the QApplication that the widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ColumnGridTest)
#include "ColumnGridTest.moc"
