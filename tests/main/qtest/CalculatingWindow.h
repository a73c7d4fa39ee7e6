#pragma once
// What the computation QTests share: a main window holding the calculating panel, shown on the offscreen
// screen, a timer counting how often its event loop ran, and a host that records what the panel showed for each
// progress message ("<bar value>/<label>") and the messages the user was given.
#include <QFile>
#include <QMainWindow>
#include <QTimer>
#include <QtTest>

#include "compute/PlanComputation.h"
#include "controls/CalculatingPanel.h"

class PanelHost : public TComputationHost {
public:
  explicit PanelHost(TCalculatingPanel& panel) : panel_(panel) {}
  void ShowMessage(const QString& text) override { messages << text; }
  void StartCalculating() override { panel_.show(); }
  void StopCalculating() override { panel_.hide(); }
  void ShowProgress(int percent) override {
    panel_.ShowProgress(percent);
    percents << percent;
    shown << QStringLiteral("%1/%2").arg(panel_.ProgBar()->value()).arg(panel_.ProgLabel()->text());
  }
  void KernelFinished() override {}
  // The bundled block, when a test names it.
  bool WriteTempModel(const QString& fileName) override { return model.isEmpty() || QFile::copy(model, fileName); }
  void AttachPlanButtons(TMachiningData&) override {}
  QStringList messages, shown;
  QList<int> percents;
  QString model;

private:
  TCalculatingPanel& panel_;
};

struct CalculatingWindow {
  CalculatingWindow() : panel(new TCalculatingPanel(&window)), host(*panel) {
    window.setCentralWidget(panel);
    QObject::connect(&ticker, &QTimer::timeout, [this] { ++ticks; });
    ticker.start(5);
  }
  bool Show() {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  QMainWindow window;
  TCalculatingPanel* panel;
  PanelHost host;
  QTimer ticker;
  int ticks = 0;
};
