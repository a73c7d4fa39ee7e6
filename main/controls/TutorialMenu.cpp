/*
 * Turns a folder of tutorial files into menu items. TutorialFiles walks the folder tree and sorts
 * what it finds, and BuildTutorialMenu turns that list into a submenu whose items hand their paths
 * to a callback. The tag in each action's data marks the items that a later rebuild may remove.
 */
#include "controls/TutorialMenu.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

QString TutorialFolder(const QString& programFolder) {
  QString folder = programFolder;
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + QStringLiteral("Tutorials");
}

void FindTutorialFiles(QStringList& list, const QString& folder) {
  const QDir dir(folder);
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir()) {
      // Only a plain folder is searched: a hidden, read-only or linked one carries more than "directory".
      const bool plain = !entry.isSymLink() && !entry.fileName().startsWith(u'.') &&
                         (entry.permissions() & QFileDevice::WriteOwner);
      if (plain) FindTutorialFiles(list, folder + u'/' + entry.fileName());
      continue;
    }
    // Upper-casing makes the test ignore case. Only the last suffix counts, so "intro.old.pdf"
    // gives "PDF" and is taken.
    const QString extension = entry.suffix().toUpper();
    if (extension == QStringLiteral("CHM") || extension == QStringLiteral("AVI") || extension == QStringLiteral("PDF"))
      list << folder + u'/' + entry.fileName();
  }
}

QStringList TutorialFiles(const QString& folder) {
  QStringList list;
  FindTutorialFiles(list, folder);
  std::sort(list.begin(), list.end());
  return list;
}

int MenuTag(const QAction* action) { return action ? action->data().toInt() : 0; }

void BuildTutorialMenu(QMenu& help, QAction* about, const QStringList& files,
                       const std::function<void(const QString&)>& open) {
  // A copy of the action list, so removing actions from the menu does not disturb the loop.
  const QList<QAction*> items = help.actions();
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    // Untagged items give 0 and stay, as does every tag up to 998.
    if (MenuTag(*it) <= 998) continue;
    help.removeAction(*it);
    if (QMenu* submenu = (*it)->menu()) submenu->deleteLater();  // its own action goes with it
    else (*it)->deleteLater();
  }
  // The old items are gone by now, so an empty list leaves the menu without a submenu.
  if (files.isEmpty()) return;
  auto* tutorials = new QMenu(QStringLiteral("Tutorials"), &help);
  tutorials->menuAction()->setData(kTutorialMenuTag);
  help.insertMenu(about, tutorials);
  const QFileIconProvider icons;
  for (qsizetype k = 0; k < files.size(); ++k) {
    const QFileInfo file(files[k]);
    QAction* item = tutorials->addAction(file.completeBaseName());
    item->setData(kFirstTutorialTag + static_cast<int>(k));
    const QIcon icon = icons.icon(file);
    if (!icon.isNull()) item->setIcon(icon);
    // The lambda keeps its own copy of the path because `files` may be gone when the item is
    // triggered. With the submenu as context, the connection ends when the submenu is deleted.
    const QString path = files[k];
    QObject::connect(item, &QAction::triggered, tutorials, [open, path] { open(path); });
  }
}

bool OpenTutorial(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }
