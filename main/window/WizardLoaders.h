#pragma once
// The loaders behind the buttons of the wizard's first page; the loading itself is the window's model set-up.
// The window implements it.

class TWizardLoaders {
public:
  virtual ~TWizardLoaders() = default;

  virtual void Open3DButtClick() = 0;
  virtual void ReOpenClick() = 0;
  virtual void OpenTorvexButtClick() = 0;
  virtual void OpenBMPButtClick() = 0;
  virtual void OpenProjectClick() = 0;
  virtual void InvertModelButtClick() = 0;
};
