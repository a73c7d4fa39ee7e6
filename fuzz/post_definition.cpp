// Reads arbitrary bytes as a post-processor definition (".ppl") and, when the definition is accepted, writes a
// small program through it: a header, a tool change, rapids, feeds, arcs in the three planes and about no
// axis, and the footer. A definition may be refused and a format may fail, but nothing may crash or hang, and
// no accepted definition writes a control character.
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "nc/PostProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir folder;
  static TPostProc post(folder.path(), folder.path());
  TPostDefinitionFile definition;
  definition.Parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  definition.SectionLines(QStringLiteral("HEADER"));
  if (!post.LoadDefinition(definition)) {
    if (post.NumAxes() != 3) std::abort();  // a refused definition leaves the built-in one
    return 0;
  }
  // No accepted extension can end a program's name early or lead it to another folder.
  for (const QChar c : post.FileExtension())
    if (c.unicode() < 0x20 || c == u'/' || c == u'\\') std::abort();
  try {
    post.SetBillet(0, 100);
    post.SetShift(2, -1.5L);
    post.SetFeed(1200);
    post.SetSpeed(18000);
    post.Header();
    post.SetTool(2);
    const TAxisSet xyz = TAxisSet::XYZ();
    post.RapidMove(xyz, AxisPositionsXYZ(10, 5, 5));
    post.FeedMove(xyz, AxisPositionsXYZ(10, 5, -1));
    post.ArcMove(xyz, AxisPositionsXYZ(14, 5, -1), AxisPositionsXYZ(12, 5, -1), AxisPositionsXYZ(0, 0, 1));
    post.ArcMove(xyz, AxisPositionsXYZ(18, 5, -1), AxisPositionsXYZ(16, 5, -1), AxisPositionsXYZ(0, -1, 0));
    post.ArcMove(xyz, AxisPositionsXYZ(18, 9, -1), AxisPositionsXYZ(18, 7, -1), AxisPositionsXYZ(1, 0, 0));
    post.ArcMove(xyz, AxisPositionsXYZ(19, 10, -1), AxisPositionsXYZ(18, 10, -1), AxisPositionsXYZ(0.6L, 0, 0.8L));
    post.FeedMove(TAxisSet{0, 5, 200}, {1, 2, 3});
    post.RapidMove(xyz, {});
    post.AddComment(QStringLiteral("end"));
    post.Footer();
  } catch (const TPostFormatError&) {
  }
  // What an accepted definition writes holds no control character, which would end or split a line for the
  // control.
  for (const QString& line : post.CNCProg)
    for (const QChar c : line)
      if (IsControlCharacter(c)) std::abort();
  return 0;
}
