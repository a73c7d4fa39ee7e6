// The README shows what ./run.sh prints for the bundled example, the figures a new user checks first: the batch
// run of the example, summed up by the script run.sh ends with, prints that block line for line.
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include "support/BatchRuns.h"
#include "support/TestFolders.h"

namespace {

// The indented lines after "It prints:" in the README, up to the first line that is not indented.
QStringList ReadmeBlock() {
  const QStringList lines = QString::fromUtf8(ReadBytes(MILLROOK_EXAMPLES "/../README.md")).split(u'\n');
  const qsizetype start = lines.indexOf(QStringLiteral("window writes for the project after \"Calculate\". It prints:"));
  if (start < 0) return {};
  QStringList block;
  for (qsizetype i = start + 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty() && block.isEmpty()) continue;
    if (!lines[i].startsWith(QStringLiteral("    "))) break;
    block << lines[i].mid(4);
  }
  return block;
}

}  // namespace

TEST(ReadmeExample, TheReadmeShowsWhatRunShPrints) {
  QStringList readme = ReadmeBlock();
  ASSERT_GE(readme.size(), 5) << "the README's block after \"It prints:\" was not found";
  TestHome home;
  const QString folder = home.Path("build/example");
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const char* name : {"stepped_block.MK3", "stepped_block.stl"})
    ASSERT_TRUE(QFile::copy(QStringLiteral(MILLROOK_EXAMPLES "/") + name, folder + "/" + name));
  const BatchResult batch = RunBatch(folder + "/stepped_block.MK3");
  ASSERT_EQ(batch.exitCode, 0) << batch.errors.toStdString();

  QProcess summary;
  summary.start(QStringLiteral("bash"), {QStringLiteral(MILLROOK_EXAMPLES "/../scripts/program-summary.sh"),
                                         folder + "/stepped_block.fnc", QStringLiteral(MILLROOK_LINUXCNC_ROOT)});
  ASSERT_TRUE(summary.waitForFinished(120000));
  ASSERT_EQ(summary.exitCode(), 0) << summary.readAllStandardError().toStdString();
  QString printed = batch.output + QString::fromUtf8(summary.readAllStandardOutput());
  printed.replace(QDir(home.Path()).absolutePath(), QStringLiteral("..."));
  QStringList lines = printed.split(u'\n', Qt::SkipEmptyParts);
  // The README's last line is rs274's word on the program, which a machine without it cannot give.
  if (lines.last().contains(QStringLiteral("is not in"))) {
    lines.removeLast();
    readme.removeLast();
  }
  EXPECT_EQ(lines.join(u'\n').toStdString(), readme.join(u'\n').toStdString());
}
