// The properties of an entity archive file, opened from the File menu.
#include <QFile>
#include <QFileDialog>

#include "base/MainMessages.h"
#include "forms/ArchivePropertiesDialog.h"
#include "model/ArchiveFileProperties.h"
#include "window/MainWindow.h"

void TMLRK3DProForm::ArchivePropertiesClick() {
  const QString caption = MainCaption(TMainCaption::ArchivePropertiesTitle);
  const QString filter = MainCaption(TMainCaption::ArchiveFilter);
  const QString path = hooks_.OpenFileDialog ? hooks_.OpenFileDialog(caption, QString(), filter)
                                      : QFileDialog::getOpenFileName(this, caption, QString(), filter);
  if (!path.isEmpty()) ShowArchiveProperties(path);
}

bool TMLRK3DProForm::ShowArchiveProperties(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    hooks_.MessageBox(MainMessage(TMainMessage::ArchiveNotOpened).arg(path, file.errorString()));
    return false;
  }
  // Only the header and the directory are looked at, but the directory lies at the end: the file is mapped,
  // not read, so a large archive costs no copy.
  uchar* view = file.size() > 0 ? file.map(0, file.size()) : nullptr;
  const QByteArray bytes =
      view ? QByteArray::fromRawData(reinterpret_cast<const char*>(view), file.size()) : file.readAll();
  if (!view && file.error() != QFileDevice::NoError) {
    hooks_.MessageBox(MainMessage(TMainMessage::ArchiveNotOpened).arg(path, file.errorString()));
    return false;
  }
  const TArchiveFileProperties properties = ReadArchiveFileProperties(bytes);
  if (!properties) {
    hooks_.MessageBox(ArchiveReadErrorText(path, properties.Error));
    return false;
  }
  TArchivePropertiesDialog dialog(properties, this);
  if (hooks_.ArchiveDialogHook) hooks_.ArchiveDialogHook(dialog);
  else dialog.exec();
  return true;
}
