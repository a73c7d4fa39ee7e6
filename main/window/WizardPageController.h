#pragma once
// What the wizard asks of the controller of a page: to build the page's widgets, and what it does as the page is
// laid out, left forward or left back. A controller may serve several rows of `kWizardPages`; each is told of
// every page shown, for the pages whose state it also keeps.

#include <QObject>

#include "window/WizardPages.h"

class QVBoxLayout;
class QWidget;

class TWizardPageController : public QObject {
public:
  // The page of `row`: by default its caption over what Fill lays out, with room below.
  virtual QWidget* BuildPage(TWizardPage page);
  virtual void Fill(TWizardPage page, QVBoxLayout* layout);
  // Laid out: before the row's "Next >" rule, then after it (the page's own checks overrule the rule).
  virtual void Entering() {}
  virtual void Entered() {}
  // Another page was laid out and entered.
  virtual void OtherPageEntered(TWizardPage page) { (void)page; }
  // False when the page refuses to be left (the user has been told why).
  virtual bool LeavingForward() { return true; }
  virtual bool LeavingBack() { return true; }
};
