#pragma once
// The properties of an entity archive file as the user sees them: a read-only sheet of two pages, the
// archive's properties record and the count of its archived entities by kind.

#include <QDialog>

#include "model/ArchiveFileProperties.h"

class QCheckBox;
class QLineEdit;
class QTableWidget;
class QTabWidget;

class TArchivePropertiesDialog : public QDialog {
public:
  explicit TArchivePropertiesDialog(const TArchiveFileProperties& properties, QWidget* parent = nullptr);

  QTabWidget* Pages() const { return pages_; }
  QLineEdit* Created() const { return created_; }
  QLineEdit* ComputerName() const { return computerName_; }
  QLineEdit* WriterVersion() const { return writerVersion_; }
  QCheckBox* WideStrings() const { return wideStrings_; }
  QTableWidget* Directory() const { return directory_; }

private:
  QWidget* BuildHeaderPage(const TArchiveHeader& header);
  QWidget* BuildDirectoryPage(const TArchiveFileProperties& properties);

  QTabWidget* pages_ = nullptr;
  QLineEdit* created_ = nullptr;
  QLineEdit* computerName_ = nullptr;
  QLineEdit* writerVersion_ = nullptr;
  QCheckBox* wideStrings_ = nullptr;
  QTableWidget* directory_ = nullptr;
};

// The date number in the locale's long form of date and time; empty when it is no date.
QString LongDateText(double date);
