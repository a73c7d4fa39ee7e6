#include "forms/ArchivePropertiesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeZone>
#include <QVBoxLayout>

#include "base/MainMessages.h"
#include "model/EntityTypeNames.h"

namespace {

// The locale's long date and time format without its time-zone field: the archive holds the writer's local
// time and not its zone, so naming this computer's zone would be wrong. Quoted text is kept as it stands.
QString LongFormatWithoutZone(const QLocale& locale) {
  const QString format = locale.dateTimeFormat(QLocale::LongFormat);
  QString kept;
  bool quoted = false;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (quoted || c != u't') {
      kept += c;
      continue;
    }
    while (i + 1 < format.size() && format[i + 1] == u't') ++i;
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
  }
  return kept;
}

}  // namespace

QString LongDateText(double date) {
  const QDateTime local = DateTimeOfDateNumber(date);
  if (!local.isValid()) return QString();
  // Taken as UTC only so that no daylight-saving rule of this computer moves the writer's clock time.
  const QDateTime fields(local.date(), local.time(), QTimeZone::utc());
  const QLocale locale;
  return locale.toString(fields, LongFormatWithoutZone(locale));
}

TArchivePropertiesDialog::TArchivePropertiesDialog(const TArchiveFileProperties& properties, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ArchivePropertiesDialog"));
  setWindowTitle(MainCaption(TMainCaption::ArchivePropertiesTitle));
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->addTab(BuildHeaderPage(properties.Header), MainCaption(TMainCaption::ArchiveHeaderTab));
  pages_->addTab(BuildDirectoryPage(properties), MainCaption(TMainCaption::ArchiveDirectoryTab));
  layout->addWidget(pages_);
  // Nothing here can be changed, so there is nothing to apply or cancel.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  resize(460, 380);
}

QWidget* TArchivePropertiesDialog::BuildHeaderPage(const TArchiveHeader& header) {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  const auto field = [&](TMainCaption caption, const QString& text, int controlId) {
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(true);
    edit->setObjectName(QString::number(controlId));
    edit->setCursorPosition(0);
    form->addRow(MainCaption(caption), edit);
    return edit;
  };
  // The objects are named after the controls of the kernel's page, so tests and the kernel's sheet agree.
  created_ = field(TMainCaption::ArchiveCreated, LongDateText(header.Created), 5404);
  computerName_ = field(TMainCaption::ArchiveComputerName, header.ComputerName, 5409);
  writerVersion_ = field(TMainCaption::ArchiveWriterVersion, header.WriterVersion, 5406);
  wideStrings_ = new QCheckBox(MainCaption(TMainCaption::ArchiveWideStrings));
  wideStrings_->setObjectName(QStringLiteral("5402"));
  wideStrings_->setChecked(header.WideStrings);
  // A display, not a choice: the box keeps its look but takes no clicks.
  wideStrings_->setAttribute(Qt::WA_TransparentForMouseEvents);
  wideStrings_->setFocusPolicy(Qt::NoFocus);
  form->addRow(QString(), wideStrings_);
  return page;
}

QWidget* TArchivePropertiesDialog::BuildDirectoryPage(const TArchiveFileProperties& properties) {
  const std::map<std::int32_t, int> counts = properties.CountsByType();
  directory_ = new QTableWidget(static_cast<int>(counts.size()), 2);
  directory_->setObjectName(QStringLiteral("5407"));
  directory_->setHorizontalHeaderLabels(
      {MainCaption(TMainCaption::ArchiveTypeColumn), MainCaption(TMainCaption::ArchiveCountColumn)});
  directory_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  directory_->verticalHeader()->hide();
  directory_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  directory_->setSelectionBehavior(QAbstractItemView::SelectRows);
  int row = 0;
  for (const auto& [type, count] : counts) {
    directory_->setItem(row, 0, new QTableWidgetItem(EntityTypeName(type)));
    directory_->setItem(row, 1, new QTableWidgetItem(QString::number(count)));
    ++row;
  }
  directory_->resizeColumnsToContents();
  return directory_;
}
