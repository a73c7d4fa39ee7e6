// The batch run on the bundled project over a model of a million triangles (50 MB of STL), stopped by a signal
// at several moments of its run: while it reads, places and writes its temporary model, and while the kernel
// computes between two of its progress polls, which come two seconds apart. The program ends within a second
// of the signal every time, with the signal's status, and the old program stays as it was.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <thread>

#include "support/TestFolders.h"

namespace {

// A wave terrain of 2 n^2 triangles over 100 x 100 mm as binary STL.
QByteArray TerrainStl(int n) {
  const auto z = [](double x, double y) { return static_cast<float>(5 * std::sin(x / 7) * std::cos(y / 9)); };
  const std::uint32_t count = 2u * static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n);
  QByteArray bytes(84 + static_cast<qsizetype>(count) * 50, '\0');
  std::memcpy(bytes.data() + 80, &count, 4);
  char* p = bytes.data() + 84;
  const double step = 100.0 / n;
  const auto facet = [&](const float (&v)[9]) {
    std::memcpy(p + 12, v, sizeof v);
    p += 50;
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x0 = static_cast<float>(i * step), x1 = static_cast<float>((i + 1) * step);
      const float y0 = static_cast<float>(j * step), y1 = static_cast<float>((j + 1) * step);
      facet({x0, y0, z(x0, y0), x1, y0, z(x1, y0), x1, y1, z(x1, y1)});
      facet({x0, y0, z(x0, y0), x1, y1, z(x1, y1), x0, y1, z(x0, y1)});
    }
  return bytes;
}

TEST(BatchSignalTimes, ASignalEndsTheRunWithinASecondAtEveryStage) {
  TestHome home;
  QDir().mkpath(home.Path("jobs"));
  home.Write("jobs/terrain.stl", TerrainStl(707));
  // The bundled project on the terrain: its billet covers the terrain, the plan's bounds the billet.
  QByteArray project = ReadBytes(MILLROOK_EXAMPLES "/stepped_block.MK3");
  for (const auto& [from, to] : {std::pair<const char*, const char*>{"LASTFILEOPENED=", "LASTFILEOPENED=terrain.stl"},
                                 {"BILLETX=", "BILLETX=110"}, {"BILLETY=", "BILLETY=110"}, {"BILLETZ=", "BILLETZ=20"},
                                 {"MaxY=", "MaxY=110"}, {"MinZ=", "MinZ=-20"}}) {
    const qsizetype at = project.indexOf(QByteArray("\n") + from);
    ASSERT_GE(at, 0) << from;
    project.replace(at + 1, project.indexOf('\n', at + 1) - at - 1, QByteArray(to) + '\r');
  }
  const QString path = home.Write("jobs/terrain.MK3", project);
  const struct {
    int signal;
    int after;  // milliseconds from the start
  } cases[] = {{SIGINT, 250}, {SIGINT, 400}, {SIGINT, 900}, {SIGINT, 2000}, {SIGINT, 3500}, {SIGTERM, 600},
               {SIGHUP, 1500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + " after " + std::to_string(c.after) + " ms");
    home.Write("jobs/terrain.fnc", "old");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(MILLROOK_PROGRAM, {path});
    ASSERT_TRUE(program.waitForStarted());
    std::this_thread::sleep_for(std::chrono::milliseconds(c.after));
    ASSERT_EQ(program.state(), QProcess::Running) << "the run ended before the signal";
    QElapsedTimer sinceSignal;
    sinceSignal.start();
    ::kill(static_cast<pid_t>(program.processId()), c.signal);
    ASSERT_TRUE(program.waitForFinished(60000));
    const qint64 took = sinceSignal.elapsed();
    std::printf("batch stop: %s after %d ms: ended %lld ms after the signal\n", sigabbrev_np(c.signal), c.after,
                static_cast<long long>(took));
    EXPECT_LT(took, 1000);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 128 + c.signal) << program.readAllStandardError().toStdString();
    EXPECT_EQ(ReadBytes(home.Path("jobs/terrain.fnc")), "old");
  }
}

}  // namespace
