/*
 * Checks the two halves of the tutorials menu: collecting the tutorial files below the program's
 * folder, and turning such a list into a submenu of the Help menu. The list's order becomes the
 * order of the entries, and choosing an entry hands its full path to the callback given when the
 * menu was built.
 */
#include "controls/TutorialMenu.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "support/TestFolders.h"

namespace {

TEST(Tutorials, FilesOfTheThreeKindsInAnyDepthSortedByPath) {
  TestHome home;
  const QString folder = TutorialFolder(home.Path("program"));
  EXPECT_EQ(folder, home.Path("program/Tutorials"));
  home.Write("program/Tutorials/Start here.pdf", "%PDF");
  // The upper-case ending must match as well.
  home.Write("program/Tutorials/Videos/Cutting.AVI", "RIFF");
  home.Write("program/Tutorials/Help.chm", "ITSF");
  home.Write("program/Tutorials/notes.txt", "-");
  home.Write("program/Tutorials/.hidden/Secret.pdf", "%PDF");
  home.Write("program/Tutorials/Locked/Old.pdf", "%PDF");
  // Without write permission the folder is passed over, though its file could be read.
  QFile::setPermissions(home.Path("program/Tutorials/Locked"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const QStringList files = TutorialFiles(folder);
  // Write permission comes back before the checks, as the test folder cannot be cleared while
  // Locked refuses deletions.
  QFile::setPermissions(home.Path("program/Tutorials/Locked"),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Whole paths are sorted, not file names; by name alone, Cutting would come first.
  EXPECT_EQ(files, (QStringList{folder + "/Help.chm", folder + "/Start here.pdf", folder + "/Videos/Cutting.AVI"}));
  EXPECT_TRUE(TutorialFiles(home.Path("no such folder")).isEmpty());
}

TEST(Tutorials, TheMenuStandsBeforeAboutAndIsBuiltAfresh) {
  QMenu help;
  QAction* contents = help.addAction("&Contents");
  QAction* about = help.addAction("&About");
  QStringList opened;
  const auto open = [&](const QString& path) { opened << path; };
  BuildTutorialMenu(help, about, {"/t/Help.chm", "/t/Start here.pdf", "/t/Videos/Cutting.AVI"}, open);
  ASSERT_EQ(help.actions().size(), 3);
  QAction* tutorials = help.actions()[1];
  EXPECT_EQ(help.actions()[0], contents);
  EXPECT_EQ(help.actions()[2], about);
  EXPECT_EQ(tutorials->text(), "Tutorials");
  EXPECT_EQ(MenuTag(tutorials), 999);
  ASSERT_NE(tutorials->menu(), nullptr);
  const QList<QAction*> items = tutorials->menu()->actions();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), "Help");
  EXPECT_EQ(items[1]->text(), "Start here");
  EXPECT_EQ(items[2]->text(), "Cutting");
  // The submenu itself has tag 999 and its entries count on from 1000, so the third has 1000 + 2.
  EXPECT_EQ(MenuTag(items[2]), 1002);
  items[2]->trigger();
  EXPECT_EQ(opened, QStringList{"/t/Videos/Cutting.AVI"});

  // Built again: the old submenu goes; with no files none comes.
  BuildTutorialMenu(help, about, {"/t/One.pdf"}, open);
  ASSERT_EQ(help.actions().size(), 3);
  // Looked up afresh, because the earlier `tutorials` action went with the old submenu.
  EXPECT_EQ(help.actions()[1]->menu()->actions().size(), 1);
  BuildTutorialMenu(help, about, {}, open);
  EXPECT_EQ(help.actions(), (QList<QAction*>{contents, about}));
}

}  // namespace
