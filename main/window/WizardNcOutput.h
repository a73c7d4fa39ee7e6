#pragma once
// What the CNC Output page asks of the window: the model's numbers NC output reads, the control a first program
// is for, the file a program is saved to, and the hand-over to the simulator when direct output is on. The
// window implements it.

#include <QtContainerFwd>

class QString;
struct TNcModelValues;

class TWizardNcOutput {
public:
  virtual ~TWizardNcOutput() = default;

  virtual void FillNcModelValues(TNcModelValues& values) const = 0;
  // The index of the answer in `posts`, -1 when the user cancels.
  virtual int ChoosePost(const QStringList& posts, int shown) = 0;
  // Empty when cancelled.
  virtual QString ChooseProgramFile(const QString& start, const QString& filter, const QString& extension) = 0;
  virtual bool DirectOutput() const = 0;
  virtual void SendToSimulator(const QString& file) = 0;
};
