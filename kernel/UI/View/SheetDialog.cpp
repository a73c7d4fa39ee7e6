/*
 * Builds the sheet's window from the kernel's table of functions and keeps it in step with the
 * plan. The constructor makes a list or a form for each page, and a control's position in widgets_
 * is the index by which the kernel knows it. A change goes to the kernel through Edited, then
 * Committed has it applied and RefreshPage reads the page back, so the screen shows what the
 * kernel made of the entry. On OK, accept first sends text that is still pending and keeps the
 * window open if the kernel refuses.
 */
#include "SheetDialog.h"

#include "UI/ControlLibrary.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <vector>

// The text is copied, which matters because a kernel text is valid only until the next kernel
// call. Null becomes an empty string.
QString FromKernel(const uint16_t* text) {
  return text ? QString::fromUtf16(reinterpret_cast<const char16_t*>(text)) : QString();
}

namespace {

// The pointer leads into the string's own buffer, so the string must stay alive and unchanged for
// as long as the kernel reads it.
const uint16_t* ToKernel(const QString& text) { return reinterpret_cast<const uint16_t*>(text.utf16()); }

// The font the kernel asks a control to show its text in, or none.
void ShowFont(QWidget& widget, const KernelUiControl& control) {
  // Without a face name the height, weight and slant are ignored too, and the widget keeps the
  // font it has.
  if (!control.fontFace) return;
  QFont font(FromKernel(control.fontFace));
  // Qt takes positive pixel sizes only, so -12 and 12 both give 12 pixels; 0 leaves the default
  // size.
  if (control.fontHeight != 0) font.setPixelSize(std::abs(control.fontHeight));
  // The weight is held to Qt's range: 950 becomes 900, and 0 leaves the weight normal.
  if (control.fontWeight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(control.fontWeight, 100, 900)));
  font.setItalic(control.fontItalic != 0);
  widget.setFont(font);
}

// An edit box whose drops the kernel takes: local files are offered as files, anything else as text.
class CDropLineEdit : public QLineEdit {
public:
  CDropLineEdit(const KernelUiSheet& sheet, int page, int index) : sheet_(sheet), page_(page), index_(index) {}

protected:
  // Links that are not local files are left out. A drag of web links alone therefore yields an
  // empty list and can still be offered as text.
  static QStringList Files(const QMimeData* data) {
    QStringList files;
    if (data->hasUrls())
      for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(QDir::toNativeSeparators(url.toLocalFile()));
    return files;
  }
  void dragEnterEvent(QDragEnterEvent* event) override {
    const QStringList files = Files(event->mimeData());
    const bool text = files.isEmpty() && event->mimeData()->hasText();
    if (sheet_.dragEnter && sheet_.dragEnter(sheet_.context, page_, index_, text ? 1 : 0, int32_t(files.size())))
      event->acceptProposedAction();
    else
      event->ignore();
  }
  // Qt sends moves only after the drag was accepted on entry, so the kernel's answer from then
  // stands and is not asked for again.
  void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
  void dropEvent(QDropEvent* event) override {
    const QStringList files = Files(event->mimeData());
    const QString text = files.isEmpty() ? event->mimeData()->text() : QString();
    std::vector<const uint16_t*> paths;
    // These pointers lead into the strings of `files`, which must not change before the drop call
    // returns. Two files make three entries, the last one null.
    for (const QString& file : files) paths.push_back(reinterpret_cast<const uint16_t*>(file.utf16()));
    paths.push_back(nullptr);
    // Files win over text: when both are dropped the text is passed as null. Without files the
    // kernel gets an array that holds just the closing null.
    const uint16_t* dropped = files.isEmpty() && event->mimeData()->hasText() ? reinterpret_cast<const uint16_t*>(text.utf16()) : nullptr;
    if (!sheet_.drop || !sheet_.drop(sheet_.context, page_, index_, dropped, paths.data())) {
      event->ignore();
      return;
    }
    event->acceptProposedAction();
    // The kernel has already written the drop to the plan, so the page is read back instead of
    // setting the text here.
    if (auto* dialog = dynamic_cast<CSheetDialog*>(window())) dialog->RefreshPage(page_);
  }

private:
  const KernelUiSheet& sheet_;
  int page_, index_;
};

class CEditWidget : public CParameterWidget {
public:
  CEditWidget(const KernelUiSheet& sheet, int page, int index)
      : CParameterWidget(sheet, page, index), edit_(sheet, page, index) {
    // textEdited reports typing but not setText, so showing a value does not come back as an edit.
    // Typing only informs the kernel; the plan is written once editing finishes, by Return or by
    // leaving the box.
    QObject::connect(&edit_, &QLineEdit::textEdited, [this](const QString& text) { Edited(text, 0, -1); });
    QObject::connect(&edit_, &QLineEdit::editingFinished, [this] { Committed(); });
  }
  QWidget* Widget() override { return &edit_; }
  void Show(const KernelUiControl& control) override {
    const QString text = FromKernel(control.text);
    // Setting an equal text would still move the cursor and drop the undo history, so it is
    // skipped.
    if (edit_.text() != text) edit_.setText(text);
    // accept sends the boxes marked as modified. The mark is cleared here because setText, which
    // would do it, may have been skipped.
    edit_.setModified(false);
    edit_.setEnabled(control.enabled != 0);
    // A formula that does not compile is drawn in red until it does.
    edit_.setStyleSheet(control.syntaxOk ? QString() : QStringLiteral("color: red"));
  }

private:
  CDropLineEdit edit_;
};

class CCheckBoxWidget : public CParameterWidget {
public:
  CCheckBoxWidget(const KernelUiSheet& sheet, int page, int index) : CParameterWidget(sheet, page, index) {
    box_.setTristate(false);
    // clicked is not emitted by setCheckState, so Show does not start another round of edit and
    // apply. A click is a finished entry and is committed at once.
    QObject::connect(&box_, &QCheckBox::clicked, [this](bool checked) {
      if (showing_) return;
      Edited(QString(), checked ? 1 : 0, -1);
      Committed();
    });
  }
  QWidget* Widget() override { return &box_; }
  void Show(const KernelUiControl& control) override {
    box_.setCheckState(control.check == 1 ? Qt::Checked : control.check == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    box_.setEnabled(control.enabled != 0);
  }

private:
  QCheckBox box_;
};

class CComboBoxWidget : public CParameterWidget {
public:
  CComboBoxWidget(const KernelUiSheet& sheet, int page, int index) : CParameterWidget(sheet, page, index) {
    // activated comes from a user's choice and not from setCurrentIndex, so Show can set the
    // selection without an edit going out.
    QObject::connect(&combo_, &QComboBox::activated, [this](int selection) {
      Edited(combo_.currentText(), 0, selection);
      Committed();
    });
  }
  QWidget* Widget() override { return &combo_; }
  void Show(const KernelUiControl& control) override {
    // Item texts are fetched again only when their number differs, which spares a kernel call per
    // item on other refreshes.
    if (combo_.count() != control.itemCount) {
      combo_.clear();
      for (int i = 0; i < control.itemCount; ++i)
        combo_.addItem(FromKernel(sheet_.controlItem(sheet_.context, page_, index_, i)));
    }
    // A selection of -1 leaves the box without a current entry.
    combo_.setCurrentIndex(control.selection);
    combo_.setEnabled(control.enabled != 0);
  }

private:
  QComboBox combo_;
};

// One button of a radio group; the group's box and its button group belong to the page.
class CRadioWidget : public CParameterWidget {
public:
  CRadioWidget(const KernelUiSheet& sheet, int page, int index) : CParameterWidget(sheet, page, index) {
    // Just the button that was clicked is reported, with check 1; the buttons it releases send
    // nothing.
    QObject::connect(&button_, &QRadioButton::clicked, [this] {
      Edited(QString(), 1, -1);
      Committed();
    });
  }
  QWidget* Widget() override { return &button_; }
  void Show(const KernelUiControl& control) override {
    button_.setText(FromKernel(control.text));
    // A value that names no button checks none, which an exclusive group would refuse.
    QButtonGroup* group = button_.group();
    if (group) group->setExclusive(false);
    button_.setChecked(control.check == 1);
    // Exclusivity has to return after the check is set, or a later click would leave two buttons
    // of the group checked.
    if (group) group->setExclusive(true);
    button_.setEnabled(control.enabled != 0);
  }

private:
  QRadioButton button_;
};

}  // namespace

CColourSwatch::CColourSwatch(QWidget* parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("colourButton"));
  setMinimumSize(48, 24);
  // It shows the plan's colour; the colour is edited through the page's parameters.
  setFocusPolicy(Qt::NoFocus);
}

void CColourSwatch::SetColour(std::uint32_t colour) {
  // Red is the low byte: 0xFF8040 gives red 64, green 128 and blue 255.
  colour_ = QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF));
  update();
}

void CColourSwatch::paintEvent(QPaintEvent* event) {
  // The button is painted first and the colour over it, so its frame stays visible around the
  // swatch. With an inset of 4, a button of 48 by 24 pixels shows 40 by 16 of colour.
  QToolButton::paintEvent(event);
  QPainter painter(this);
  const int inset = CZELColorButton::SwatchInset(hasFocus());
  painter.fillRect(rect().adjusted(inset, inset, -inset, -inset), colour_);
}

// Hands over the control's present content without writing the plan; that waits for Committed. An
// argument that does not apply to the kind of control is passed as empty text, 0 or -1.
void CParameterWidget::Edited(const QString& text, int check, int selection) {
  if (showing_) return;
  sheet_.edit(sheet_.context, page_, index_, ToKernel(text), check, selection);
}

void CParameterWidget::Committed() {
  if (showing_) return;
  sheet_.apply(sheet_.context, page_, index_);
  // The whole page is refreshed, not just this control, since applying one entry can change what
  // others show. Outside a CSheetDialog the cast gives null and nothing is refreshed.
  if (auto* dialog = dynamic_cast<CSheetDialog*>(Widget()->window())) dialog->RefreshPage(page_);
}

CZELListCtrl::CZELListCtrl(QWidget* parent) : QTableView(parent) {
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setShowGrid(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  verticalHeader()->hide();
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
}

void CZELListCtrl::AutoSizeColumns(int minimumWidth) {
  if (!model()) return;
  for (int column = 0; column < model()->columnCount(); ++column) {
    resizeColumnToContents(column);
    // The content decides the width unless it is below the minimum: 30 pixels with a minimum of 50
    // become 50, while a minimum of 0 changes nothing.
    setColumnWidth(column, std::max(columnWidth(column), minimumWidth));
  }
}

bool CZELListCtrl::NeedsTip(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  const QRect cell = visualRect(index);
  // Compares the width of the text with the cell and with the right edge of the view, so a cell
  // that is partly scrolled out counts as well.
  return ZELList::NeedsTip(cell.left(), cell.right(), viewport()->rect().right(),
                           fontMetrics().horizontalAdvance(index.data().toString()));
}

bool CZELListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = indexAt(help->pos());
    // A cell that needs no tip hides one left from its neighbour. The event is consumed either
    // way, so Qt's own tooltip handling does not run for the list.
    if (NeedsTip(index)) QToolTip::showText(help->globalPos(), index.data().toString(), viewport(), visualRect(index));
    else QToolTip::hideText();
    return true;
  }
  return QTableView::viewportEvent(event);
}

// The parameter widgets keep a reference to the sheet's table, so the table and its context must
// outlive the dialog.
CSheetDialog::CSheetDialog(const KernelUiSheet& sheet, QWidget* parent) : QDialog(parent), sheet_(sheet) {
  setObjectName(QStringLiteral("planSheet"));
  setWindowTitle(FromKernel(sheet.caption(sheet.context)));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("pages"));
  // Tabs scroll in one row rather than stacking.
  tabs_->setUsesScrollButtons(true);
  layout->addWidget(tabs_);
  // The page count is read once. widgets_, lists_ and the tabs share the page number as their
  // index, so pages must be added in kernel order.
  const int pages = sheet.pageCount(sheet.context);
  widgets_.resize(static_cast<std::size_t>(pages));
  lists_.assign(static_cast<std::size_t>(pages), nullptr);
  for (int page = 0; page < pages; ++page) {
    const QString title = FromKernel(sheet.pageTitle(sheet.context, page));
    const int count = sheet.controlCount(sheet.context, page);
    if (const int columns = sheet.listColumnCount(sheet.context, page); columns > 0) {
      auto* list = new CZELListCtrl;
      // The last page has a fixed name; with five pages a list on page 4 is "parameterList" and
      // one on page 1 is "list:1".
      list->setObjectName(page + 1 == pages ? QStringLiteral("parameterList") : QStringLiteral("list:%1").arg(page));
      auto* model = new QStandardItemModel(0, columns, list);
      for (int column = 0; column < columns; ++column)
        model->setHeaderData(column, Qt::Horizontal, FromKernel(sheet.listColumnTitle(sheet.context, page, column)));
      list->setModel(model);
      lists_[static_cast<std::size_t>(page)] = model;
      tabs_->addTab(list, title);
      // A list page gets no form and no parameter widgets: its entry in widgets_ stays empty, and
      // RefreshPage fills the model instead.
      continue;
    }
    auto* area = new QScrollArea;
    auto* form = new QWidget;
    auto* rows = new QFormLayout(form);
    forms_[page] = rows;
    // A tool page's picture of its cutter, drawn by the kernel.
    if (sheet.picture) {
      // This first drawing just finds out whether the page has a picture, and its pixels are
      // discarded. RefreshPicture draws the one that is shown.
      std::vector<uint32_t> pixels(static_cast<std::size_t>(kPagePictureWidth) * kPagePictureHeight);
      if (sheet.picture(sheet.context, page, kPagePictureWidth, kPagePictureHeight, pixels.data())) {
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("picture"));
        picture->setFixedSize(kPagePictureWidth, kPagePictureHeight);
        picture->setFrameShape(QFrame::StyledPanel);
        rows->addRow(picture);
        pictures_[page] = picture;
      }
    }
    if (uint32_t colour = 0; sheet.colourButton && sheet.colourButton(sheet.context, page, &colour)) {
      auto* swatch = new CColourSwatch;
      swatch->SetColour(colour);
      rows->addRow(QStringLiteral("Colour"), swatch);
      swatches_[page] = swatch;
    }
    // A tool page's recently used tools: choosing one puts its tool into the plan.
    if (int32_t selected = -1, enabled = 0;
        sheet.recentToolCount && sheet.recentToolCount(sheet.context, page, &selected, &enabled) >= 0) {
      // A count of 0 still makes the box, because later refreshes can fill it; -1 means that the
      // page has no such list.
      auto* tools = new QComboBox;
      tools->setObjectName(QStringLiteral("recentTools"));
      rows->addRow(QStringLiteral("Recent tools"), tools);
      recentTools_[page] = tools;
      connect(tools, &QComboBox::activated, this, [this, page](int item) {
        // Choosing a tool changes parameters of the page, so the controls are read back, but only
        // if the kernel took the choice.
        if (sheet_.chooseRecentTool(sheet_.context, page, item)) RefreshPage(page);
      });
    }
    // Consecutive radio buttons of one parameter are one group, boxed under the parameter's name.
    QGroupBox* radioBox = nullptr;
    QButtonGroup* radioGroup = nullptr;
    int radioParameter = 0;
    for (int index = 0; index < count; ++index) {
      // Starts zeroed, so a field the kernel does not fill reads as 0 or null.
      KernelUiControl control{};
      sheet.control(sheet.context, page, index, &control);
      std::unique_ptr<CParameterWidget> widget;
      switch (control.kind) {
        case KERNEL_UI_CHECK_BOX: widget = std::make_unique<CCheckBoxWidget>(sheet, page, index); break;
        case KERNEL_UI_COMBO_BOX: widget = std::make_unique<CComboBoxWidget>(sheet, page, index); break;
        case KERNEL_UI_RADIO: widget = std::make_unique<CRadioWidget>(sheet, page, index); break;
        // An unknown kind also becomes an edit box, so every control index has its widget.
        default: widget = std::make_unique<CEditWidget>(sheet, page, index); break;
      }
      if (control.kind == KERNEL_UI_RADIO) {
        // A change of parameter or a control of another kind ends a group. Radios of parameters
        // 10, 10 and 11 make two boxes; an edit box between two radios of 10 splits them as well.
        if (!radioBox || radioParameter != control.parameter) {
          radioBox = new QGroupBox(FromKernel(control.label));
          radioBox->setObjectName(QStringLiteral("parameter:%1").arg(control.parameter));
          new QVBoxLayout(radioBox);
          radioGroup = new QButtonGroup(radioBox);
          radioParameter = control.parameter;
          rows->addRow(radioBox);
        }
        auto* button = static_cast<QRadioButton*>(widget->Widget());
        // The name uses the number of buttons already in the group, so it must be set before
        // addButton: the first two of parameter 10 are "radio:10:0" and "radio:10:1".
        button->setObjectName(QStringLiteral("radio:%1:%2").arg(control.parameter).arg(radioGroup->buttons().size()));
        radioGroup->addButton(button);
        radioBox->layout()->addWidget(button);
      } else {
        radioBox = nullptr;
        widget->Widget()->setObjectName(QStringLiteral("parameter:%1").arg(control.parameter));
        rows->addRow(FromKernel(control.label), widget->Widget());
      }
      // The position must equal the kernel's control index, by which RefreshPage and accept look
      // the widget up.
      widgets_[static_cast<std::size_t>(page)].push_back(widget.get());
      // The Qt control is a member of this object as well as a child of the form. It must be
      // destroyed before the form deletes its children; the dialog's members go before its QDialog
      // base, which keeps that order.
      owned_.push_back(std::move(widget));
    }
    // The label is asked for here alone; RefreshReadout later updates the text and the visibility.
    if (const uint16_t* label = nullptr; sheet.readout && sheet.readout(sheet.context, page, &label, nullptr)) {
      auto* readout = new QLabel;
      readout->setObjectName(QStringLiteral("readout"));
      rows->addRow(FromKernel(label), readout);
      readouts_[page] = readout;
    }
    area->setWidget(form);
    area->setWidgetResizable(true);
    tabs_->addTab(area, title);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &CSheetDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSheetDialog::reject);
  layout->addWidget(buttons);
  // Connected after the tabs are added, because adding the first tab already emits currentChanged
  // and would activate a half-built sheet.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int page) { Activate(page); });
  for (int page = 0; page < pages; ++page) RefreshPage(page);
  // Refreshing a list page activates it in the kernel, so the first page is activated last to
  // match the tab on screen.
  Activate(0);
  resize(560, 480);
  // The timed click takes the same way as a user's OK. It comes once, so if the kernel refuses the
  // entries the sheet stays open.
  if (sheet.autoAcceptMilliseconds > 0) QTimer::singleShot(sheet.autoAcceptMilliseconds, ok_, &QPushButton::click);
}

void CSheetDialog::Activate(int page) {
  // Qt reports -1 when no tab is current.
  if (page < 0) return;
  sheet_.activate(sheet_.context, page);
  RefreshPage(page);
}

void CSheetDialog::RefreshPage(int page) {
  // accept may pass -1 here when the kernel named no page.
  if (page < 0 || static_cast<std::size_t>(page) >= widgets_.size()) return;
  if (QStandardItemModel* model = lists_[static_cast<std::size_t>(page)]) {
    // A list page is made the kernel's active page before its rows are read, even when another tab
    // is in front. A form page is refreshed without this.
    sheet_.activate(sheet_.context, page);
    // Setting the count drops surplus rows. The model owns its items and deletes an old one when
    // setItem replaces it.
    model->setRowCount(sheet_.listRowCount(sheet_.context, page));
    for (int row = 0; row < model->rowCount(); ++row)
      for (int column = 0; column < model->columnCount(); ++column)
        model->setItem(row, column, new QStandardItem(FromKernel(sheet_.listCell(sheet_.context, page, row, column))));
    if (auto* list = dynamic_cast<CZELListCtrl*>(tabs_->widget(page))) list->AutoSizeColumns(0);
    return;
  }
  for (std::size_t index = 0; index < widgets_[static_cast<std::size_t>(page)].size(); ++index) {
    KernelUiControl control{};
    sheet_.control(sheet_.context, page, static_cast<int>(index), &control);
    CParameterWidget& widget = *widgets_[static_cast<std::size_t>(page)][index];
    widget.Show(control);
    widget.Widget()->setToolTip(FromKernel(control.tip));
    ShowFont(*widget.Widget(), control);
    // A hidden control takes its label with it; a radio button is one line of its group.
    if (control.kind == KERNEL_UI_RADIO) widget.Widget()->setVisible(control.hidden == 0);
    else if (const auto form = forms_.find(page); form != forms_.end()) form->second->setRowVisible(widget.Widget(), control.hidden == 0);
  }
  RefreshPicture(page);
  RefreshReadout(page);
  if (const auto tools = recentTools_.find(page); tools != recentTools_.end()) {
    int32_t selected = -1, enabled = 0;
    const int32_t count = sheet_.recentToolCount(sheet_.context, page, &selected, &enabled);
    QComboBox* combo = tools->second;
    // Clearing and refilling would emit index changes; the blocker holds them back until the end
    // of this block.
    const QSignalBlocker quiet(combo);
    combo->clear();
    for (int32_t item = 0; item < count; ++item) combo->addItem(FromKernel(sheet_.recentTool(sheet_.context, page, item)));
    combo->setCurrentIndex(selected);
    combo->setEnabled(enabled != 0);
  }
  if (const auto swatch = swatches_.find(page); swatch != swatches_.end()) {
    uint32_t colour = 0;
    // When the kernel gives no colour, the swatch keeps the last one.
    if (sheet_.colourButton(sheet_.context, page, &colour)) swatch->second->SetColour(colour);
  }
}

void CSheetDialog::RefreshPicture(int page) {
  const auto found = pictures_.find(page);
  if (found == pictures_.end()) return;
  // In this format each 32-bit pixel is 0xAARRGGBB, the layout the kernel draws in, so it can
  // write straight into the image.
  QImage image(kPagePictureWidth, kPagePictureHeight, QImage::Format_ARGB32);
  const auto pixels = reinterpret_cast<uint32_t*>(image.bits());
  // The rows of a QImage of 32-bit pixels are packed: the kernel's rows from the top fill it as they are.
  if (!sheet_.picture(sheet_.context, page, kPagePictureWidth, kPagePictureHeight, pixels)) return;
  // Reached only after a successful drawing; otherwise the label keeps its previous picture.
  found->second->setPixmap(QPixmap::fromImage(image));
}

void CSheetDialog::RefreshReadout(int page) {
  const auto found = readouts_.find(page);
  if (found == readouts_.end()) return;
  int32_t hidden = 0;
  const uint16_t* text = sheet_.readout(sheet_.context, page, nullptr, &hidden);
  found->second->setText(FromKernel(text));
  // The whole row goes, label included, when there is no text or the kernel marks the value
  // hidden.
  forms_[page]->setRowVisible(found->second, text && hidden == 0);
}

void CSheetDialog::accept() {
  // Entries typed but not yet left are the user's too.
  for (std::size_t page = 0; page < widgets_.size(); ++page)
    for (std::size_t index = 0; index < widgets_[page].size(); ++index)
      if (auto* edit = qobject_cast<QLineEdit*>(widgets_[page][index]->Widget()); edit && edit->isModified()) {
        // This only hands over the text. It must come before the kernel's accept, which would
        // otherwise decide on the older entry.
        sheet_.edit(sheet_.context, static_cast<int>(page), static_cast<int>(index), ToKernel(edit->text()), 0, -1);
        // Without this, a second OK after a refusal would send the same text again.
        edit->setModified(false);
      }
  // Both start at -1, so a refusal that names no page or control moves neither the tab nor the
  // focus.
  int32_t page = -1, index = -1;
  if (!sheet_.accept(sheet_.context, &page, &index)) {
    if (page >= 0 && page < tabs_->count()) tabs_->setCurrentIndex(page);
    // Changing the tab already refreshes the page, but no signal comes when the refused page is in
    // front, so it is refreshed here too.
    RefreshPage(page);
    // The index is checked against the page's widgets because a list page has none. The focus is
    // set after the tab change, when the control is in view.
    if (page >= 0 && static_cast<std::size_t>(page) < widgets_.size() && index >= 0 &&
        static_cast<std::size_t>(index) < widgets_[static_cast<std::size_t>(page)].size())
      widgets_[static_cast<std::size_t>(page)][static_cast<std::size_t>(index)]->Widget()->setFocus();
    return;
  }
  // Closes the sheet with OK, and is reached only once the kernel has taken the entries.
  QDialog::accept();
}
