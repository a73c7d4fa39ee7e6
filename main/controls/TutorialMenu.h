#pragma once
// The Help menu's tutorials: the ".CHM", ".AVI" and ".PDF" files below the program's "Tutorials" folder, each an
// item of a "Tutorials" submenu placed just before "&About", opened with the desktop's own viewer.

#include <QAction>
#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>

inline constexpr int kTutorialMenuTag = 999;
inline constexpr int kFirstTutorialTag = 1000;

// <program folder>/Tutorials.
QString TutorialFolder(const QString& programFolder);
// The tutorial files below `folder`, in any depth, unsorted. Folders that are hidden, not writable (read-only)
// or links are not searched.
void FindTutorialFiles(QStringList& list, const QString& folder);
// FindTutorialFiles, sorted by full path.
QStringList TutorialFiles(const QString& folder);

// The tag an action carries (its data), 0 for none.
int MenuTag(const QAction* action);

// Removes the items tagged above 998 from `help`; then, when there are files, inserts the "Tutorials" submenu
// (tag 999) before `about`: one item per file captioned with its bare name (tag 1000 + its index) whose
// trigger calls `open` with the file's path.
void BuildTutorialMenu(QMenu& help, QAction* about, const QStringList& files,
                       const std::function<void(const QString&)>& open);

// Opens the file with the desktop's viewer for its kind; false when none took it.
bool OpenTutorial(const QString& path);
