#pragma once
// The program's INI files (main settings, plan lists, tool files), held in memory and written as a whole.
// Reading follows the Windows profile rules the files were first written under: section and key names in any
// case, the first of duplicate keys or sections wins, ';' starts a comment line, blanks around names and
// values are dropped and one pair of double quotes around a value is removed. Writing keeps every other line
// as it was (comments, order, unknown keys) and adds new keys at the end of their section, with CR LF line
// ends, in UTF-8. Numbers are read and written with '.' only.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include <QHash>

#include "base/AtomicFile.h"

class IniFile {
public:
  IniFile() = default;
  // Loads `fileName` when it exists; a missing or unreadable file gives an empty INI pointing at that name.
  explicit IniFile(const QString& fileName);

  const QString& FileName() const { return fileName_; }
  void SetFileName(const QString& fileName) { fileName_ = fileName; }

  // Replaces the contents with those of the file; false (and an empty INI) when it cannot be read.
  bool Load(const QString& fileName);
  void Parse(const QByteArray& bytes);
  QByteArray ToBytes() const;
  // Writes the whole INI to FileName() in one atomic step.
  FileWriteResult UpdateFile() const;

  bool SectionExists(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  // The distinct key names of the section, in file order.
  QStringList ReadSection(const QString& section) const;
  QStringList Sections() const;
  // The section's lines that are neither blank, a comment nor a key=value line: nothing reads them.
  QStringList UnreadLines(const QString& section) const;

  QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
  int ReadInteger(const QString& section, const QString& key, int fallback) const;
  double ReadFloat(const QString& section, const QString& key, double fallback) const;
  bool ReadBool(const QString& section, const QString& key, bool fallback) const;

  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteFloat(const QString& section, const QString& key, double value);
  void WriteBool(const QString& section, const QString& key, bool value);

  // Removes every section of that name with its keys.
  void EraseSection(const QString& section);
  void DeleteKey(const QString& section, const QString& key);
  void Clear();

private:
  struct Line {
    QString text;  // the line as read or last written
    QString key;   // empty for blank, comment and other lines
    QString value;
  };
  struct Section {
    QString name;
    QString header;
    std::vector<Line> lines;
    QHash<QString, std::size_t> keys;  // a case-folded key -> its first line, so that a look-up does not scan
    void IndexKeys();
  };
  void IndexSections();

  const Section* FindSection(const QString& name) const;
  Section* FindSection(const QString& name);
  const Line* FindKey(const QString& section, const QString& key) const;

  QString fileName_;
  std::vector<Line> preamble_;  // lines before the first section
  std::vector<Section> sections_;
  QHash<QString, std::size_t> sectionIndex_;  // a case-folded name -> its first section
};
