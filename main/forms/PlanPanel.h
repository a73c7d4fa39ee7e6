#pragma once
// The plan panel: the chooser of a new plan's strategy, and the plan rows of the machining page (a numbered
// check button showing the plan's state, and a plan button with its description and tool).

#include <QDialog>
#include <QPushButton>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "model/MachiningStrategy.h"

class QVBoxLayout;

// "Choose a machining plan . . .": a button for each row of the strategy table; a click on one chooses it and
// closes the dialog with OK.
class TPlanChooser : public QDialog {
  Q_OBJECT
public:
  explicit TPlanChooser(QWidget* parent = nullptr);
  std::optional<TMachiningType> Chosen() const { return chosen_; }
  // A right click on a plan button asks for its help, with the button's help context.
  std::function<void(int helpContext)> OnHelp;
  QPushButton* TypeButton(TMachiningType type) const { return buttons_[static_cast<std::size_t>(type)]; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::array<QPushButton*, kMachiningTypeCount> buttons_{};
  std::optional<TMachiningType> chosen_;
};

// The caption of a plan's button: its description and tool.
QString PlanButtonCaption(const TMachiningData& plan);

class TPlanListButts : public QWidget {
  Q_OBJECT
public:
  explicit TPlanListButts(QWidget* parent = nullptr);

  // Rebuilds one row per plan; the current plan's button is pressed.
  void Rebuild(const TMachiningList& plans);
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // 1-based; null beyond the rows.
  QPushButton* CheckButton(int index) const;
  QPushButton* PlanButton(int index) const;
  // The state a check button shows, kept with the button.
  static TStatus CheckStatus(const QPushButton* button);

signals:
  void CheckClicked(int index);
  void PlanClicked(int index);
  void PlanDoubleClicked(int index);
  void PlanMenuRequested(int index, const QPoint& globalPosition);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Row {
    QPushButton* Check;
    QPushButton* Plan;
  };
  QVBoxLayout* layout_;
  std::vector<Row> rows_;
};
