// The tool editor over a tool table: what it shows, and adding, deleting, copying from the library, editing
// and swapping tools by dragging, all in place.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "controls/ColumnGrid.h"
#include "controls/ColumnGridCursor.h"
#include "controls/GridCellEdit.h"
#include "controls/SpinSliderEdit.h"
#include "controls/WindowPositions.h"
#include "forms/ToolEditor.h"
#include "model/ToolOffsets.h"

namespace {

// Tools are numbered from 1 and the list from 0, so list entry 0 becomes tool 1. Description,
// diameter and type are the values set here; a test that depends on a length or flute length has
// to set it itself.
void FillTools(TToolOffsets& tools, const QList<std::tuple<QString, double, TCutterTypes>>& list) {
  tools.SetCount(static_cast<int>(list.size()));
  for (int i = 0; i < list.size(); ++i) {
    TToolData& tool = tools.GetItemData(i + 1);
    tool.SetDescription(std::get<0>(list[i]));
    tool.SetDiameter(std::get<1>(list[i]));
    tool.SetToolType(std::get<2>(list[i]));
  }
}

// Columns are found by name, not position, so this also reads columns the grid does not display:
// the tests read five while the layout shows two. Rows start at 0 with no heading row, so row r
// holds tool r + 1.
QStringList Column(TKStringGrid* grid, const char* name) {
  QStringList texts;
  TKGridColumn* column = grid->Columns().ColumnByName(QString::fromLatin1(name));
  for (int r = 0; r < grid->Cells().RowCount(); ++r) texts << column->Values(r);
  return texts;
}

// Reads the table itself, not the grid, so a test can compare the two and notice when one was
// updated without the other.
QStringList Descriptions(const TToolOffsets& tools) {
  QStringList texts;
  for (int i = 1; i <= tools.Count(); ++i) texts << tools.GetItemData(i).Description();
  return texts;
}

}  // namespace

class ToolEditorTest : public QObject {
  Q_OBJECT
private:
  // One directory serves the whole run, so it outlives each editor that init creates.
  QTemporaryDir settings_;
  // The editor works on these through plain pointers. They are declared before editor_ so that
  // they are destroyed after it; keep that order.
  TToolOffsets tools_, library_;
  std::unique_ptr<TToolEditor> editor_;

private slots:
  // Runs before every data row as well as every plain test, so each starts with three tools, tool
  // 2 current and a newly made editor.
  void init() {
    // Set before the editor is created, so that settings looked up under the user's configuration
    // directory go to the temporary one.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings_.path()));
    // The three tools differ in type and diameter, so a swap or a wrong row shows up. The third
    // has no description, which brings up the panel's placeholder text.
    FillTools(tools_, {{"6mm ball", 6, TCutterTypes::ctBallNose},
                       {"3mm slot", 3, TCutterTypes::ctSlotMill},
                       {"", 1.5, TCutterTypes::ctEndMill}});
    // Counted from 1: tool 2 is grid row 1, the row the editor selects when shown. Tests that
    // never call SetRow act on this tool.
    tools_.SetCurrentIndex(2);
    FillTools(library_, {{"lib ball 10", 10, TCutterTypes::ctBallNose}, {"lib slot 8", 8, TCutterTypes::ctSlotMill}});
    editor_ = std::make_unique<TToolEditor>();
    // Both tables are attached before show(), because showing the editor is what fills the grid,
    // selects the current tool and fixes the state Cancel returns to.
    editor_->ToolOffsets = &tools_;
    editor_->LibraryOffsets = &library_;
    editor_->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_.get()));
  }
  // The editor goes before the next init refills the tables it points to.
  void cleanup() { editor_.reset(); }

  void ShowsTheTableAndSelectsTheCurrentTool() {
    TKStringGrid* grid = editor_->Grid();
    QCOMPARE(grid->Cells().RowCount(), 3);
    QCOMPARE(Column(grid, "ToolNoCol"), (QStringList{"1", "2", "3"}));
    QCOMPARE(Column(grid, "DescriptionCol"), (QStringList{"6mm ball", "3mm slot", ""}));
    // The mark is "F" for the current tool and a single space, not an empty string, for the
    // others.
    QCOMPARE(Column(grid, "ActiveCol"), (QStringList{" ", "F", " "}));
    QCOMPARE(Column(grid, "DiameterCol"), (QStringList{"6.000", "3.000", "1.500"}));
    QCOMPARE(Column(grid, "TypeCol"), (QStringList{"Ball Nose", "Slot Mill", "End Mill"}));
    QCOMPARE(grid->ColumnLayout().Visible().Count(), 2);
    // With one fixed column of the two shown, the description is column 1, the one that is edited
    // in place.
    QCOMPARE(grid->FixedCols(), 1);
    QCOMPARE(grid->Row(), 1);
    QCOMPARE(editor_->ToolNumText()->text(), QStringLiteral("Tool 2"));
    QCOMPARE(editor_->ToolDescriptionText()->text(), QStringLiteral("3mm slot"));
    // The grid names the exact type, "Slot Mill", while the side panel reduces it to the cutter's
    // shape, "Flat".
    QCOMPARE(editor_->ToolTypeGroup()->currentText(), QStringLiteral("Flat"));
    QCOMPARE(editor_->DiameterEdit()->text(), QStringLiteral("3.000"));
    QCOMPARE(editor_->ChooseLibTool()->count(), 2);
    // No library tool is preselected; -1 is also where the box returns after each copy.
    QCOMPARE(editor_->ChooseLibTool()->currentIndex(), -1);
    QCOMPARE(editor_->Positions()->GetSectionName(), QStringLiteral("ToolEditor"));
    QCOMPARE(grid->DragCursor(), crDragCopy);  // dragging a tool onto another shows the copy cursor
    grid->SetRow(2);
    QCOMPARE(editor_->ToolDescriptionText()->text(), QStringLiteral("(No Description)"));
    QCOMPARE(editor_->ToolTypeGroup()->currentText(), QStringLiteral("Flat"));  // any type other than ball nose
  }

  void PictureFollowsTheSelectedToolsType_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("ball");
    QTest::newRow("ball nose") << 0 << true;
    QTest::newRow("slot mill") << 1 << false;
    QTest::newRow("end mill shows flat") << 2 << false;
  }
  void PictureFollowsTheSelectedToolsType() {
    QFETCH(int, row);
    QFETCH(bool, ball);
    editor_->Grid()->SetRow(row);
    // isVisible() is true only when the parents are shown too, so this relies on init having shown
    // the editor.
    QCOMPARE(editor_->BallImage()->isVisible(), ball);
    QCOMPARE(editor_->SlotImage()->isVisible(), !ball);
    QVERIFY(!editor_->BallImage()->pixmap().isNull());
  }

  void PicturesDifferAtTheCuttingEnd() {
    const QImage ball = TToolEditor::CutterPicture(true).toImage();
    const QImage slot = TToolEditor::CutterPicture(false).toImage();
    // Equal sizes are needed for the checks below, which look up the same pixel in both pictures.
    QCOMPARE(ball.size(), slot.size());
    // Near the bottom corners the flat end has metal where the ball end has curved away.
    const QPoint corner(13, ball.height() - 8);
    // Alpha 0 is fully transparent, so nothing is drawn there; on the flat end anything above 200
    // of 255 counts as metal, which leaves room for a softened edge.
    QCOMPARE(qAlpha(ball.pixel(corner)), 0);
    QVERIFY(qAlpha(slot.pixel(corner)) > 200);
    // On the axis at the tip both have metal; the shanks are the same.
    QVERIFY(qAlpha(ball.pixel(24, ball.height() - 8)) > 200);
    QCOMPARE(ball.copy(0, 0, ball.width(), 36), slot.copy(0, 0, slot.width(), 36));
  }

  void GridMenuOffersGenerateDescriptionWhichChangesNothing() {
    TKStringGrid* grid = editor_->Grid();
    grid->SetRow(1);
    // A keyboard request carries no usable pointer position, so the menu has to open without one.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(grid, &request);
    QMenu* menu = editor_->PopupMenu();
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("< Generate Description "));
    menu->actions().first()->trigger();
    // Triggering an action from code does not close its menu, so the menu is closed here
    // explicitly.
    menu->close();
    QCOMPARE(Descriptions(tools_), (QStringList{"6mm ball", "3mm slot", ""}));
  }

  void EditingOffShowsReadOnlyCaption_data() {
    QTest::addColumn<bool>("enable");
    QTest::addColumn<QString>("caption");
    QTest::newRow("off") << false << "Tool Editor (Red only)";
    QTest::newRow("on") << true << "Tool Editor";
  }
  void EditingOffShowsReadOnlyCaption() {
    QFETCH(bool, enable);
    QFETCH(QString, caption);
    editor_->EnableEditing(enable);
    QCOMPARE(editor_->windowTitle(), caption);
    QCOMPARE(editor_->OkButton()->isEnabled(), enable);
  }

  void AddAppendsADefaultTool() {
    editor_->AddTool();
    QCOMPARE(tools_.Count(), 4);
    QCOMPARE(editor_->Grid()->Cells().RowCount(), 4);
    QCOMPARE(Column(editor_->Grid(), "ToolNoCol").last(), QStringLiteral("4"));
  }

  void DeleteAsksAndRemovesOnYes_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // The answer travels as an int and is cast back to a button in the test. Only Yes removes the
    // tool; Cancel counts as No.
    QTest::newRow("yes") << int(QMessageBox::Yes) << QStringList{"6mm ball", ""};
    QTest::newRow("no") << int(QMessageBox::No) << QStringList{"6mm ball", "3mm slot", ""};
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringList{"6mm ball", "3mm slot", ""};
  }
  void DeleteAsksAndRemovesOnYes() {
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    QString asked;
    // Stands in for the message box, which would otherwise wait for a user, and records the
    // question.
    editor_->AskDelete = [&](const QString& question) {
      asked = question;
      return static_cast<QMessageBox::StandardButton>(answer);
    };
    editor_->DeleteTool();
    // The question ends after the tool's name here. In a window whose plans use the tool, the
    // plans are listed after it.
    QCOMPARE(asked, QStringLiteral("Delete Tool: 3mm slot ?"));
    QCOMPARE(Descriptions(tools_), left);
    QCOMPARE(editor_->Grid()->Cells().RowCount(), left.size());
  }

  // Deleting the selected tool takes the grid's last row; when that row is the current one the grid moves the
  // current row up while removing it. The editor shows the tool now in the selected row and paints as many rows
  // as tools are left, down to none.
  void DeletingTheSelectedToolKeepsTheGridWhole_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<QString>("shown");
    QTest::newRow("last of three") << 2 << QStringList{"6mm ball", "3mm slot"} << "3mm slot";
    // Row 1 stays selected and tool 3 moves up into it; its empty description shows as the
    // placeholder.
    QTest::newRow("middle of three") << 1 << QStringList{"6mm ball", ""} << "(No Description)";
    QTest::newRow("first of three") << 0 << QStringList{"3mm slot", ""} << "3mm slot";
  }
  void DeletingTheSelectedToolKeepsTheGridWhole() {
    QFETCH(int, row);
    QFETCH(QStringList, left);
    QFETCH(QString, shown);
    QPushButton* remove = nullptr;
    // The button is found by its caption and clicked, so the test covers the button's connection
    // as well as the deletion.
    for (QPushButton* button : editor_->findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Delete")) remove = button;
    QVERIFY(remove);
    editor_->AskDelete = [](const QString&) { return QMessageBox::Yes; };
    editor_->Grid()->SetRow(row);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(Descriptions(tools_), left);
    QCOMPARE(Column(editor_->Grid(), "DescriptionCol"), left);
    QCOMPARE(editor_->ToolDescriptionText()->text(), shown);
    // grab() paints at once, so a grid still counting the removed row would be caught reading it
    // here.
    QVERIFY(!editor_->Grid()->grab().isNull());
    // The count is read once, at the start: two tools left give two clicks, each deleting
    // whichever tool is then selected.
    for (int n = tools_.Count(); n > 0; --n) QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(tools_.Count(), 0);
    QCOMPARE(editor_->Grid()->Cells().RowCount(), 0);
    QVERIFY(!editor_->grab().isNull());
  }


  // The current tool (marked "F", drawn bold) stays on its tool when an earlier one is deleted, and on the last
  // tool when the current last one goes; it was left on the tool that moved up into its number, or past the end
  // with no tool marked.
  void DeletingAToolKeepsTheCurrentToolMarked_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("marks");
    QTest::addColumn<QString>("currentTool");
    // Tool 2 is current and tool 1 goes: the current number drops to 1, so the mark moves to row 0
    // but stays on "3mm slot".
    QTest::newRow("an earlier tool") << 2 << 0 << QStringList{"F", " "} << "3mm slot";
    // Number 3 no longer exists after the deletion, so the current number falls back to 2, the new
    // last tool.
    QTest::newRow("the current last tool") << 3 << 2 << QStringList{" ", "F"} << "3mm slot";
    QTest::newRow("a later tool") << 2 << 2 << QStringList{" ", "F"} << "3mm slot";
    // The number stays 2, which now belongs to the former tool 3, the one without a description.
    QTest::newRow("the current tool, the next moves up") << 2 << 1 << QStringList{" ", "F"} << "";
  }
  void DeletingAToolKeepsTheCurrentToolMarked() {
    QFETCH(int, current);
    QFETCH(int, row);
    QFETCH(QStringList, marks);
    QFETCH(QString, currentTool);
    // The current tool and the selected row are separate: this sets the first, SetRow below the
    // second, and DeleteTool acts on the selected row.
    tools_.SetCurrentIndex(current);
    editor_->AskDelete = [](const QString&) { return QMessageBox::Yes; };
    editor_->Grid()->SetRow(row);
    editor_->DeleteTool();
    QCOMPARE(Column(editor_->Grid(), "ActiveCol"), marks);
    QCOMPARE(tools_.CurrentData().Description(), currentTool);
  }

  // Cancel, or Escape, puts the table back as the editor showed it, whatever was added, deleted, edited or
  // copied; OK keeps the changes (the table is edited in place).
  void CancelPutsTheTableBackAsItWasShown_data() {
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel") << true << false;
    QTest::newRow("Escape") << true << true;
    QTest::newRow("OK") << false << false;
  }
  void CancelPutsTheTableBackAsItWasShown() {
    QFETCH(bool, cancel);
    QFETCH(bool, escape);
    editor_->AskDelete = [](const QString&) { return QMessageBox::Yes; };
    editor_->Grid()->SetRow(0);
    // The edits overlap on purpose of coverage: tool 1 gets 14 mm and is then overwritten by the
    // library's 8 mm slot mill, and tool 3 is deleted and a new one added. The count is 3 again,
    // so comparing counts alone would not show whether Cancel restored anything.
    editor_->DiameterEdit()->SetValueFloat(14);
    editor_->ChooseLibTool()->setCurrentIndex(1);
    emit editor_->ChooseLibTool()->activated(1);
    editor_->Grid()->SetRow(2);
    editor_->DeleteTool();
    editor_->AddTool();
    tools_.SetCurrentIndex(3);
    // Taken before the dialog closes, as the state OK has to leave untouched.
    const QStringList edited = Descriptions(tools_);
    if (!cancel) QTest::mouseClick(editor_->OkButton(), Qt::LeftButton);
    else if (escape) QTest::keyClick(editor_.get(), Qt::Key_Escape);
    else QTest::mouseClick(editor_->CancelButton(), Qt::LeftButton);
    QVERIFY(!editor_->isVisible());
    QCOMPARE(editor_->result(), cancel ? int(QDialog::Rejected) : int(QDialog::Accepted));
    if (!cancel) {
      QCOMPARE(Descriptions(tools_), edited);
      QCOMPARE(tools_.CurrentIndex(), 3);
      return;
    }
    QCOMPARE(Descriptions(tools_), (QStringList{"6mm ball", "3mm slot", ""}));
    // Descriptions alone would not prove the restore: diameter, type and the current number must
    // come back as well.
    QCOMPARE(tools_.GetItemData(1).Diameter(), 6.0);
    QCOMPARE(tools_.GetItemData(1).ToolType(), TCutterTypes::ctBallNose);
    QCOMPARE(tools_.GetItemData(3).Diameter(), 1.5);
    QCOMPARE(tools_.CurrentIndex(), 2);
  }

  // A table shown empty stays empty after Cancel.
  void CancelPutsAnEmptyTableBackEmpty() {
    // init showed the editor with three tools. Hiding it, emptying the table and showing it again
    // makes the empty table the state that Cancel restores.
    editor_->hide();
    tools_.SetCount(0);
    editor_->show();
    editor_->AddTool();
    QCOMPARE(tools_.Count(), 1);
    QTest::mouseClick(editor_->CancelButton(), Qt::LeftButton);
    QCOMPARE(tools_.Count(), 0);
  }

  void LibraryChoiceCopiesTheStandardTool() {
    editor_->Grid()->SetRow(0);
    editor_->ChooseLibTool()->setCurrentIndex(1);
    // setCurrentIndex() does not send activated(), which Qt reserves for a user's choice, so the
    // test sends it. Index 1 is library tool 2.
    emit editor_->ChooseLibTool()->activated(1);
    QCOMPARE(tools_.GetItemData(1).Description(), QStringLiteral("lib slot 8"));
    QCOMPARE(tools_.GetItemData(1).Diameter(), 8.0);
    QCOMPARE(Column(editor_->Grid(), "DescriptionCol").first(), QStringLiteral("lib slot 8"));
    // Cleared after the copy, so the box works as a command and not as a record of where the tool
    // came from.
    QCOMPARE(editor_->ChooseLibTool()->currentIndex(), -1);
    QCOMPARE(library_.GetItemData(2).Description(), QStringLiteral("lib slot 8"));
  }

  void DropSwapsTheSelectedToolWithTheOneUnderThePointer() {
    TKStringGrid* grid = editor_->Grid();
    grid->SetRow(0);
    QVERIFY(!editor_->CanDropAt(0, 0));  // onto itself
    QVERIFY(!editor_->CanDropAt(1, 2));  // over the description column
    // Arguments are column, then row. Three tools fill rows 0 to 2, so row 3 is the first one past
    // the end.
    QVERIFY(!editor_->CanDropAt(0, 3));  // below the last tool
    QVERIFY(editor_->CanDropAt(0, 2));
    // Whole tools change places, not just their names: tool 1 (6 mm ball) and tool 3 (1.5 mm end
    // mill) swap, and tool 2 between them stays.
    editor_->DropOnRow(2);
    QCOMPARE(Descriptions(tools_), (QStringList{"", "3mm slot", "6mm ball"}));
    QCOMPARE(tools_.GetItemData(3).Diameter(), 6.0);
    QCOMPARE(tools_.GetItemData(1).ToolType(), TCutterTypes::ctEndMill);
  }

  void SidePanelWritesTheSelectedTool() {
    editor_->Grid()->SetRow(0);
    // Setting the value from code is enough to write it through to the table and the grid, with no
    // signal sent by hand as the combo boxes need.
    editor_->DiameterEdit()->SetValueFloat(12.5);
    QCOMPARE(tools_.GetItemData(1).Diameter(), 12.5);
    QCOMPARE(Column(editor_->Grid(), "DiameterCol").first(), QStringLiteral("12.500"));
    editor_->FluteEdit()->SetValueFloat(20);
    QCOMPARE(tools_.GetItemData(1).FluteLength(), 20.0);
    // The box's own index is not moved first, so the type has to come from the signal's argument.
    emit editor_->ToolTypeGroup()->activated(1);
    QCOMPARE(tools_.GetItemData(1).ToolType(), TCutterTypes::ctSlotMill);
    QCOMPARE(tools_.GetItemData(2).Diameter(), 3.0);  // the others stay
  }

  void DescriptionIsEditedInTheGrid() {
    TKStringGrid* grid = editor_->Grid();
    // The grid needs the focus and column 1 current, because F2 opens the in-place editor on the
    // current cell.
    grid->setFocus();
    grid->SetRow(2);
    QCOMPARE(grid->Col(), 1);
    QTest::keyClick(grid, Qt::Key_F2);
    QVERIFY(grid->Editing().InplaceEditor());
    grid->Editing().InplaceEditor()->SetText(QStringLiteral("2mm drill"));
    // Return goes to the in-place editor, not to the grid, and commits the text; the closing is
    // then waited for before the table is read.
    QTest::keyClick(grid->Editing().InplaceEditor(), Qt::Key_Return);
    QTRY_VERIFY(!grid->Editing().EditorMode());
    QCOMPARE(tools_.GetItemData(3).Description(), QStringLiteral("2mm drill"));
    QCOMPARE(editor_->ToolDescriptionText()->text(), QStringLiteral("2mm drill"));
  }

  void InchUnitsShowTheDiameterInInches() {
    editor_->SetUnits(TUnits::Inch);
    editor_->Grid()->SetRow(0);
    // The table stays in millimetres and only the display converts: 6 / 25.4 = 0.23622.
    QCOMPARE(Column(editor_->Grid(), "DiameterCol").first(), FormatLength(TUnits::Inch, 6));
    QCOMPARE(editor_->DiameterEdit()->text(), QStringLiteral("0.23622"));
  }
};

QTEST_MAIN(ToolEditorTest)
#include "ToolEditorTest.moc"
