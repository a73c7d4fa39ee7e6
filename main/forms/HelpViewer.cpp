#include "forms/HelpViewer.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "base/MainMessages.h"

QString HelpTopic(int helpContext) {
  static const struct {
    int context;
    const char* heading;
  } kTopics[] = {
      {1001, "Load Model"},
      {1002, "Orientate"},
      {1003, "Cut Plane"},
      {1004, "Billet"},
      {1005, "Model Size"},
      {1006, "Picture relief"},
      {1007, "Model Position"},
      {1008, "Machining Boundary"},
      {1009, "Tooling"},
      {1010, "Machining plans"},
      {1011, "Simulation"},
      {1012, "CNC Output"},
      {2000, "Area Clearance"},
      {2001, "Horizontal Area Clear"},
      {2002, "Raster Roughing"},
      {2003, "Corner Offset Passes"},
      {2004, "Raster Finishing"},
      {2005, "Constant Stepover"},
      {2006, "Pencil Milling"},
      {2007, "Parallel Pencil Milling"},
      {2008, "Waterline Milling"},
      {2009, "Spiral Milling Passes"},
      {2010, "Raster + Waterline"},
      {2011, "Base Raster"},
      {2012, "Machining plans"},
  };
  for (const auto& topic : kTopics)
    if (topic.context == helpContext) return QString::fromLatin1(topic.heading);
  return {};
}

THelpViewer::THelpViewer(QWidget* parent) : QDialog(parent), browser_(new QTextBrowser(this)) {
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
  browser_->setMarkdown(QString::fromUtf8(file.readAll()));
  guideFile_ = guideFile;
  return true;
}

namespace {

QTextBlock HeadingBlock(const QTextDocument& document, const QString& heading) {
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
    if (block.blockFormat().headingLevel() > 0 && block.text().trimmed() == heading) return block;
  return {};
}

}  // namespace

bool THelpViewer::ShowTopic(const QString& heading) {
  // Laid out before it is measured: the view may not have been shown yet.
  QTextDocument& document = *browser_->document();
  document.setTextWidth(browser_->viewport()->width());
  const QTextBlock block = heading.isEmpty() ? QTextBlock() : HeadingBlock(document, heading);
  const int top = block.isValid() ? static_cast<int>(document.documentLayout()->blockBoundingRect(block).top()) : 0;
  browser_->verticalScrollBar()->setValue(top);
  browser_->setTextCursor(QTextCursor(block.isValid() ? block : document.begin()));
  return heading.isEmpty() || block.isValid();
}

QString THelpViewer::ShownHeading() const {
  for (QTextBlock block = browser_->textCursor().block(); block.isValid(); block = block.previous())
    if (block.blockFormat().headingLevel() > 0) return block.text().trimmed();
  return {};
}
