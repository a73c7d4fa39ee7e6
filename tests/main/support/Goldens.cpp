#include "support/Goldens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <clocale>

#include "support/TestFolders.h"

::testing::AssertionResult MatchesGolden(const QByteArray& actual, const QString& golden) {
  const QString path = TestData(golden);
  if (qEnvironmentVariableIntValue("MILLROOK_UPDATE_GOLDENS") == 1) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(actual);
    return ::testing::AssertionSuccess();
  }
  const QByteArray expected = ReadBytes(path);
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << golden.toStdString() << " differs; got:\n" << actual.toStdString();
}

DecimalCommaLocale::DecimalCommaLocale(bool german) : german_(german) {
  if (!german_) return;
  const char* previous = std::setlocale(LC_ALL, nullptr);
  previous_ = previous ? previous : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) ADD_FAILURE() << "the de_DE.UTF-8 test locale is missing";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

DecimalCommaLocale::~DecimalCommaLocale() {
  if (!german_) return;
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_ALL, previous_.c_str());
}
