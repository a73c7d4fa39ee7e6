/*
 * Builds the first page's buttons from a table and passes their clicks to the loaders; no loading
 * is done here. Buttons are found again by object name to be connected and enabled, so the names
 * in the table and in the later calls must match.
 */
#include "window/LoadPage.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "window/WizardLoaders.h"
#include "window/WizardParts.h"

TLoadPageController::TLoadPageController(TWizardLoaders& loaders, TOptions& options)
    : loaders_(loaders), options_(options) {}

QWidget* TLoadPageController::Build() {
  auto* widget = new QWidget;
  widget->setObjectName(QStringLiteral("LoadModel"));
  auto* layout = new QVBoxLayout(widget);
  auto* explanation = new QLabel(MainCaption(TMainCaption::LoadExplanation));
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  using C = TMainCaption;
  const std::pair<TMainCaption, const char*> buttons[] = {{C::Open3DButton, "Open3DButt"},
                                                          {C::OpenBMPButton, "OpenBMPButt"},
                                                          {C::ReOpenButton, "ReOpen"},
                                                          {C::LoadProjectButton, "LoadProjectButt"},
                                                          {C::InvertModelButton, "InvertModelButt"},
                                                          {C::OpenTorvexButton, "OpenTorvexButt"}};
  for (const auto& [caption, name] : buttons) {
    auto* button = new QPushButton(MainCaption(caption));
    button->setObjectName(QString::fromLatin1(name));
    // Nothing can be clicked until the code below has connected the buttons and chosen which to
    // enable.
    button->setEnabled(false);  // enabled by the loaders that handle them
    layout->addWidget(button);
  }
  layout->addStretch();

  // The result is null for a name that is not in the table, and the calls below use it unchecked.
  const auto button = [widget](const char* name) {
    return widget->findChild<QPushButton*>(QString::fromLatin1(name));
  };
  // The handlers refer to the loaders object itself, not to this local name, so it must live as
  // long as the buttons can be clicked.
  TWizardLoaders& w = loaders_;
  connect(button("Open3DButt"), &QPushButton::clicked, this, [&w] { w.Open3DButtClick(); });
  connect(button("ReOpen"), &QPushButton::clicked, this, [&w] { w.ReOpenClick(); });
  connect(button("OpenTorvexButt"), &QPushButton::clicked, this, [&w] { w.OpenTorvexButtClick(); });
  connect(button("OpenBMPButt"), &QPushButton::clicked, this, [&w] { w.OpenBMPButtClick(); });
  connect(button("LoadProjectButt"), &QPushButton::clicked, this, [&w] { w.OpenProjectClick(); });
  invert_ = button("InvertModelButt");
  connect(invert_, &QPushButton::clicked, this, [&w] { w.InvertModelButtClick(); });
  for (const char* name : {"Open3DButt", "OpenBMPButt", "OpenTorvexButt", "LoadProjectButt"})
    button(name)->setEnabled(true);
  // Decided once, when the page is built: a remembered model or a remembered picture is enough.
  button("ReOpen")->setEnabled(!options_.LastFileUsed().isEmpty() || !options_.LastBMPUsed().isEmpty());
  // The button is still disabled as well as hidden, so making it visible through InvertButton()
  // does not by itself make it clickable.
  invert_->hide();
  return widget;
}

std::unique_ptr<TWizardPageController> MakeLoadPage(const TWizardParts& parts) {
  return std::make_unique<TLoadPageController>(parts.Loaders, parts.Options);
}
