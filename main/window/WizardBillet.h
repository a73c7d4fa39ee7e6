#pragma once
// The billet as the wizard's pages change it through the window: its size (and the options' billet), and its
// walls drawn again around the model as placed. The window implements it.

class TWizardBillet {
public:
  virtual ~TWizardBillet() = default;

  // With `updateEdits` the Billet page's three edits follow.
  virtual void SetBilletSize(double x, double y, double z, bool updateEdits) = 0;
  virtual void RedrawBillet() = 0;
};
