/*
 * Keeps each line as text beside its parsed key and value, so that ToBytes can write untouched
 * lines back as they were. Parse fills the preamble and the sections, then builds two levels of
 * hash index: section name to position, and within a section key to line. Reads by key go through
 * FindKey and these indexes; writes change the lines in memory, and only UpdateFile writes to the
 * disk. The indexes hold positions, so whatever moves a section or a keyed line must rebuild them.
 */
#include "base/IniFile.h"
#include "base/MainMessages.h"

#include <QFile>

#include "base/NumberText.h"

namespace {

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }
QString Folded(const QString& name) { return name.toCaseFolded(); }
// The first of equal names is the one a look-up finds.
void IndexFirst(QHash<QString, std::size_t>& index, const QString& name, std::size_t at) {
  const QString folded = Folded(name);
  if (!index.contains(folded)) index.insert(folded, at);
}

// Windows-1252 for 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D,
    0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A,
    0x0153, 0x009D, 0x017E, 0x0178};

// Files written by this program are UTF-8; files written by the Windows tools are in their ANSI code page.
QString DecodeText(QByteArray bytes) {
  // Left in, the mark would show as three stray characters in the code-page branch.
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QString utf8 = QString::fromUtf8(bytes);
  // A replacement character shows that the bytes were not valid UTF-8, unless the file spells that
  // character itself. A lone 0xE9 before a letter fails here and is read through the code page.
  if (!utf8.contains(QChar::ReplacementCharacter) || bytes.contains("\xEF\xBF\xBD")) return utf8;
  QString text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    text.append(byte >= 0x80 && byte < 0xA0 ? QChar(kCp1252High[byte - 0x80]) : QChar(byte));
  }
  return text;
}

QString Unquoted(const QString& value) {
  // The size test keeps a lone quote, which is both first and last, as it is; a pair with nothing
  // between becomes empty.
  if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"') return value.mid(1, value.size() - 2);
  return value;
}

}  // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName) { Load(fileName); }

void IniFile::Clear() {
  preamble_.clear();
  sections_.clear();
  sectionIndex_.clear();
}

void IniFile::Section::IndexKeys() {
  keys.clear();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!lines[i].key.isEmpty()) IndexFirst(keys, lines[i].key, i);
}

void IniFile::IndexSections() {
  sectionIndex_.clear();
  for (std::size_t i = 0; i < sections_.size(); ++i) IndexFirst(sectionIndex_, sections_[i].name, i);
}

bool IniFile::Load(const QString& fileName) {
  // Set even when the open fails, so that UpdateFile can create the file later.
  fileName_ = fileName;
  Clear();
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  Parse(file.readAll());
  return true;
}

void IniFile::Parse(const QByteArray& bytes) {
  Clear();
  const QString text = DecodeText(bytes);
  std::vector<Line>* target = &preamble_;
  for (QString raw : text.split(u'\n')) {
    if (raw.endsWith(u'\r')) raw.chop(1);
    const QString trimmed = raw.trimmed();
    // The name ends at the last ], and the raw line is kept as the header: "[Tools] ; main" gives
    // the name Tools and is written back whole.
    if (trimmed.startsWith(u'[') && trimmed.contains(u']')) {
      sections_.push_back({trimmed.mid(1, trimmed.lastIndexOf(u']') - 1).trimmed(), raw, {}, {}});
      // Taken afresh for each section, since push_back may move the earlier sections in memory.
      target = &sections_.back().lines;
      continue;
    }
    Line line{raw, {}, {}};
    const qsizetype equals = trimmed.indexOf(u'=');
    // A line such as "=5" has no name before the sign; it stays a keyless line.
    if (!trimmed.startsWith(u';') && equals > 0) {
      line.key = trimmed.left(equals).trimmed();
      line.value = Unquoted(trimmed.mid(equals + 1).trimmed());
    }
    target->push_back(std::move(line));
  }
  // The split leaves one empty piece after the final line end.
  std::vector<Line>& last = sections_.empty() ? preamble_ : sections_.back().lines;
  // "a=1" with its line end splits into two pieces. Just one empty piece goes, so blank lines
  // before it survive.
  if (!last.empty() && last.back().text.isEmpty()) last.pop_back();
  for (Section& section : sections_) section.IndexKeys();
  IndexSections();
}

QStringList IniFile::UnreadLines(const QString& section) const {
  QStringList unread;
  if (const Section* found = FindSection(section))
    for (const Line& line : found->lines) {
      const QString trimmed = line.text.trimmed();
      if (line.key.isEmpty() && !trimmed.isEmpty() && !trimmed.startsWith(u';')) unread << trimmed;
    }
  return unread;
}

QByteArray IniFile::ToBytes() const {
  QString text;
  // text carries the original spacing and quotes, which value has lost.
  for (const Line& line : preamble_) text += line.text + QStringLiteral("\r\n");
  for (const Section& section : sections_) {
    text += section.header + QStringLiteral("\r\n");
    for (const Line& line : section.lines) text += line.text + QStringLiteral("\r\n");
  }
  return text.toUtf8();
}

FileWriteResult IniFile::UpdateFile() const {
  if (fileName_.isEmpty()) return {false, MainMessage(TMainMessage::SettingsWithoutFileName)};
  return WriteFileAtomically(fileName_, ToBytes());
}

// The pointer holds only until sections_ grows or shrinks.
const IniFile::Section* IniFile::FindSection(const QString& name) const {
  const auto found = sectionIndex_.constFind(Folded(name));
  return found == sectionIndex_.cend() ? nullptr : &sections_[found.value()];
}

IniFile::Section* IniFile::FindSection(const QString& name) {
  return const_cast<Section*>(static_cast<const IniFile*>(this)->FindSection(name));
}

const IniFile::Line* IniFile::FindKey(const QString& section, const QString& key) const {
  const Section* found = FindSection(section);
  if (!found) return nullptr;
  const auto line = found->keys.constFind(Folded(key));
  return line == found->keys.cend() ? nullptr : &found->lines[line.value()];
}

bool IniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
  return FindKey(section, key) != nullptr;
}

QStringList IniFile::ReadSection(const QString& section) const {
  QStringList keys;
  if (const Section* found = FindSection(section))
    for (std::size_t i = 0; i < found->lines.size(); ++i) {
      const QString& key = found->lines[i].key;
      // A later duplicate finds the first one's position, not its own, and is left out.
      if (!key.isEmpty() && found->keys.value(Folded(key)) == i) keys.append(key);
    }
  return keys;
}

QStringList IniFile::Sections() const {
  QStringList names;
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (sectionIndex_.value(Folded(sections_[i].name)) == i) names.append(sections_[i].name);
  return names;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& fallback) const {
  const Line* line = FindKey(section, key);
  // A key that is present but empty gives an empty text, not the fallback.
  return line ? line->value : fallback;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int fallback) const {
  const Line* line = FindKey(section, key);
  if (!line) return fallback;
  return TextToInteger(line->value).value_or(fallback);
}

double IniFile::ReadFloat(const QString& section, const QString& key, double fallback) const {
  const Line* line = FindKey(section, key);
  if (!line) return fallback;
  return TextToFloat(line->value).value_or(fallback);
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool fallback) const {
  // Any integer but 0 is true; a missing key or a text that is no integer gives the fallback.
  return ReadInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& text) {
  // A line end inside a value would start a new key or section.
  QString value = text;
  value.replace(u'\r', u' ').replace(u'\n', u' ');
  Section* found = FindSection(section);
  if (!found) {
    sections_.push_back({section, u'[' + section + u']', {}, {}});
    // The look-up missed, so the name is new to the index and takes the last position.
    IndexFirst(sectionIndex_, section, sections_.size() - 1);
    found = &sections_.back();
  }
  const QString folded = Folded(key);
  if (const auto existing = found->keys.constFind(folded); existing != found->keys.cend()) {
    Line& line = found->lines[existing.value()];
    line.value = value;
    // Keeps the file's spelling of the key; the old line's quotes and the spacing round its sign
    // go.
    line.text = line.key + u'=' + value;
    return;
  }
  // New keys go after the section's last key, before the blank lines and comments that close it; only those
  // keyless lines move, so the index of the keys stands.
  auto position = found->lines.end();
  while (position != found->lines.begin() && std::prev(position)->key.isEmpty()) --position;
  // The position is taken before the insert, which invalidates the iterator. With keys at 0 and 1
  // and a blank line at 2, the new key takes 2 and the blank moves to 3.
  const auto at = static_cast<std::size_t>(position - found->lines.begin());
  found->lines.insert(position, Line{key + u'=' + value, key, value});
  found->keys.insert(folded, at);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void IniFile::WriteFloat(const QString& section, const QString& key, double value) {
  WriteString(section, key, FloatToText(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value) {
  WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::EraseSection(const QString& section) {
  // Goes over the sections themselves, as the index knows only the first of equal names. Sections
  // behind a removed one shift, hence the rebuild.
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
  IndexSections();
}

void IniFile::DeleteKey(const QString& section, const QString& key) {
  for (Section& s : sections_)
    if (SameName(s.name, section)) {
      // Removes duplicates too, or the next one would come into view. The keyless guard keeps
      // blank lines and comments when key is empty.
      std::erase_if(s.lines, [&](const Line& line) { return !line.key.isEmpty() && SameName(line.key, key); });
      s.IndexKeys();
    }
}
