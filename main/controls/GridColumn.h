#pragma once
// The named, typed columns of the column grid: each column keeps the stored text and flag word of every cell
// of its rows, its look, and its place among the visible columns; the collection saves and loads the column
// layout as an INI-style string list.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

class TKStringGrid;
class IniFile;
class TKGridColumnHost;
class TKGridColumns;

// Colours as stored: 0x00BBGGRR, system colours negative (0xFF0000nn), clNone 0x1FFFFFFF.
using TColor = std::int32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor SystemColor(int index) { return static_cast<TColor>(0xFF000000u | static_cast<std::uint32_t>(index)); }
inline constexpr TColor clWindow = SystemColor(5);
inline constexpr TColor clWindowText = SystemColor(8);
inline constexpr TColor clHighlight = SystemColor(13);
inline constexpr TColor clHighlightText = SystemColor(14);
inline constexpr TColor clBtnFace = SystemColor(15);
inline constexpr TColor clBtnShadow = SystemColor(16);
inline constexpr TColor clInfoBk = SystemColor(24);
// A stored colour that is not a system colour as Qt's colour, and back.
QColor StoredColourToQColor(TColor colour);
TColor QColorToStoredColour(const QColor& colour);

// Cell options: bits 0-2 of a cell's flag word; the value type sits in bits 16-31.
using TValueOptions = std::uint32_t;
inline constexpr TValueOptions voList = 1;
inline constexpr TValueOptions voButton = 2;
inline constexpr TValueOptions voReadOnly = 4;
inline constexpr TValueOptions kValueOptionBits = voList | voButton | voReadOnly;

enum class TValueType : std::uint16_t { vtString, vtInteger };
enum class TColumnSorting { csNone, csAsc, csDsc };
enum class TKColumnsLoadOptions { loUpdate, loAddUpdate, loRenew };
enum class TKAlignment { taLeftJustify, taRightJustify, taCenter };

// Misuse of the grid and its columns; the message is for the user.
class EKGridException : public std::runtime_error {
public:
  explicit EKGridException(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

private:
  QString message_;
};
class EKGridError : public EKGridException {
  using EKGridException::EKGridException;
};
class EKGridColumnsError : public EKGridException {
  using EKGridException::EKGridException;
};
// A layout value in the settings that is missing or not of the kind the column stores.
class EKGridSettingsReadError : public EKGridException {
  using EKGridException::EKGridException;
};
// A layout value that should be an integer and is not.
class EKGridConvertError : public EKGridException {
  using EKGridException::EKGridException;
};

inline const QString kColumnListIsEmpty = QStringLiteral("Column list is empty");
inline const QString kWrongColumnIndex = QStringLiteral("Wrong column index");
inline const QString kWrongRowIndex = QStringLiteral("Wrong row index");
inline const QString kCanNotOpenSettingsKey = QStringLiteral("Can not open registry key \"%1\"");
inline const QString kInvalidSettingsValue = QStringLiteral("Invalid data type for '%1'");
inline const QString kColumnNameExists = QStringLiteral("Column name \"%1\" already exists");

// A cell's logical text (lines joined by CR LF) in its stored comma-text form, and back.
QString EncodeCommaText(const QString& logical);
QString DecodeCommaText(const QString& stored);
// Any text as an integer cell stores it: the integer, else its leading digits, else 0.
QString LenientIntegerText(const QString& text);
// Ordinal comparison with the letters A-Z folded: < 0, 0 or > 0.
int CompareTextFolded(const QString& a, const QString& b);

struct TKCellEntry {
  QString text;  // the stored text
  std::uint32_t flags = 0;
};

class TKGridColumn {
public:
  explicit TKGridColumn(TKGridColumns* collection);
  ~TKGridColumn();
  TKGridColumn(const TKGridColumn&) = delete;
  TKGridColumn& operator=(const TKGridColumn&) = delete;

  TKStringGrid* Grid() const;
  TKGridColumns* Collection() const { return collection_; }
  int Index() const;  // position in the collection
  void SetIndex(int index);
  QString DisplayName() const;

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);
  int Width() const { return width_; }
  void SetWidth(int width);
  void StoreWidth(int width) { width_ = width; }
  const QFont& Font() const { return font_; }
  void SetFont(const QFont& font);
  const QFont& HeaderFont() const { return headerFont_; }
  void SetHeaderFont(const QFont& font);
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool parent);
  bool ParentHeaderFont() const { return parentHeaderFont_; }
  void SetParentHeaderFont(bool parent);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TColor HeaderColor() const { return headerColor_; }
  void SetHeaderColor(TColor color);
  int GridIndex() const { return gridIndex_; }
  void SetGridIndex(int index);
  void StoreGridIndex(int index) { gridIndex_ = index; }
  const QString& Name() const { return name_; }
  void SetName(const QString& name);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  TColumnSorting SortOrder() const { return sortOrder_; }
  void SetSortOrder(TColumnSorting order);
  TKAlignment Alignment() const { return alignment_; }
  void SetAlignment(TKAlignment alignment) { alignment_ = alignment; }
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  bool Fixed() const;
  // Takes the other column's look and settings (not its cells), each through its setter.
  void Assign(const TKGridColumn& source);

  int RowCount() const { return static_cast<int>(values_.size()); }
  QString Values(int row) const;
  void SetValue(int row, const QString& value);
  QString StoredText(int row) const { return Entry(row).text; }
  TValueOptions ValueOptions(int row) const { return Entry(row).flags & kValueOptionBits; }
  void SetValueOptions(int row, TValueOptions options);
  TValueType ValueType(int row) const { return static_cast<TValueType>(Entry(row).flags >> 16); }
  void SetValueType(int row, TValueType type);

  // The cell entries, one per data row, for the grid's row operations.
  std::vector<TKCellEntry>& Entries() { return values_; }

private:
  const TKCellEntry& Entry(int row) const;
  TKCellEntry& Entry(int row);
  TKGridColumnHost* Host() const;
  void RepaintCell(int row) const;
  void RepaintGrid() const;

  TKGridColumns* collection_;
  QString caption_;
  int width_ = 64;
  QFont font_;
  TColor color_ = clNone;
  TColor headerColor_ = clNone;
  QFont headerFont_;
  int gridIndex_ = -1;
  QString name_;
  bool readOnly_ = false;
  std::vector<TKCellEntry> values_;
  void* data_ = nullptr;
  bool visible_ = true;
  TColumnSorting sortOrder_ = TColumnSorting::csNone;
  TKAlignment alignment_ = TKAlignment::taLeftJustify;
  bool parentFont_ = true;
  bool parentHeaderFont_ = true;
};

// The visible columns in grid order; it does not own them.
class TKGridColumnList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  TKGridColumn* Items(int index) const { return items_[static_cast<std::size_t>(index)]; }
  int IndexOf(const TKGridColumn* column) const;
  void Move(int from, int to);
  // Inserts before the first entry with a greater GridIndex (a column not placed yet goes last).
  int AddByGridIndex(TKGridColumn* column);
  void Remove(const TKGridColumn* column);
  void Clear() { items_.clear(); }
  void Renumber();

private:
  std::vector<TKGridColumn*> items_;
};

class TKGridColumns {
public:
  // A collection of its own, or the columns of `grid`, which hears of them through `host`.
  TKGridColumns() = default;
  TKGridColumns(TKStringGrid* grid, TKGridColumnHost& host) : grid_(grid), host_(&host) {}
  ~TKGridColumns();
  TKGridColumns(const TKGridColumns&) = delete;
  TKGridColumns& operator=(const TKGridColumns&) = delete;

  TKStringGrid* Grid() const { return grid_; }
  TKGridColumnHost* Host() const { return host_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TKGridColumn* Items(int index) const { return items_[static_cast<std::size_t>(index)].get(); }
  int IndexOf(const TKGridColumn* column) const;
  TKGridColumn* Add();
  TKGridColumn* ColumnByName(const QString& name) const;
  void Delete(int index);
  void Clear();
  void Move(int from, int to);
  // Replaces every column by a copy of the source's columns, in the source's order; the rows stay, with empty
  // cells. Assigning a collection to itself changes nothing.
  void Assign(const TKGridColumns& source);

  void InsertValueRow(int index);
  void DeleteValueRow(int index);
  void ClearValues();

  void SaveToStrings(QStringList& strings) const;
  void LoadFromStrings(const QStringList& strings, TKColumnsLoadOptions options);
  // The same layout kept in the program's settings: key `regKey` holds one subkey per column, each a section
  // named key\column. Saving replaces the whole key; loading a key that is not there changes nothing.
  void SaveToRegistry(IniFile& settings, const QString& regKey) const;
  void LoadFromRegistry(const IniFile& settings, const QString& regKey, TKColumnsLoadOptions options);

private:
  TKStringGrid* grid_ = nullptr;
  TKGridColumnHost* host_ = nullptr;
  std::vector<std::unique_ptr<TKGridColumn>> items_;
};
