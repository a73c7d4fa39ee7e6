#pragma once
// Byte-exact comparison with a golden file in tests/data/main; MILLROOK_UPDATE_GOLDENS=1 rewrites the golden
// instead (for a reviewed change of the format).

#include <QByteArray>
#include <QString>

#include <string>

#include <gtest/gtest.h>

::testing::AssertionResult MatchesGolden(const QByteArray& actual, const QString& golden);

// While it lives, the C library and Qt follow a German locale (decimal comma), when `german`.
class DecimalCommaLocale {
public:
  explicit DecimalCommaLocale(bool german);
  ~DecimalCommaLocale();
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

private:
  bool german_;
  std::string previous_;
};
