/*
 * Builds a page as a named widget with its caption on top, letting each controller supply the
 * middle through Fill.
 */
#include "window/WizardPageController.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget* TWizardPageController::BuildPage(TWizardPage page) {
  auto* widget = new QWidget;
  const TWizardPageInfo& info = WizardPageInfo(page);
  widget->setObjectName(QString::fromLatin1(info.Name));
  auto* layout = new QVBoxLayout(widget);
  auto* caption = new QLabel(QString::fromLatin1(info.Caption));
  caption->setObjectName(QStringLiteral("PageCaption"));
  layout->addWidget(caption);
  // Fill runs before the stretch, so its widgets stay packed under the caption.
  Fill(page, layout);
  layout->addStretch();
  return widget;
}

void TWizardPageController::Fill(TWizardPage, QVBoxLayout*) {}
