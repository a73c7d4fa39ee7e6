// The main window's menus: File, Tooling, View, Options (with the units and the switches a project brings its
// own of) and Help.
#include <QAction>
#include <QActionGroup>
#include <QMenuBar>
#include <QShortcut>

#include "base/MainMessages.h"
#include "forms/SimulationPage.h"
#include "nc/Simulator.h"
#include "window/MainWindow.h"
#include "window/ToolPage.h"

void TMLRK3DProForm::BuildMenus() {
  QMenu* file = menuBar()->addMenu(MainCaption(TMainCaption::FileMenu));
  connect(file->addAction(MainCaption(TMainCaption::RestartItem)), &QAction::triggered, this,
          [this] { RestartClick(); });
  openProjectAction_ = file->addAction(MainCaption(TMainCaption::OpenProjectItem));
  openProjectAction_->setEnabled(false);
  connect(openProjectAction_, &QAction::triggered, this, [this] { OpenProjectClick(); });
  connect(file->addAction(MainCaption(TMainCaption::SaveProjectItem)), &QAction::triggered, this,
          [this] { SaveProjectClick(); });
  saveStlAction_ = file->addAction(MainCaption(TMainCaption::SaveStlItem));
  saveStlAction_->setEnabled(false);
  connect(saveStlAction_, &QAction::triggered, this, [this] { ExportStlClick(); });
  connect(file->addAction(MainCaption(TMainCaption::AutoRunItem)), &QAction::triggered, this,
          [this] { AutoRunClick(); });
  archivePropertiesAction_ = file->addAction(MainCaption(TMainCaption::ArchivePropertiesItem));
  connect(archivePropertiesAction_, &QAction::triggered, this, [this] { ArchivePropertiesClick(); });
  connect(file->addAction(MainCaption(TMainCaption::ExitItem)), &QAction::triggered, this, &QWidget::close);

  QMenu* tooling = menuBar()->addMenu(MainCaption(TMainCaption::ToolingMenu));
  connect(tooling->addAction(MainCaption(TMainCaption::EditItem)), &QAction::triggered, this,
          [this] { wizard_->Page<TToolPageController>().EditToolingClick(); });

  QMenu* view = menuBar()->addMenu(MainCaption(TMainCaption::ViewMenu));
  connect(view->addAction(MainCaption(TMainCaption::ResetItem)), &QAction::triggered, this,
          [this] { scene_->ResetView(); });

  QMenu* optionsMenu = menuBar()->addMenu(MainCaption(TMainCaption::OptionsMenu));
  connect(optionsMenu->addAction(MainCaption(TMainCaption::ViewerColoursItem)), &QAction::triggered, this,
          [this] { ViewcolorsettingsClick(); });
  connect(optionsMenu->addAction(MainCaption(TMainCaption::SimulationColoursItem)), &QAction::triggered, this,
          [this] { SimulationPage()->SelectMaterialClick(options_); });
  QMenu* units = optionsMenu->addMenu(MainCaption(TMainCaption::UnitsMenu));
  auto* unitGroup = new QActionGroup(this);
  QAction* metric = units->addAction(MainCaption(TMainCaption::MetricItem));
  QAction* imperial = units->addAction(MainCaption(TMainCaption::ImperialItem));
  for (QAction* a : {metric, imperial}) {
    a->setCheckable(true);
    unitGroup->addAction(a);
  }
  metricMenu_ = metric;
  imperialMenu_ = imperial;
  (options_.LastUnits == TUnits::Inch ? imperial : metric)->setChecked(true);
  connect(metric, &QAction::triggered, this, [this] { InchRadioClick(TUnits::Metric); });
  connect(imperial, &QAction::triggered, this, [this] { InchRadioClick(TUnits::Inch); });
  const auto toggle = [&](const QString& caption, bool& option) {
    QAction* action = optionsMenu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(option);
    connect(action, &QAction::toggled, this, [&option](bool on) { option = on; });
    optionSwitches_.emplace_back(action, &option);
    return action;
  };
  toggle(MainCaption(TMainCaption::LoadBoundaryItem), options_.LoadBoundary);
  directToDoxi_ = toggle(MainCaption(TMainCaption::DirectToDoxiItem), options_.DirectToDoxi);
  directToDoxi_->setEnabled(!Simulator().ExistingExecutable().isEmpty());
  toggle(MainCaption(TMainCaption::QuarrowDirectivesItem), options_.QuarrowDirectives);
  toggle(MainCaption(TMainCaption::RapidOverItem), options_.RapidOver);
  connect(optionsMenu->addAction(MainCaption(TMainCaption::DefaultImageBilletItem)), &QAction::triggered, this,
          [this] { DefaultImageBilletClick(); });

  QMenu* help = menuBar()->addMenu(MainCaption(TMainCaption::HelpMenu));
  contentsAction_ = help->addAction(MainCaption(TMainCaption::ContentsItem));
  connect(contentsAction_, &QAction::triggered, this, [this] { ShowHelp(kHelpContents); });
  // F1 opens the guide at the page shown.
  auto* pageHelp = new QShortcut(QKeySequence::HelpContents, this);
  connect(pageHelp, &QShortcut::activated, this, [this] { ShowHelp(wizard_->HelpContext()); });
  helpMenu_ = help;
  aboutAction_ = help->addAction(MainCaption(TMainCaption::AboutItem));
  connect(aboutAction_, &QAction::triggered, this, [this] { AboutClick(); });
}
