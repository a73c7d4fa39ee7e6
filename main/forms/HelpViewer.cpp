/*
 * Shows a Markdown guide and scrolls it to a named section. HelpTopic turns a context number into
 * a section name, Load fills the browser, and ShowTopic finds the section's text block and moves
 * both the scroll bar and the text cursor there. The cursor is the only record of the place shown,
 * and ShownTopic reads the topic back from it. Load must come before ShowTopic, which otherwise
 * has no text to search.
 */
#include "forms/HelpViewer.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "base/MainMessages.h"

// The headings must match the guide's text exactly, including case, because TopicBlock compares
// whole strings.
QString HelpTopic(int helpContext) {
  static const struct {
    int context;
    const char* heading;
  } kTopics[] = {
      {1001, "Load Model"},
      {1002, "Orientate"},
      {1003, "Cut Plane"},
      {1004, "Define Billet"},
      {1005, "Model Size"},
      {1006, "Reliefs from pictures"},
      {1007, "Model Position"},
      {1008, "Model Boundary"},
      {1009, "Tooling"},
      {1010, "Machining"},
      {1011, "Simulation"},
      {1012, "CNC Output"},
      {2000, "Area Clearance"},
      {2001, "Horizontal Area Clearance"},
      {2002, "Raster Roughing"},
      {2003, "Corner Offset"},
      {2004, "Raster Finishing"},
      {2005, "Constant Stepover"},
      {2006, "Pencil"},
      {2007, "Parallel Pencil"},
      {2008, "Waterline"},
      {2009, "Spiral Finishing"},
      {2010, "Raster + Waterline"},
      {2011, "Base Raster Finishing"},
      {2012, "The strategies"},
  };
  for (const auto& topic : kTopics)
    if (topic.context == helpContext) return QString::fromLatin1(topic.heading);
  // Context 1000 has no entry and ends here; ShowTopic takes the empty name as the top of the
  // guide.
  return {};
}

THelpViewer::THelpViewer(QWidget* parent) : QDialog(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(MainCaption(TMainCaption::HelpTitle));
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  browser_->setOpenExternalLinks(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(browser_);
  resize(640, 720);
}

bool THelpViewer::Load(const QString& guideFile) {
  QFile file(guideFile);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // The guide names its pictures relative to its own folder.
  browser_->setSearchPaths({QFileInfo(guideFile).absolutePath()});
  // The closing slash matters: without it the folder's own name would count as a file name and be
  // replaced when a relative link is resolved.
  browser_->document()->setBaseUrl(QUrl::fromLocalFile(QFileInfo(guideFile).absolutePath() + QStringLiteral("/")));
  browser_->setMarkdown(QString::fromUtf8(file.readAll()));
  guideFile_ = guideFile;
  return true;
}

namespace {

// A section is a heading, or a list item that opens with the topic's name and a colon (the strategies).
bool IsHeading(const QTextBlock& block) { return block.blockFormat().headingLevel() > 0; }

// A list item "Pencil: cleans corners" gives "Pencil". An item without a colon, or with nothing
// before it, gives an empty string.
QString ItemTopic(const QTextBlock& block) {
  if (!block.textList()) return {};
  const QString text = block.text().trimmed();
  const qsizetype colon = text.indexOf(u':');
  return colon > 0 ? text.left(colon) : QString();
}

// Headings are searched through the whole document before any list item, so a heading wins even
// when an item of the same name stands earlier.
QTextBlock TopicBlock(const QTextDocument& document, const QString& topic) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (IsHeading(block) && block.text().trimmed() == topic) return block;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (ItemTopic(block) == topic) return block;
  return {};
}

}  // namespace

bool THelpViewer::ShowTopic(const QString& topic) {
  // Laid out before it is measured: the view may not have been shown yet.
  QTextDocument& document = *browser_->document();
  document.setTextWidth(browser_->viewport()->width());
  const QTextBlock block = topic.isEmpty() ? QTextBlock() : TopicBlock(document, topic);
  // The block's top is in document coordinates, which are also the scroll bar's units here. The
  // bar limits the value to its range, so a section near the end may stop below the top of the
  // view.
  const int top = block.isValid() ? static_cast<int>(document.documentLayout()->blockBoundingRect(block).top()) : 0;
  browser_->verticalScrollBar()->setValue(top);
  // Placed at the start of the block so that ShownTopic can find the section again.
  browser_->setTextCursor(QTextCursor(block.isValid() ? block : document.begin()));
  return topic.isEmpty() || block.isValid();
}

QString THelpViewer::ShownTopic() const {
  const QTextBlock shown = browser_->textCursor().block();
  if (const QString item = ItemTopic(shown); !item.isEmpty()) return item;
  // Text inside a section belongs to the nearest heading above it, so the search runs backwards
  // from the cursor's block.
  for (QTextBlock block = shown; block.isValid(); block = block.previous())
    if (IsHeading(block)) return block.text().trimmed();
  return {};
}
