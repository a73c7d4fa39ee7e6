// Editing cells of the column grid with the keyboard: plain, list and integer cells, Escape, and the cell
// button of a cell with a button.
#include <QApplication>
#include <QToolButton>
#include <QtTest>

#include <memory>

#include "controls/ColumnGrid.h"
#include "controls/GridCellEdit.h"

namespace {

// Every test here builds one of these: a shown, focused grid of two columns and three rows, with
// editing switched on once the cells are filled. The handlers log "col,row=value", column first,
// so one string comparison checks the cell and the text together. They write to lists that are
// declared after grid and so destroyed before it, which means no handler may run while the grid is
// being destroyed.
struct EditedGrid {
  EditedGrid() {
    grid.resize(420, 240);
    for (const char* name : {"name", "note"}) {
      TKGridColumn* column = grid.Columns().Add();
      column->SetName(QString::fromLatin1(name));
      column->SetWidth(150);
    }
    grid.Cells().AddRows(3);
    for (int r = 0; r < 3; ++r) {
      grid.Cells().SetText(0, r, QStringLiteral("row %1").arg(r));
      grid.Cells().SetText(1, r, QStringLiteral("note %1").arg(r));
    }
    grid.SetOptions(grid.Options() | goEditing);
    grid.OnSetEditText = [this](TKStringGrid*, int col, int row, const QString& value) {
      setTexts << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(value);
    };
    grid.OnCancelEdit = [this](TKStringGrid*, int col, int row, const QString& value) {
      cancels << QStringLiteral("%1,%2=%3").arg(col).arg(row).arg(value);
    };
    grid.OnButtonClick = [this](TKStringGrid*) { ++buttonClicks; };
    grid.show();
    grid.setFocus();
  }
  // Tests check this for null after the key that should open the editor, because the keys that
  // follow are sent to the editor and not to the grid.
  TKSGInplaceEdit* Editor() { return grid.Editing().InplaceEditor(); }

  TKStringGrid grid;
  QStringList setTexts, cancels;
  int buttonClicks = 0;
};

}  // namespace

class GridCellEditTest : public QObject {
  Q_OBJECT
private slots:
  void TypingOpensTheEditorAndEnterStoresTheText() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.SetCol(1);
    g.grid.SetRow(1);
    // The first key goes to the grid, opens the editor and becomes its first character. It
    // replaces "note 1" instead of adding to it, so x, y and z end as "xyz".
    QTest::keyClick(&g.grid, Qt::Key_X);
    QVERIFY(g.Editor());
    QTest::keyClicks(g.Editor(), QStringLiteral("yz"));
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    // QTRY_VERIFY runs the event loop until the condition holds or time runs out, so the test also
    // passes if the editor closes in a later event.
    QTRY_VERIFY(!g.grid.Editing().EditorMode());
    QCOMPARE(g.grid.Cells().Text(1, 1), QStringLiteral("xyz"));
    // Three typed characters give one report, carrying the final text.
    QCOMPARE(g.setTexts, QStringList{"1,1=xyz"});
  }

  void EscapeRestoresTheStoredText() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.SetRow(2);
    QTest::keyClick(&g.grid, Qt::Key_F2);
    QVERIFY(g.Editor());
    QTest::keyClicks(g.Editor(), QStringLiteral("changed"));
    QTest::keyClick(g.Editor(), Qt::Key_Escape);
    QTRY_VERIFY(!g.grid.Editing().EditorMode());
    QCOMPARE(g.grid.Cells().Text(0, 2), QStringLiteral("row 2"));
    // The cancel handler gets the stored text, not the typed one.
    QCOMPARE(g.cancels, QStringList{"0,2=row 2"});
    QVERIFY(g.setTexts.isEmpty());
    // The flag has to be down again once the cancel is over.
    QVERIFY(!g.grid.Editing().NoUpdateData());
  }

  void CtrlEnterMakesAListCell() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.SetRow(0);
    g.grid.SetCol(1);
    QTest::keyClick(&g.grid, Qt::Key_Return, Qt::ControlModifier);
    // The mask looks at voList alone, whatever other options the cell may have.
    QCOMPARE(g.grid.Cells().Options(1, 0) & voList, voList);
    QVERIFY(g.Editor());
    QVERIFY(g.Editor()->ListCell());
    // Ctrl+End puts the caret behind "note 0", so the Return that follows starts a new line there
    // wherever the caret stood when the editor opened.
    QTest::keyClick(g.Editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(g.Editor(), Qt::Key_Return);  // a new line, not the end of the edit
    QVERIFY(g.grid.Editing().EditorMode());
    QTest::keyClicks(g.Editor(), QStringLiteral("second line"));
    QTest::keyClick(g.Editor(), Qt::Key_Up);  // the caret moves, the grid's current cell stays
    QCOMPARE(g.grid.Row(), 0);
    QVERIFY(g.grid.Editing().EditorMode());
    QCOMPARE(g.Editor()->height(), TKSGInplaceEdit::kListEditorHeight);
    // Return alone is text in a list cell, so the edit is ended with Ctrl+Return.
    QTest::keyClick(g.Editor(), Qt::Key_Return, Qt::ControlModifier);
    QTRY_VERIFY(!g.grid.Editing().EditorMode());
    QCOMPARE(g.grid.Cells().Text(1, 0), QStringLiteral("note 0\r\nsecond line"));
    // Cells() takes column then row, the model's index() takes row then column: both lines look at
    // the same cell. The stored text joins the lines with CR LF, while the model shows them quoted
    // and separated by commas.
    QCOMPARE(g.grid.model()->index(0, 1).data().toString(), QStringLiteral("\"note 0\",\"second line\""));
  }

  void PlainCellUpKeyEndsTheEditAndMovesTheRow() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.SetRow(2);
    QTest::keyClick(&g.grid, Qt::Key_F2);
    QVERIFY(g.Editor());
    QTest::keyClick(g.Editor(), Qt::Key_Up);
    QTRY_VERIFY(!g.grid.Editing().EditorMode());
    QCOMPARE(g.grid.Row(), 1);
    // Leaving with Up stores the text like Return does, and the handler is called even though
    // nothing was changed.
    QCOMPARE(g.setTexts, QStringList{"0,2=row 2"});
  }

  void IntegerCellsTakeDigitsOnly() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.Cells().SetType(1, 1, TValueType::vtInteger);
    QCOMPARE(g.grid.Cells().Text(1, 1), QStringLiteral("0"));  // "note 1" has no leading digits
    g.grid.SetCol(1);
    g.grid.SetRow(1);
    QTest::keyClick(&g.grid, Qt::Key_F2);
    QVERIFY(g.Editor());
    QVERIFY(g.Editor()->IntegerCell());
    QTest::keyClicks(g.Editor(), QStringLiteral("4a-2"));
    // The letter and the minus sign are dropped, and the "0" the cell held is replaced, so 4 and 2
    // give "42" and not "042".
    QCOMPARE(g.Editor()->Text(), QStringLiteral("42"));
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    QTRY_VERIFY(!g.grid.Editing().EditorMode());
    QCOMPARE(g.grid.Cells().Text(1, 1), QStringLiteral("42"));
  }

  void ReadOnlyCellsAndColumnsDoNotOpen_data() {
    QTest::addColumn<bool>("readOnlyCell");
    QTest::addColumn<bool>("readOnlyColumn");
    QTest::addColumn<bool>("opens");
    QTest::newRow("editable") << false << false << true;
    // The cell's option and the column's flag each keep the editor shut on their own.
    QTest::newRow("read-only cell") << true << false << false;
    QTest::newRow("read-only column") << false << true << false;
  }
  void ReadOnlyCellsAndColumnsDoNotOpen() {
    QFETCH(bool, readOnlyCell);
    QFETCH(bool, readOnlyColumn);
    QFETCH(bool, opens);
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    if (readOnlyCell) g.grid.Cells().SetOptions(0, 0, voReadOnly);
    g.grid.Columns().Items(0)->SetReadOnly(readOnlyColumn);
    g.grid.SetRow(0);
    // CanEditShow() is asked before the key is sent, and its answer must agree with what Return
    // then does.
    QCOMPARE(g.grid.Editing().CanEditShow(), opens);
    QTest::keyClick(&g.grid, Qt::Key_Return);
    QCOMPARE(g.grid.Editing().EditorMode(), opens);
  }

  void ButtonCellsShowTheButtonInsteadOfTheEditor() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // The option is set before the cell becomes current, so moving there is what brings the button
    // up.
    g.grid.Cells().SetOptions(1, 1, voButton);
    g.grid.SetCol(1);
    g.grid.SetRow(1);
    QToolButton* button = g.grid.Editing().CellButton();
    QVERIFY(button);
    QVERIFY(g.grid.Editing().CellButtonShown());
    QCOMPARE(button->text(), QString(3, QChar(0x00B7)));
    const QRect cell = g.grid.visualRect(g.grid.model()->index(1, 1));
    // visualRect() answers in viewport coordinates, so the button's geometry has to be in those
    // too. It ends at the cell's right edge and is two pixels lower than the cell.
    QCOMPARE(button->geometry().right(), cell.right());
    QCOMPARE(button->height(), cell.height() - 2);
    QVERIFY(!g.grid.Editing().CanEditShow());
    // On a button cell Return counts as a click on the button and opens no editor. The mouse click
    // below brings the count to 2.
    QTest::keyClick(&g.grid, Qt::Key_Return);
    QCOMPARE(g.buttonClicks, 1);
    QVERIFY(!g.grid.Editing().EditorMode());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(g.buttonClicks, 2);
    g.grid.SetRow(0);
    QVERIFY(!g.grid.Editing().CellButtonShown());
    // With both options set, voReadOnly wins and the button stays hidden. The current cell was
    // moved away first, so coming back decides anew whether to show it.
    g.grid.Cells().SetOptions(1, 1, voButton | voReadOnly);
    g.grid.SetRow(1);
    QVERIFY(!g.grid.Editing().CellButtonShown());
  }

  void NarrowCellShowsNoButton() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    g.grid.Cells().SetOptions(1, 0, voButton);
    g.grid.Columns().Items(1)->SetWidth(10);
    g.grid.SetCol(1);
    g.grid.SetRow(0);
    // The button object exists even in a column 10 pixels wide; it is just not shown. Widening the
    // column to 60 shows it without any move of the current cell.
    QVERIFY(g.grid.Editing().CellButton());
    QVERIFY(!g.grid.Editing().CellButtonShown());
    g.grid.Columns().Items(1)->SetWidth(60);
    QVERIFY(g.grid.Editing().CellButtonShown());
  }

  void OwnerMayChangeTheTextTheEditorStartsWith() {
    EditedGrid g;
    QVERIFY(QTest::qWaitForWindowExposed(&g.grid));
    // The handler receives the stored text by reference and may rewrite it before the editor shows
    // it.
    g.grid.OnGetEditText = [](TKStringGrid*, int, int, QString& value) { value = QStringLiteral("<") + value + QStringLiteral(">"); };
    g.grid.SetRow(1);
    QTest::keyClick(&g.grid, Qt::Key_F2);
    QVERIFY(g.Editor());
    QCOMPARE(g.Editor()->Text(), QStringLiteral("<row 1>"));
  }

  void ClosingTheGridWithAnOpenEditorCallsNoOwner() {
    int ownerCalls = 0;
    {
      // Held by pointer in an inner block, the grid is destroyed at the closing brace while the
      // counter its handlers write to is still alive.
      auto grid = std::make_unique<EditedGrid>();
      QVERIFY(QTest::qWaitForWindowExposed(&grid->grid));
      grid->grid.OnSetEditText = [&ownerCalls](TKStringGrid*, int, int, const QString&) { ++ownerCalls; };
      grid->grid.OnSelChange = [&ownerCalls](TKStringGrid*) { ++ownerCalls; };
      QTest::keyClick(&grid->grid, Qt::Key_X);
      QVERIFY(grid->Editor());
      // Calls made while the window and the editor were opening do not count; from here on the
      // counter sees the destruction alone.
      ownerCalls = 0;
    }
    QCOMPARE(ownerCalls, 0);
  }
};

QTEST_MAIN(GridCellEditTest)
#include "GridCellEditTest.moc"
