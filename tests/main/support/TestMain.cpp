// The desktop program's tests run inside a QApplication on the offscreen platform, so that posted events,
// timers and widgets work as in the program.
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The German locale the tests build for themselves (see tests/main/CMakeLists.txt).
  if (qEnvironmentVariableIsEmpty("LOCPATH")) qputenv("LOCPATH", MILLROOK_TEST_LOCALES);
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
