#pragma once
// The native program (".fnc"): the maker's own G-code dialect, written without a definition file, with an
// optional block of directives ("(" comments and "[" lines) for its simulator. Every axis word is the
// billet-frame coordinate minus the datum. Its tool change ("G90 M6 T n") applies no tool length: on a control
// with a tool table a program of several tools cuts with each tool after the first off by its difference in
// length, which BuildNativeProgram warns of; the LinuxCNC post applies each tool's length.

#include <QString>
#include <QStringList>

#include "geometry/ArcInterpolator.h"
#include "nc/NcOutput.h"

class TNativeProgram {
public:
  explicit TNativeProgram(const TNcJob& job) : job_(job) {}

  // The whole program for the file `fileName` (named in a directive).
  QStringList Build(const QString& fileName);

private:
  QString L(double millimetres) const { return FormatLength(job_.Model.Units, millimetres); }
  QString X(float x) const { return L(x - job_.Model.XDatumPos); }
  QString Y(float y) const { return L(y - job_.Model.YDatumPos); }
  QString Z(float z) const { return L(z - job_.Model.ZDatumPos); }
  // The F word's value: L, with more decimals where L's would write the feed more than a thousandth off.
  QString F(double feed) const;
  void AddProgramLine(const QString& line) { lines_.append(line); }
  // A directive may hold outside text (file names, plan descriptions): its control characters are shown, so
  // that a line end in one begins no line of its own.
  void AddDirectiveLine(const QString& line);
  void RapidLineFNC(const TVector3f& end);
  // The plan's moves as they are written (its ways into the stock settled over the job's stock).
  void WriteFNCMoves(const TMachiningData& plan, const TPathArray& moves);
  void WriteFNCToolChange(const TMachiningData& plan, const TPathArray& moves, std::size_t index);
  void WriteFNCArc(const TCNCMove& move);

  const TNcJob& job_;
  QStringList lines_;
  TVector3f last_{99999, 99999, 99999};
  int currentTool_ = 0;
  void SetActiveFeed(double feed) {
    if (feed == activeFeed_) return;
    activeFeed_ = feed;
    feedPending_ = true;
  }
  double activeFeed_ = 0;
  double cuttingFeed_ = 0, plungeFeed_ = 0;  // of the plan being written
  bool feedPending_ = true;
  bool lastFirstPass_ = false;
  TCNCMoveType lastKind_ = TCNCMoveType::cncSelectTool;
  int lastPlane_ = 17;
  TAffineVectorList arcPoints_;
};
