// post-reference [OUTPUT]: writes the reference of post-processor definitions (docs/post-definitions.md) for a
// user adapting a post to their control, from the desktop program's own tables: every section and key with its
// kind, default, built-in value and range, every placeholder, the checks a definition must pass with their
// messages, and a worked example posted through the real post-processor. Without OUTPUT it writes to standard
// output.

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "base/AtomicFile.h"
#include "base/NumberText.h"
#include "nc/PostKeys.h"
#include "nc/PostPlaceholders.h"
#include "nc/PostProcessor.h"

namespace {

QString Latin(const char* text) { return QString::fromLatin1(text); }

// A table cell: the text as code, with the bars that would end the cell escaped; a blank at its end is named,
// since no one sees it.
QString Code(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("empty");
  QString cell = text;
  cell.replace(u'|', QStringLiteral("\\|"));
  QString shown = u'`' + cell + u'`';
  if (text.endsWith(u' ')) shown += QStringLiteral(" (ending in a blank)");
  return shown;
}

QString Cell(QString text) { return text.replace(u'|', QStringLiteral("\\|")); }

QString KeyNames(const TPostKey& key) {
  const QString stem = Latin(key.key);
  switch (key.axes) {
    case TPostKeyAxes::None:
      return key.kind == TPostKeyKind::Lines ? u'[' + Latin(key.section) + QStringLiteral("] lines") : stem;
    case TPostKeyAxes::First: return stem + u'0';
    case TPostKeyAxes::AfterFirst: return stem + QStringLiteral("1, ") + stem + QStringLiteral("2, ...");
    case TPostKeyAxes::All: return stem + QStringLiteral("0, ") + stem + QStringLiteral("1, ... (one per axis)");
  }
  return stem;
}

QString KindText(TPostKeyKind kind) {
  switch (kind) {
    case TPostKeyKind::AxisCount:
    case TPostKeyKind::Integer: return QStringLiteral("whole number");
    case TPostKeyKind::Number: return QStringLiteral("number");
    case TPostKeyKind::Flag: return QStringLiteral("flag");
    case TPostKeyKind::Text: return QStringLiteral("text");
    case TPostKeyKind::TrimmedText: return QStringLiteral("text, blanks around it dropped");
    case TPostKeyKind::Format: return QStringLiteral("format");
    case TPostKeyKind::Template: return QStringLiteral("template");
    case TPostKeyKind::Lines: return QStringLiteral("template lines");
    case TPostKeyKind::Label: return QStringLiteral("text");
  }
  return {};
}

QString DefaultText(const TPostKey& key) {
  if (key.kind == TPostKeyKind::Flag) return QStringLiteral("off");
  if (key.kind == TPostKeyKind::Lines || key.kind == TPostKeyKind::Label) return QStringLiteral("none");
  switch (key.fallback) {
    case TPostFallback::Text: return Code(key.fileDefault ? Latin(key.fileDefault) : QString());
    case TPostFallback::AxisLetter: return QStringLiteral("X, Y, Z, A, B, ... by axis");
    case TPostFallback::CentreLetter: return QStringLiteral("I, J, K, L, ... by axis");
    case TPostFallback::FirstAxis: return QStringLiteral("the AXIS0 format");
    case TPostFallback::EarlierKey: return QStringLiteral("the ") + Latin(key.fallbackKey) + QStringLiteral(" value");
  }
  return {};
}

QString BuiltInText(const TPostKey& key) {
  if (key.kind == TPostKeyKind::Label) return QStringLiteral("none");
  if (!key.builtIn) return QStringLiteral("the same");
  if (key.kind == TPostKeyKind::Lines) return QStringLiteral("below");
  if (key.kind == TPostKeyKind::Flag) return QStringLiteral("on");
  return Code(Latin(key.builtIn));
}

QString Number(double value) { return FloatToText(value); }

QString AllowedText(const TPostKey& key) {
  QString text;
  switch (key.check) {
    case TPostCheck::None: break;
    case TPostCheck::Range:
      text = std::isinf(key.most) ? QStringLiteral("at least ") + Number(key.least)
                                  : QStringLiteral("%1 to %2").arg(Number(key.least), Number(key.most));
      if (key.when) {
        for (const TPostKey& other : PostKeys())
          if (const auto* flag = std::get_if<bool TPostDefinition::*>(&other.field); flag && *flag == key.when)
            text += QStringLiteral(" while ") + Latin(other.key) + QStringLiteral(" is on");
      }
      text += QStringLiteral("; refused otherwise");
      break;
    case TPostCheck::Magnitude:
      text = QStringLiteral("%1 to %2, or -%2 to -%1; refused otherwise").arg(Number(key.least), Number(key.most));
      break;
    case TPostCheck::Clamp:
      text = QStringLiteral("above %1 becomes %1, below %2 becomes %3")
                 .arg(Number(key.most), Number(key.least), Number(key.below));
      break;
    case TPostCheck::Writes:
      text = key.writes == TPostWrites::Whole     ? QStringLiteral("must write a whole number (%d)")
             : key.writes == TPostWrites::Decimal ? QStringLiteral("must write a decimal number (%f)")
                                                  : QStringLiteral("must write a whole number (%d) when it holds a "
                                                                   "\"D\", else a decimal number (%f)");
      text += QStringLiteral(", in fields of at most %1 characters; refused otherwise").arg(Number(key.most));
      break;
    case TPostCheck::FileKind:
      text = QStringLiteral("no control character, no `/` or `\\`, and, after its last dot, no kind of file the "
                            "program reads or keeps (") +
             PostReadKinds().join(QStringLiteral(", ")) + QStringLiteral("); refused otherwise");
      break;
    case TPostCheck::Expands:
      text = QStringLiteral("its placeholders must write with this definition's formats; refused otherwise");
      break;
    case TPostCheck::WritesMove: {
      QStringList words{QStringLiteral("the move's position ({POSITION})")};
      if (QLatin1StringView(key.section) == QLatin1StringView("ARC MOVES"))
        words << QStringLiteral("the arc's centre or radius ({CENTREPOSITION})");
      if (key.carriesFeed) words << QStringLiteral("the feed ({FEEDRATE})");
      if (key.motion >= 0) words << QStringLiteral("its motion word G%1 (or G0%1)").arg(key.motion);
      const QString last = words.takeLast();
      text = QStringLiteral("must write ") + (words.isEmpty() ? last : words.join(QStringLiteral(", ")) +
                                                                         QStringLiteral(" and ") + last);
      if (key.motion >= 0) text += QStringLiteral(", as the move before it is of another kind");
      if (key.unless) text += QStringLiteral(", while EXPAND ARCS is off (on, no arc is written)");
      text += QStringLiteral("; refused otherwise");
      break;
    }
    case TPostCheck::StartsSpindle:
      text = QStringLiteral("must start the spindle at the plan's speed, as written for the first tool: a line "
                            "holding {SPINDLERPM}, and an M3 or M4 word after any M5 outside comments; refused "
                            "otherwise");
      break;
  }
  if (PostKeyWritesIntoProgram(key)) {
    const QString refused = QStringLiteral("; refused otherwise");
    const QString clause = key.kind == TPostKeyKind::Template || key.kind == TPostKeyKind::Lines
                               ? QStringLiteral("must write no control character, as written or through a "
                                                "placeholder such as {10}")
                               : QStringLiteral("must hold no control character");
    if (text.endsWith(refused)) text = text.chopped(refused.size()) + QStringLiteral(", and it ") + clause + refused;
    else text = clause + refused;
  }
  if (key.numbersOnly) text += QStringLiteral("; a value that is no finite number is refused, not taken as the default");
  return text;
}

void WriteKeys(QString& out) {
  out += QStringLiteral("## Sections and keys\n\n"
                        "\"Default\" is what a file that leaves the key out (or, for an axis letter, centre letter "
                        "or axis format, gives it empty) gets; \"Built in\" is the value of the built-in definition, "
                        "which the program uses when no definition is chosen or found. n stands for an axis "
                        "number, 0 .. NUMBER OF AXES - 1. Lengths are millimetres.\n\n");
  QString section = QStringLiteral("-");
  const QString columns = QStringLiteral("| Key | Kind | Default | Built in | Allowed | What it does |\n"
                                         "|---|---|---|---|---|---|\n");
  QStringList templateSections;
  for (const TPostKey& key : PostKeys())
    if (key.kind == TPostKeyKind::Lines) templateSections << u'[' + Latin(key.section) + u']';
  for (const TPostKey& key : PostKeys()) {
    if (key.kind != TPostKeyKind::Lines && section != Latin(key.section)) {
      section = Latin(key.section);
      out += QStringLiteral("\n### [") + section + QStringLiteral("]\n\n") + columns;
    } else if (key.kind == TPostKeyKind::Lines && !section.isEmpty()) {
      section.clear();
      out += QStringLiteral("\n### ") + templateSections.join(QStringLiteral(", ")) + QStringLiteral("\n\n") + columns;
    }
    out += QStringLiteral("| ") + KeyNames(key) + QStringLiteral(" | ") + KindText(key.kind) + QStringLiteral(" | ") +
           DefaultText(key) + QStringLiteral(" | ") + BuiltInText(key) + QStringLiteral(" | ") + AllowedText(key) +
           QStringLiteral(" | ") + Cell(Latin(key.meaning)) + QStringLiteral(" |\n");
  }
  out += QStringLiteral("\nThe built-in definition's template lines:\n\n");
  for (const TPostKey& key : PostKeys()) {
    if (key.kind != TPostKeyKind::Lines) continue;
    out += QStringLiteral("```\n[") + Latin(key.section) + QStringLiteral("]\n") + Latin(key.builtIn) +
           QStringLiteral("\n```\n\n");
  }
}

QString MatchText(const TPostPlaceholder& row) {
  switch (row.how) {
    case TPlaceholderMatch::Equals: return Code(u'{' + Latin(row.match) + u'}');
    case TPlaceholderMatch::Contains: return QStringLiteral("any name holding ") + Latin(row.match);
    case TPlaceholderMatch::BeginsWith: return QStringLiteral("any name beginning with ") + Latin(row.match);
    case TPlaceholderMatch::Any: return QStringLiteral("any other name");
  }
  return {};
}

void WritePlaceholders(QString& out) {
  out += QStringLiteral(
      "## Templates and placeholders\n\n"
      "A template is a line of the program with placeholders in braces. Each name is read in capitals "
      "(`{safe2}` is `{SAFE2}`) and tried against the rows below in order; the first that matches gives the "
      "value. A placeholder whose value is empty discards everything written before it on the line, and the rest "
      "of the template is still written: `T{FIRSTAXISLETTER}` writes nothing before the first move. A header, "
      "footer or tool change line that comes out empty is not written; a move template must write its move, "
      "which the checks below make sure of. With LINE NUMBERS on, every line that is written is numbered. For "
      "BILLETn, SAFEn and SHIFTn, n is the number made of the name's digits and signs; a number that is no axis of "
      "the definition, or none, gives an empty value.\n\n"
      "| Placeholder | Matches | Writes | Unit |\n|---|---|---|---|\n");
  for (const TPostPlaceholder& row : PostPlaceholders())
    out += QStringLiteral("| ") + Code(Latin(row.name)) + QStringLiteral(" | ") + MatchText(row) +
           QStringLiteral(" | ") + Cell(Latin(row.meaning)) + QStringLiteral(" | ") + Latin(row.unit) +
           QStringLiteral(" |\n");
  out += QStringLiteral("\n");
}

void WriteChecks(QString& out) {
  const QString file = QStringLiteral("<file>");
  out += QStringLiteral(
      "## The checks a definition must pass\n\n"
      "A definition is checked each time a program is written through it, in the window or a batch run. A "
      "definition that fails a check is not used: no program is written through it, and the "
      "message names the file and the key. The file itself must be a readable regular file of at most 1 MB "
      "holding at least one of the sections above:\n\n");
  const QString judged = QStringLiteral(
      "A definition is also judged by what it writes, on a sample job, when it is read: every move template "
      "(RAPID, the FEED keys and, unless EXPAND ARCS is on, the arc keys) writes the move's position and an arc's "
      "centre or radius, so that no move is lost; the [TOOL CHANGE] lines, as written for the first tool, start "
      "the spindle at the plan's speed, so that no cut runs with the spindle stopped; and no key writes a "
      "control character into the program (a control reads a line only to a NUL, and a line end splits a move "
      "in two).\n\n");
  out += QStringLiteral("- `") + SubstituteArguments(MainMessage(TMainMessage::PostFileNotReadable), {file}) +
         QStringLiteral("`\n- `") +
         SubstituteArguments(MainMessage(TMainMessage::PostDefinitionTooLarge),
                             {file, QStringLiteral("<size>"), QString::number(TPostDefinitionFile::kLargestSize)}) +
         QStringLiteral("`\n- `") +
         SubstituteArguments(MainMessage(TMainMessage::PostFileNotADefinition), {file}) + QStringLiteral("`\n\n") +
         judged;
  out += QStringLiteral("| Key | Message |\n|---|---|\n");
  for (const TPostKey& key : PostKeys()) {
    const bool checked = key.check != TPostCheck::None && key.check != TPostCheck::Clamp;
    if (!checked && !PostKeyWritesIntoProgram(key)) continue;
    const QString name = key.axes == TPostKeyAxes::None    ? Latin(key.key)
                         : key.axes == TPostKeyAxes::First ? Latin(key.key) + u'0'
                                                           : Latin(key.key) + u'n';
    const QString shownKey = key.kind == TPostKeyKind::Lines ? QStringLiteral("[") + Latin(key.section) +
                                                                   QStringLiteral("] lines")
                                                             : QStringLiteral("[") + Latin(key.section) +
                                                                   QStringLiteral("] ") + name;
    QStringList messages;
    if (key.numbersOnly)
      messages << SubstituteArguments(MainMessage(TMainMessage::PostScaleNotANumber), {file, name, "<value>"});
    if (key.check == TPostCheck::FileKind)
      messages << SubstituteArguments(MainMessage(TMainMessage::PostExtensionNotAName), {file, name, "<value>"});
    if (key.check == TPostCheck::Writes) {
      if (key.writes != TPostWrites::Decimal)
        messages << SubstituteArguments(MainMessage(TMainMessage::PostFormatNotWhole), {file, name, "<format>"});
      if (key.writes != TPostWrites::Whole)
        messages << SubstituteArguments(MainMessage(TMainMessage::PostFormatNotDecimal), {file, name, "<format>"});
    }
    const QString detail = key.check == TPostCheck::FileKind ? PostReadKinds().join(QStringLiteral(", "))
                           : key.check == TPostCheck::Expands ? QStringLiteral("<the format's error>")
                                                              : QString();
    const QString value = key.check == TPostCheck::Writes       ? QStringLiteral("<format>")
                          : key.check == TPostCheck::WritesMove ? QStringLiteral("<template>")
                                                                : QStringLiteral("<value>");
    if (key.check == TPostCheck::WritesMove) {
      messages << PostKeyRefusal(key, file, name, value, QStringLiteral("position ({POSITION})"));
      if (QLatin1StringView(key.section) == QLatin1StringView("ARC MOVES"))
        messages << PostKeyRefusal(key, file, name, value, QStringLiteral("centre or radius ({CENTREPOSITION})"));
    } else if (key.check == TPostCheck::StartsSpindle) {
      messages << PostKeyRefusal(key, file, Latin(key.section), {});
    } else if (checked) {
      messages << PostKeyRefusal(key, file, name, value, detail);
    }
    if (PostKeyWritesIntoProgram(key))
      messages << SubstituteArguments(MainMessage(TMainMessage::PostKeyWritesControl),
                                      {file, PostKeyTitle(key, name),
                                       key.kind == TPostKeyKind::Lines ? QStringLiteral("<line>") : value, {}, {},
                                       QStringLiteral("<the character as \\xNN>")});
    for (const QString& message : messages)
      out += QStringLiteral("| ") + shownKey + QStringLiteral(" | `") + Cell(message) + QStringLiteral("` |\n");
  }
  out += QStringLiteral(
      "\nA format can also fail while the program is written, where a value does not suit it: an axis format "
      "with a \"D\" writes whole numbers, but billet sizes, datum shifts, arc centres and radii are always "
      "written as decimals through the axis formats, and a value too large for a whole number cannot be "
      "rounded. The program is then not written, and the message is `");
  out += SubstituteArguments(MainMessage(TMainMessage::PostFormatCannotWrite), {QStringLiteral("<format>")}) +
         QStringLiteral("`.\n\n");
}

// The worked example: the shipped LinuxCNC definition, changed for a router whose control has no tool changer
// and refuses T and M6 words, and what it writes for a short job.
void WriteExample(QString& out) {
  QFile shipped(QStringLiteral(MILLROOK_POSTS "/LinuxCNC.ppl"));
  if (!shipped.open(QIODevice::ReadOnly)) throw std::runtime_error("main/posts/LinuxCNC.ppl cannot be read");
  QString text = QString::fromUtf8(shipped.readAll());
  const QString oldComment = QStringLiteral("COMMENT=RS274/NGC controls, metric");
  const QString newComment = QStringLiteral("COMMENT=one-tool router, no tool change");
  const qsizetype toolChange = text.indexOf(QStringLiteral("[TOOL CHANGE]"));
  const qsizetype footer = text.indexOf(QStringLiteral("[FOOTER]"));
  if (!text.contains(oldComment) || toolChange < 0 || footer < toolChange)
    throw std::runtime_error("main/posts/LinuxCNC.ppl no longer has the lines the example changes");
  const QString oldToolChange = text.mid(toolChange, footer - toolChange);
  const QString newToolChange = QStringLiteral("[TOOL CHANGE]\nM03 S{SPINDLERPM}\n\n");
  text.replace(oldComment, newComment);
  text.replace(oldToolChange, newToolChange);
  // The shipped file's opening notes speak of its tool table; the copy says what it is for.
  text = QStringLiteral("; LinuxCNC on a one-tool router: no tool words, the spindle started for each plan.\n") +
         text.mid(text.indexOf(QStringLiteral("[AXES]")));

  out += QStringLiteral(
      "## Worked example: a control that wants no tool change\n\n"
      "A LinuxCNC router has one spindle and no tool changer, and its owner wants no tool change in the "
      "program: no `T` and `M6` words, no `G43` tool length from a tool table it does not keep, no lift between "
      "plans. Start from the shipped "
      "`main/posts/LinuxCNC.ppl`: copy it under a new name, say `LinuxCNC Router.ppl`, into "
      "`~/.local/share/Quarrow/Posts/` (or beside the program), and change it in three places.\n\n"
      "1. The name it is listed under, in [OPTIONS]: `") +
         oldComment + QStringLiteral("` becomes `") + newComment +
         QStringLiteral("`.\n"
                        "2. The [TOOL CHANGE] lines: the spindle stop, the lift and the tool words go, and only the "
                        "spindle start stays, so that each plan still starts the spindle at its own speed. The "
                        "lines\n\n```\n") +
         oldToolChange.trimmed() + QStringLiteral("\n```\n\nbecome\n\n```\n") + newToolChange.trimmed() +
         QStringLiteral("\n```\n\n"
                        "3. The notes at the top (the lines beginning with `;`), which spoke of the tool table, "
                        "say what the copy is for.\n\n"
                        "The whole definition then reads:\n\n```ini\n") +
         text.trimmed() + QStringLiteral("\n```\n\n");

  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("LinuxCNC Router.ppl"));
  QFile written(path);
  if (!written.open(QIODevice::WriteOnly) || written.write(text.toUtf8()) != text.toUtf8().size())
    throw std::runtime_error("the example definition cannot be written to a temporary folder");
  written.close();
  TPostProc post(folder.path(), folder.path());
  post.Now = [] { return QDateTime(QDate(2026, 12, 15), QTime(14, 3, 5)); };
  if (!post.SetPostFile(path))
    throw std::runtime_error(("the example definition is refused: " + post.DefinitionError()).toStdString());
  post.SetAppName(QStringLiteral("Millrook PRO"));
  post.SetSourceFile(QStringLiteral("/home/me/jobs/sign.stl"));
  post.SetSpeed(18000);
  post.SetFeed(800);
  post.AddComment(QStringLiteral("START Plan: Outline"));
  post.Header();
  post.SetTool(1);
  const TAxisSet xyz = TAxisSet::XYZ();
  post.RapidMove(xyz, AxisPositionsXYZ(10, 5, 5));
  post.FeedMove(xyz, AxisPositionsXYZ(10, 5, -1));
  post.FeedMove(xyz, AxisPositionsXYZ(30, 5, -1));
  post.ArcMove(xyz, AxisPositionsXYZ(30, 25, -1), AxisPositionsXYZ(30, 15, -1), AxisPositionsXYZ(0, 0, 1));
  post.RapidMove(xyz, AxisPositionsXYZ(30, 25, 5));
  post.Footer();
  out += QStringLiteral(
             "For a plan cutting at 800 mm/min and 18000 rpm, with a comment, a rapid, a plunge, a cut and a "
             "half circle, it writes (with the day's date and time, in your system's form):\n\n```\n") +
         post.CNCProg.join(u'\n') +
         QStringLiteral("\n```\n\n"
                        "The tool number is still in the program's comments, and the spindle starts at the tool "
                        "change of every plan. Choose the new post on the CNC Output page (the list shows it as "
                        "\"LINUXCNC ROUTER - one-tool router, no tool change\"; the program finds new definitions "
                        "when it starts); a project saved with it keeps its name, and the batch run posts that "
                        "project through it.\n");
}

QString Reference() {
  QString out;
  out += QStringLiteral(
      "# Post-processor definitions\n\n"
      "Generated by `build/tools/post-reference docs/post-definitions.md` from the program's tables of keys, "
      "placeholders and messages; do not edit (a test fails when it is out of date).\n\n"
      "## What a definition is\n\n"
      "A post-processor definition is a text file with the extension `.ppl` that tells the program how to write "
      "an NC program for one control: the letters and number formats of its words, its comments and line "
      "numbers, and the lines it writes for the start and end of a program, a tool change, a rapid, a feed and "
      "an arc. The program turns every plan's moves into lines through the definition chosen on the CNC Output "
      "page (a project keeps it by name). main/posts holds the shipped ones; to suit another control, copy the "
      "nearest one and change it.\n\n"
      "## Where the program looks for definitions\n\n"
      "The program lists every `*.ppl` file in its own folder and in the common posts folder "
      "`~/.local/share/Quarrow/Posts/` (`$XDG_DATA_HOME/Quarrow/Posts/` where that is set), the latter's names in "
      "capitals. Each is listed as its file name without `.ppl`, followed by \" - \" and its COMMENT; the maker's "
      "own definitions (names holding QUARROW) come first, then the rest by name. The window makes the list when "
      "it starts, so a new file shows after a restart; each batch run lists the folders afresh. When no "
      "definition is chosen or the chosen file is gone, the built-in definition below is used.\n\n"
      "## The file\n\n"
      "Sections are names in square brackets, keys are `KEY=value` lines. Section and key names match in any "
      "case; blanks before a key and around the first `=` are dropped, blanks that end a value are kept. Blank "
      "lines and lines beginning with `;` are ignored, and where a section or a key is given twice the first one "
      "counts. In [HEADER], [FOOTER] and [TOOL CHANGE] every line is a template line, written in file order. "
      "Numbers are written with `.` as the decimal separator; a number or whole number that cannot be read takes "
      "the key's default. A flag is on for `TRUE`, `T`, `1`, `Y` or `YES` in any case and off for anything "
      "else.\n\n"
      "Formats follow printf: `%` [index `:`] [`-`] [width] [`.` precision] type, the type `d` (a whole number, "
      "the precision being the least number of digits) or `f` (a decimal number with that many decimals, 2 when "
      "none is given), in either case, and `%%` for a percent sign. A format writes one value, so the only index "
      "is 0: `%0:0.2d%0:0.2d` writes tool 3 as `0303`, `%6D` a line number right-aligned in six characters.\n\n");
  WriteKeys(out);
  WritePlaceholders(out);
  WriteChecks(out);
  WriteExample(out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write fails and is reported, rather than the signal ending the program unheard.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication application(argc, argv);
  QLocale::setDefault(QLocale::c());
  QString text;
  try {
    text = Reference();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "post-reference: %s\n", error.what());
    return 1;
  }
  if (argc < 2) {
    std::cout << text.toStdString();
    return 0;
  }
  const FileWriteResult result = WriteFileAtomically(QString::fromLocal8Bit(argv[1]), text.toUtf8());
  if (result) return 0;
  std::fprintf(stderr, "post-reference: %s\n", result.error.toLocal8Bit().constData());
  return 1;
}
