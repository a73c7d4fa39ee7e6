#pragma once
// The base of the kernel's plain dialogs (the input box and the CATIA model chooser), without a window: OK
// takes the dialog's data over and ends the dialog only when they validate, so a bad entry keeps it open.

#include <cstdint>

class CZELDialog {
public:
  static constexpr int kIdOK = 1;
  static constexpr int kIdCancel = 2;

  explicit CZELDialog(std::int32_t templateId) : templateId_(templateId) {}
  virtual ~CZELDialog() = default;
  CZELDialog(const CZELDialog&) = delete;
  CZELDialog& operator=(const CZELDialog&) = delete;

  std::int32_t TemplateId() const { return templateId_; }
  // Takes the controls' entries into the dialog's data (`saving`) or shows the data; false when an entry does
  // not validate. The base has no data.
  virtual bool UpdateData(bool saving) {
    static_cast<void>(saving);
    return true;
  }
  // After OK took the data over and before the dialog ends; the base does nothing.
  virtual void OnDataAccepted() {}
  // The OK button: true when the data validated and the dialog ended with OK.
  bool OnOK();
  void EndDialog(int result) { result_ = result; }
  // The result the dialog ended with; 0 while it runs.
  int Result() const { return result_; }

private:
  std::int32_t templateId_;
  int result_ = 0;
};
