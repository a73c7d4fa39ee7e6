#pragma once
// A post-processor definition file (".ppl") as the post-processor reads it: an INI text of sections and
// "key=value" lines, names matched in any case, blanks (and control characters) before a key, around the first
// "=" and at the line's ends dropped (the blanks that end a value are kept), blank lines and lines starting
// with ";" ignored; the first of two equal sections or keys counts. Template sections are read as their lines.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TPostDefinitionFile {
public:
  // False (and an empty definition) when the file cannot be read or is not a regular file of at most a megabyte;
  // a larger one then says so in LoadFailure (empty otherwise).
  bool Load(const QString& fileName);
  const QString& LoadFailure() const { return loadFailure_; }
  void Parse(const QByteArray& bytes);

  bool SectionExists(const QString& section) const { return FindSection(section) != nullptr; }
  std::optional<QString> Value(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
  // A value that is not a number gives the fallback; '.' is the decimal separator.
  int ReadInteger(const QString& section, const QString& key, int fallback) const;
  double ReadFloat(const QString& section, const QString& key, double fallback) const;
  // True for "TRUE", "T", "1", "Y" and "YES" in any case; any other value or a missing key is false.
  bool ReadFlag(const QString& section, const QString& key) const;
  // Every line of the section in file order, each with the blanks around its first "=" removed.
  QStringList SectionLines(const QString& section) const;

private:
  QString loadFailure_;
  struct Line {
    QString key;   // empty for a line without "="
    QString value;
    QString text;
  };
  struct Section {
    QString name;
    std::vector<Line> lines;
  };

  const Section* FindSection(const QString& name) const;

  std::vector<Section> sections_;
};
