#pragma once
// The program's help: the user guide (a Markdown file shipped beside the program) in a window of its own, opened
// at the section of the page or plan the user asked about.

#include <QDialog>
#include <QString>

class QTextBrowser;

// The guide's section for a help context: 1000 the whole guide, 1001 .. 1012 the wizard's pages, 2000 .. 2011
// the plan types, 2012 the plan chooser. Empty for the whole guide and for any context the guide has no section
// for. A section is a heading of that name, or a list item opening with the name and a colon.
QString HelpTopic(int helpContext);

class THelpViewer : public QDialog {
  Q_OBJECT
public:
  explicit THelpViewer(QWidget* parent = nullptr);

  // Reads the guide; false when it cannot be read (the view is then left as it was).
  bool Load(const QString& guideFile);
  const QString& GuideFile() const { return guideFile_; }
  // Scrolls the section of `topic` (HelpTopic) to the top; the top of the guide when it is empty or the guide
  // has no such section. False in that second case.
  bool ShowTopic(const QString& topic);
  // The topic of the section shown last: its heading or list item; empty above the first heading.
  QString ShownTopic() const;
  QTextBrowser* Browser() const { return browser_; }

private:
  QTextBrowser* browser_;
  QString guideFile_;
};
