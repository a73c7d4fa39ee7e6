#pragma once
// A post-processor definition file (".ppl") as the post-processor reads it: an INI text of sections and
// "key=value" lines, names matched in any case, blanks (and control characters) before a key, around the first
// "=" and at the line's ends dropped (the blanks that end a value are kept), blank lines and lines starting
// with ";" ignored; the first of two equal sections or keys counts. Template sections are read as their lines.
// What the keys mean, and how their values are read, is nc/PostKeys.h.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TPostDefinitionFile {
public:
  // Definitions are a few kilobytes; anything far larger is not one.
  static constexpr qsizetype kLargestSize = 1 << 20;

  // False (and an empty definition) when the file cannot be read or is not a regular file of at most a megabyte;
  // a larger one then says so in LoadFailure (empty otherwise).
  bool Load(const QString& fileName);
  const QString& LoadFailure() const { return loadFailure_; }
  void Parse(const QByteArray& bytes);

  bool SectionExists(const QString& section) const { return FindSection(section) != nullptr; }
  std::optional<QString> Value(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& fallback) const;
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
