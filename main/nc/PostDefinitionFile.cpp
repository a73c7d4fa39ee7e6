/*
 * Holds a definition as sections and lines in file order and answers lookups from them. Load
 * checks and reads the file, then hands its bytes to Parse, which replaces whatever was held
 * before; Value, ReadString and SectionLines search that result through FindSection. A failed Load
 * leaves the definition empty, so later lookups find nothing.
 */
#include "nc/PostDefinitionFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/MainMessages.h"

namespace {

// Takes in every code unit up to U+0020, so tabs and NULs are blanks too, while a no-break space
// is not.
bool IsBlank(QChar c) { return c.unicode() <= u' '; }

QString TrimmedBlanks(QStringView text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.sliced(begin, end - begin).toString();
}

QString LeftTrimmed(QStringView text) {
  qsizetype begin = 0;
  while (begin < text.size() && IsBlank(text[begin])) ++begin;
  return text.sliced(begin).toString();
}

// Line ends as CR, LF or CR LF; the blanks around the line's ends, at its end only the line-end characters.
std::vector<QStringView> SplitLines(QStringView text) {
  // The views point into the caller's text, which must outlive them.
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.sliced(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.sliced(start));
  return lines;
}

}  // namespace

bool TPostDefinitionFile::Load(const QString& fileName) {
  sections_.clear();
  loadFailure_.clear();
  // Opened without waiting for a writer (a FIFO) and read only when it is a regular file of a definition's size:
  // a device or a pipe in the posts folder must not hold up the program or fill its memory.
  const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kLargestSize) {
    if (S_ISREG(info.st_mode) && info.st_size > kLargestSize)
      loadFailure_ = MainMessage(TMainMessage::PostDefinitionTooLarge)
                         .arg(fileName, QString::number(info.st_size), QString::number(kLargestSize));
    ::close(fd);
    return false;
  }
  QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, static_cast<std::size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  ::close(fd);
  // The buffer starts uninitialised and the file may have shrunk since fstat, so the part that no
  // read filled is cut off.
  bytes.truncate(done);
  Parse(bytes);
  return true;
}

void TPostDefinitionFile::Parse(const QByteArray& bytes) {
  sections_.clear();
  const QString text = QString::fromUtf8(bytes);
  Section* current = nullptr;
  for (const QStringView raw : SplitLines(text)) {
    const QString trimmed = TrimmedBlanks(raw);
    if (trimmed.isEmpty() || trimmed.startsWith(u';')) continue;
    if (trimmed.startsWith(u'[') && trimmed.endsWith(u']')) {
      const QString name = TrimmedBlanks(QStringView(trimmed).sliced(1, trimmed.size() - 2));
      if (FindSection(name)) {
        current = nullptr;  // a repeated section is not read
      } else {
        sections_.push_back({name, {}});
        // push_back may move the sections in memory, so the pointer is taken anew after each one
        // and never kept across it.
        current = &sections_.back();
      }
      continue;
    }
    // Lines before the first header or under a repeated one belong to no section and are dropped.
    if (!current) continue;
    // Taken from the raw line, not the trimmed one, because blanks at the end of a value count: "
    // A =  B " gives key "A", value "B " and text "A=B ".
    const QString line = LeftTrimmed(raw);
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
      current->lines.push_back({{}, {}, line});
      continue;
    }
    Line entry;
    entry.key = TrimmedBlanks(QStringView(line).first(equals));
    entry.value = LeftTrimmed(QStringView(line).sliced(equals + 1));
    entry.text = entry.key + u'=' + entry.value;
    current->lines.push_back(std::move(entry));
  }
}

// The pointer returned stays valid only until the next Load or Parse.
const TPostDefinitionFile::Section* TPostDefinitionFile::FindSection(const QString& name) const {
  for (const Section& section : sections_)
    if (section.name.compare(name, Qt::CaseInsensitive) == 0) return &section;
  return nullptr;
}

std::optional<QString> TPostDefinitionFile::Value(const QString& section, const QString& key) const {
  const Section* s = FindSection(section);
  if (!s) return std::nullopt;
  // Lines without "=" carry an empty key; the check keeps a lookup of an empty key from matching
  // them.
  for (const Line& line : s->lines)
    if (!line.key.isEmpty() && line.key.compare(key, Qt::CaseInsensitive) == 0) return line.value;
  return std::nullopt;
}

// The fallback stands in only for a missing section or key; "KEY=" yields an empty string.
QString TPostDefinitionFile::ReadString(const QString& section, const QString& key, const QString& fallback) const {
  return Value(section, key).value_or(fallback);
}

QStringList TPostDefinitionFile::SectionLines(const QString& section) const {
  QStringList lines;
  if (const Section* s = FindSection(section))
    for (const Line& line : s->lines) lines << line.text;
  return lines;
}
