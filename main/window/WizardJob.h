#pragma once
// What every page of the wizard asks of the window that holds it: the kind of job and the page shown. The window
// implements it.

#include <cstdint>

enum class TWizardPage : std::uint8_t;

class TWizardJob {
public:
  virtual ~TWizardJob() = default;

  virtual bool BitmapMode() const = 0;
  virtual bool TorvexMode() const = 0;
  // A model or picture is loaded.
  virtual bool ModelLoaded() const = 0;
  virtual TWizardPage ActivePage() const = 0;
  virtual void CloseWindow() = 0;
};
