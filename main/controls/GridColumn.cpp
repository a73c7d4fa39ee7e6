/*
 * Keeps the grid's columns with their look and cell values, and saves and loads their layout as
 * text lines or settings sections. A column stores each cell as a text and a flag word, and its
 * setters tell the host about changes when there is one. The collection owns the columns, while
 * the column list holds plain pointers in shown order. A load runs inside one host update, during
 * which widths, places and visibility are merely stored, and the host places the columns when the
 * update ends.
 */
#include "controls/GridColumn.h"

#include <algorithm>
#include <climits>

#include "base/IniFile.h"
#include "controls/GridColumnHost.h"

namespace {

// NUL is left out on purpose: DecodeCommaText steps over it separately.
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// An empty line needs no quotes; it is stored as nothing between two commas.
bool NeedsQuotes(const QString& line) {
  return std::any_of(line.begin(), line.end(),
                     [](QChar c) { return IsBlank(c) || c == QLatin1Char('"') || c == QLatin1Char(','); });
}

// Folds the letters a to z and no others, so accented letters still differ by case.
QChar FoldLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'a' && u <= u'z') ? QChar(static_cast<char16_t>(u - 32)) : c;
}

QString TrimmedLine(const QString& line) {
  qsizetype begin = 0, end = line.size();
  while (begin < end && line[begin].unicode() <= 32) ++begin;
  while (end > begin && line[end - 1].unicode() <= 32) --end;
  return line.mid(begin, end - begin);
}

// The non-blank lines of section `name`, as written (untrimmed).
QStringList ReadLayoutSection(const QStringList& strings, const QString& name) {
  QStringList result;
  const QString header = QLatin1Char('[') + name + QLatin1Char(']');
  qsizetype i = 0;
  while (i < strings.size() && TrimmedLine(strings[i]).compare(header, Qt::CaseInsensitive) != 0) ++i;
  // The first step passes the header. If no header was found, i is already at the end and the
  // result stays empty.
  for (++i; i < strings.size(); ++i) {
    const QString trimmed = TrimmedLine(strings[i]);
    if (trimmed.isEmpty()) continue;
    if (trimmed.startsWith(QLatin1Char('['))) break;
    result << strings[i];
  }
  return result;
}

// The first line with the key wins, and the value starts after the first equals sign, so
// "Caption=a=b" gives "a=b". The part before the sign is compared untrimmed.
QString LayoutValue(const QStringList& section, const QString& key) {
  for (const QString& line : section) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals >= 0 && line.left(equals).compare(key, Qt::CaseInsensitive) == 0) return line.mid(equals + 1);
  }
  return {};
}

// A missing or blank value counts as 0, while text that is no integer raises.
int LayoutInteger(const QStringList& section, const QString& key) {
  const QString text = LayoutValue(section, key);
  if (text.trimmed().isEmpty()) return 0;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  if (!ok) throw EKGridConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

// A layout load as one update of the grid, which places the columns when it ends, also by an exception.
class LayoutUpdate {
public:
  // The host may be null, for a collection without a grid; the update then does nothing.
  explicit LayoutUpdate(TKGridColumnHost* host) : host_(host) {
    if (host_) host_->BeginUpdate();
  }
  ~LayoutUpdate() {
    if (host_) host_->EndUpdate();
  }
  LayoutUpdate(const LayoutUpdate&) = delete;
  LayoutUpdate& operator=(const LayoutUpdate&) = delete;

private:
  TKGridColumnHost* host_;
};

}  // namespace

// Red sits in the lowest byte, then green, then blue: 0x0000FF is pure red and 0xFF0000 pure blue.
// Bits above the low 24 are ignored.
QColor StoredColourToQColor(TColor colour) {
  const auto bits = static_cast<std::uint32_t>(colour);
  return QColor(static_cast<int>(bits & 0xFFu), static_cast<int>((bits >> 8) & 0xFFu),
                static_cast<int>((bits >> 16) & 0xFFu));
}

// The inverse byte order of StoredColourToQColor; the alpha of the colour is dropped.
TColor QColorToStoredColour(const QColor& colour) {
  return static_cast<TColor>((colour.blue() << 16) | (colour.green() << 8) | colour.red());
}

// Turns each line into one comma-separated item, so "a b\r\nc" becomes "a b" in quotes, a comma
// and c. Empty text gives one empty item and so stays empty.
QString EncodeCommaText(const QString& logical) {
  QStringList items;
  qsizetype at = 0;
  const qsizetype n = logical.size();
  while (true) {
    qsizetype end = logical.indexOf(QLatin1Char('\r'), at);
    qsizetype next;
    if (end >= 0) {
      next = end + 1;
      // CR LF counts as a single break; without this step the LF would start a line of its own.
      if (next < n && logical[next] == QLatin1Char('\n')) ++next;
    } else {
      end = logical.indexOf(QLatin1Char('\n'), at);
      next = end + 1;
    }
    const QString line = end < 0 ? logical.mid(at) : logical.mid(at, end - at);
    if (NeedsQuotes(line)) {
      QString quoted = line;
      // Quotes inside a quoted item are doubled, which DecodeCommaText turns back into one.
      quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
      items << QLatin1Char('"') + quoted + QLatin1Char('"');
    } else {
      items << line;
    }
    // The loop ends after a line without a break, so text ending in a break still gets its last,
    // empty item: "a\r\n" is stored as "a," and decodes to the same text.
    if (end < 0) break;
    at = next;
  }
  return items.join(QLatin1Char(','));
}

// Rebuilds the lines by putting CR LF in place of each comma between items. For a,,c the second
// item is empty, which gives "a\r\n\r\nc".
QString DecodeCommaText(const QString& stored) {
  QString out;
  qsizetype i = 0;
  const qsizetype n = stored.size();
  const auto skipBlanks = [&] {
    while (i < n && IsBlank(stored[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    if (stored[i] == QLatin1Char('"')) {
      // A missing closing quote is tolerated: the item then runs to the end of the text.
      for (++i; i < n; ++i) {
        if (stored[i] == QLatin1Char('"')) {
          if (i + 1 < n && stored[i + 1] == QLatin1Char('"')) {
            out += QLatin1Char('"');
            ++i;
          } else {
            ++i;
            break;
          }
        } else {
          out += stored[i];
        }
      }
    } else {
      const qsizetype start = i;
      while (i < n && stored[i].unicode() > 32 && stored[i] != QLatin1Char(',')) ++i;
      out += stored.mid(start, i - start);
    }
    skipBlanks();
    if (i < n && stored[i] == QLatin1Char(',')) {
      out += QStringLiteral("\r\n");
      ++i;
      skipBlanks();
    } else if (i < n && stored[i].unicode() == 0) {
      // Neither the item scan nor skipBlanks moves past a NUL, so without this step the outer loop
      // would not end.
      ++i;  // a NUL ends no item; step over it
    }
  }
  return out;
}

// Makes an integer text out of any input: "007" gives 7, "12abc" gives 12, "abc" and empty text
// give 0, and 99999999999 is capped at INT_MAX.
QString LenientIntegerText(const QString& text) {
  const QString trimmed = text.trimmed();
  bool ok = false;
  const int whole = trimmed.toInt(&ok, 10);
  if (ok) return QString::number(whole);
  qsizetype digits = 0;
  while (digits < trimmed.size() && trimmed[digits] >= QLatin1Char('0') && trimmed[digits] <= QLatin1Char('9'))
    ++digits;
  if (digits == 0) return QStringLiteral("0");
  // Eighteen digits always fit a qlonglong, so a longer run is cut there and cannot overflow; it
  // is far above INT_MAX either way.
  const qlonglong value = trimmed.left(std::min<qsizetype>(digits, 18)).toLongLong();
  return QString::number(std::min<qlonglong>(value, INT_MAX));
}

// Compares by character code after folding. When one text is the start of the other, the shorter
// comes first: "Ab" against "abc" gives -1.
int CompareTextFolded(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = FoldLetter(a[i]).unicode(), y = FoldLetter(b[i]).unicode();
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---------------------------------------------------------------------------------------------------------------

TKGridColumn::TKGridColumn(TKGridColumns* collection) : collection_(collection) {
  if (const TKGridColumnHost* host = Host()) {
    // A column added late must have an entry for each existing row, since rows are later inserted
    // and erased at the same index in all columns.
    values_.resize(static_cast<std::size_t>(host->RowCount()));
    font_ = host->CellFont();
    headerFont_ = host->HeaderFont();
    width_ = host->DefaultColWidth();
  } else {
    headerFont_.setBold(true);
  }
}

TKGridColumn::~TKGridColumn() = default;

TKStringGrid* TKGridColumn::Grid() const { return collection_ ? collection_->Grid() : nullptr; }

TKGridColumnHost* TKGridColumn::Host() const { return collection_ ? collection_->Host() : nullptr; }

int TKGridColumn::Index() const { return collection_ ? collection_->IndexOf(this) : -1; }

// The order in the collection and the order in the grid are separate; this sets both to the same
// number.
void TKGridColumn::SetIndex(int index) {
  if (!collection_) return;
  collection_->Move(Index(), index);
  SetGridIndex(index);
}

QString TKGridColumn::DisplayName() const {
  return caption_.isEmpty() ? QStringLiteral("TKGridColumn") : caption_;
}

void TKGridColumn::RepaintGrid() const {
  if (TKGridColumnHost* host = Host()) host->RepaintGrid(false);
}

void TKGridColumn::RepaintCell(int row) const {
  // A hidden column has no cell on screen, so nothing is asked of the host.
  if (TKGridColumnHost* host = Host(); host && visible_) host->RepaintCell(this, row);
}

void TKGridColumn::SetCaption(const QString& caption) {
  caption_ = caption;
  RepaintGrid();
}

void TKGridColumn::SetColor(TColor color) {
  color_ = color;
  RepaintGrid();
}

void TKGridColumn::SetHeaderColor(TColor color) {
  headerColor_ = color;
  if (TKGridColumnHost* host = Host()) host->RepaintGrid(true);
}

void TKGridColumn::SetFont(const QFont& font) {
  font_ = font;
  // Giving the column a font of its own ends its following of the grid's font.
  parentFont_ = false;
  RepaintGrid();
}

void TKGridColumn::SetHeaderFont(const QFont& font) {
  headerFont_ = font;
  parentHeaderFont_ = false;
  RepaintGrid();
}

void TKGridColumn::SetParentFont(bool parent) {
  const TKGridColumnHost* host = Host();
  // The grid's font is fetched just at the switch from an own font to following; setting true
  // again leaves the font as it is.
  if (parent && !parentFont_ && host) font_ = host->CellFont();
  parentFont_ = parent;
}

void TKGridColumn::SetParentHeaderFont(bool parent) {
  const TKGridColumnHost* host = Host();
  if (parent && !parentHeaderFont_ && host) headerFont_ = host->HeaderFont();
  parentHeaderFont_ = parent;
}

void TKGridColumn::SetWidth(int width) {
  width_ = width;
  TKGridColumnHost* host = Host();
  // The width reaches the grid at once only for a shown and placed column outside an update. In
  // other cases it is just stored.
  if (host && visible_ && !host->Updating() && gridIndex_ >= 0) host->SetGridColumnWidth(gridIndex_, width);
}

void TKGridColumn::SetGridIndex(int index) {
  // This comes before the range check, so giving an unplaced column its current -1 again does not
  // raise.
  if (index == gridIndex_) return;
  if (index < 0) throw EKGridError(kWrongColumnIndex);
  TKGridColumnHost* host = Host();
  // A shown column takes its new index from its new place; any other keeps the index for later.
  if (!host || host->Updating() || !visible_ || !host->MoveShownColumn(this, index)) gridIndex_ = index;
}

// Names are unique without regard to case, and the check comes before the change, so a refused
// name leaves the old one. A column may change the case of its own name.
void TKGridColumn::SetName(const QString& name) {
  if (name == name_) return;
  if (collection_)
    for (int i = 0; i < collection_->Count(); ++i) {
      const TKGridColumn* other = collection_->Items(i);
      if (other != this && other->name_.compare(name, Qt::CaseInsensitive) == 0)
        throw EKGridColumnsError(kColumnNameExists.arg(name));
    }
  name_ = name;
}

void TKGridColumn::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  TKGridColumnHost* host = Host();
  if (!host || host->Updating()) return;  // a layout load places the columns once at its end
  host->ColumnShownOrHidden();
}

void TKGridColumn::SetSortOrder(TColumnSorting order) {
  if (order == sortOrder_) return;
  sortOrder_ = order;
  // Unlike visibility, a new sort order is reported to the host even during an update.
  if (TKGridColumnHost* host = Host()) host->SortOrderChanged(order);
}

bool TKGridColumn::Fixed() const {
  const TKGridColumnHost* host = Host();
  return host && visible_ && gridIndex_ >= 0 && gridIndex_ < host->FixedCols();
}

// Goes through the setters, so the host hears of the changes. Cell values and the grid index are
// not copied. SetName raises if another column of this collection has the source's name, and by
// then caption, colours and fonts are already changed.
void TKGridColumn::Assign(const TKGridColumn& source) {
  SetCaption(source.caption_);
  SetColor(source.color_);
  // A font that follows the grid's is not copied: it follows this column's grid instead.
  if (source.parentFont_) SetParentFont(true);
  else SetFont(source.font_);
  if (source.parentHeaderFont_) SetParentHeaderFont(true);
  else SetHeaderFont(source.headerFont_);
  SetHeaderColor(source.headerColor_);
  SetName(source.name_);
  SetReadOnly(source.readOnly_);
  SetSortOrder(source.sortOrder_);
  SetVisible(source.visible_);
  SetWidth(source.width_);
  SetAlignment(source.alignment_);
}

const TKCellEntry& TKGridColumn::Entry(int row) const {
  if (row < 0 || row >= RowCount()) throw EKGridError(kWrongRowIndex);
  return values_[static_cast<std::size_t>(row)];
}

TKCellEntry& TKGridColumn::Entry(int row) {
  if (row < 0 || row >= RowCount()) throw EKGridError(kWrongRowIndex);
  return values_[static_cast<std::size_t>(row)];
}

// The upper 16 bits of the flags hold the value type and the lower 16 the options. Integer cells
// store their text plainly, the others as comma text that has to be decoded.
QString TKGridColumn::Values(int row) const {
  const TKCellEntry& entry = Entry(row);
  if (static_cast<TValueType>(entry.flags >> 16) == TValueType::vtInteger) return entry.text;
  return DecodeCommaText(entry.text);
}

void TKGridColumn::SetValue(int row, const QString& value) {
  TKCellEntry& entry = Entry(row);
  if (static_cast<TValueType>(entry.flags >> 16) == TValueType::vtInteger) {
    entry.text = LenientIntegerText(value);
  } else {
    entry.text = EncodeCommaText(value);
    // Text with a line break makes the cell a list cell: "x\r\ny" is stored as "x,y" with voList
    // set. Setting a single line later does not clear the flag.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n'))) entry.flags |= voList;
  }
  RepaintCell(row);
}

void TKGridColumn::SetValueOptions(int row, TValueOptions options) {
  TKCellEntry& entry = Entry(row);
  options &= kValueOptionBits;
  if (options == (entry.flags & kValueOptionBits)) return;
  const QString logical = Values(row);
  // A text of several lines keeps voList even if the caller leaves it out. The integer rule comes
  // after this, so an integer cell ends without list or button in any case.
  if (logical.contains(QLatin1Char('\r')) || logical.contains(QLatin1Char('\n'))) options |= voList;
  if (static_cast<TValueType>(entry.flags >> 16) == TValueType::vtInteger) options &= ~(voList | voButton);
  // Just the option bits are replaced; the type in the upper half must survive.
  entry.flags = (entry.flags & ~kValueOptionBits) | options;
  RepaintCell(row);
}

void TKGridColumn::SetValueType(int row, TValueType type) {
  TKCellEntry& entry = Entry(row);
  if (static_cast<TValueType>(entry.flags >> 16) == type) return;
  entry.flags = (entry.flags & 0xFFFFu) | (static_cast<std::uint32_t>(type) << 16);
  // A change away from integer needs no conversion, because a plain number such as -5 reads the
  // same as comma text.
  if (type == TValueType::vtInteger) entry.text = LenientIntegerText(entry.text);
  RepaintCell(row);
}

// ---------------------------------------------------------------------------------------------------------------

int TKGridColumnList::IndexOf(const TKGridColumn* column) const {
  const auto it = std::find(items_.begin(), items_.end(), column);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Stores the places directly, since SetGridIndex would ask the host to move the columns again.
void TKGridColumnList::Renumber() {
  for (int i = 0; i < Count(); ++i) items_[static_cast<std::size_t>(i)]->StoreGridIndex(i);
}

// The target is the final place, counted after the removal: moving 0 to 2 in A, B, C, D gives B,
// C, A, D.
void TKGridColumnList::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count()) throw EKGridError(kWrongColumnIndex);
  TKGridColumn* column = items_[static_cast<std::size_t>(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, column);
  Renumber();
}

// Expects the list in ascending grid index. An unplaced column goes to the end, and equal indexes
// keep their order of arrival: adding 2 to 0, 2, 5 puts it at place 2. The stored indexes are not
// renumbered here.
int TKGridColumnList::AddByGridIndex(TKGridColumn* column) {
  if (column->GridIndex() == -1) column->StoreGridIndex(Count());
  int at = 0;
  while (at < Count() && Items(at)->GridIndex() <= column->GridIndex()) ++at;
  items_.insert(items_.begin() + at, column);
  return at;
}

// The list does not own its columns, so this drops a pointer; a column that is not in the list is
// ignored.
void TKGridColumnList::Remove(const TKGridColumn* column) {
  const int at = IndexOf(column);
  if (at >= 0) items_.erase(items_.begin() + at);
}

// ---------------------------------------------------------------------------------------------------------------

TKGridColumns::~TKGridColumns() {
  host_ = nullptr;  // the columns going now tell no grid
  items_.clear();
}

int TKGridColumns::IndexOf(const TKGridColumn* column) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[static_cast<std::size_t>(i)].get() == column) return i;
  return -1;
}

// The column is in the collection before the host is told. The returned pointer stays valid when
// the vector grows, because the vector holds owning pointers and not the columns themselves.
TKGridColumn* TKGridColumns::Add() {
  items_.push_back(std::make_unique<TKGridColumn>(this));
  TKGridColumn* column = items_.back().get();
  if (host_) host_->ColumnAdded(column);
  return column;
}

TKGridColumn* TKGridColumns::ColumnByName(const QString& name) const {
  for (const auto& column : items_)
    if (CompareTextFolded(column->Name(), name) == 0) return column.get();
  return nullptr;
}

void TKGridColumns::Delete(int index) {
  if (index < 0 || index >= Count()) throw EKGridError(kWrongColumnIndex);
  // Taken out of the vector first but kept alive in the local pointer, so the host hears of a
  // column that IndexOf no longer finds and can still read it. It is destroyed on return.
  std::unique_ptr<TKGridColumn> column = std::move(items_[static_cast<std::size_t>(index)]);
  items_.erase(items_.begin() + index);
  if (host_) host_->ColumnRemoved(column.get());
}

void TKGridColumns::Clear() {
  while (Count() > 0) Delete(Count() - 1);
}

// Unlike the list's Move, a bad index is ignored without an error.
void TKGridColumns::Move(int from, int to) {
  if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
  std::unique_ptr<TKGridColumn> column = std::move(items_[static_cast<std::size_t>(from)]);
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, std::move(column));
}

void TKGridColumns::Assign(const TKGridColumns& source) {
  // Assigning to itself would otherwise clear the source before it is read.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) Add()->Assign(*source.Items(i));
}

// Does no range check: the index must be at most the row count, and every column must have the
// same number of entries.
void TKGridColumns::InsertValueRow(int index) {
  for (auto& column : items_) column->Entries().insert(column->Entries().begin() + index, TKCellEntry{});
}

void TKGridColumns::DeleteValueRow(int index) {
  for (auto& column : items_) column->Entries().erase(column->Entries().begin() + index);
}

void TKGridColumns::ClearValues() {
  for (auto& column : items_) column->Entries().clear();
}

void TKGridColumns::SaveToStrings(QStringList& strings) const {
  strings.clear();
  strings << QStringLiteral("[Columns]");
  // The names come first, one to a line; a load takes the columns and their order from this
  // section and then looks up each one's own section.
  for (const auto& column : items_) strings << column->Name();
  strings << QString();
  for (const auto& column : items_) {
    strings << QStringLiteral("[Column:%1]").arg(column->Name())
            << QStringLiteral("Index=%1").arg(column->GridIndex())
            << QStringLiteral("Caption=%1").arg(column->Caption())
            << QStringLiteral("Color=%1").arg(column->Color())
            << QStringLiteral("SortOrder=%1").arg(static_cast<int>(column->SortOrder()))
            << QStringLiteral("Visible=%1").arg(column->Visible() ? 1 : 0)
            << QStringLiteral("Width=%1").arg(column->Width()) << QString();
  }
}

// With loRenew the old columns go first, with loUpdate names without a column are skipped, and
// otherwise missing columns are added. A bad number raises partway: columns already read stay
// changed, and the guard still ends the update.
void TKGridColumns::LoadFromStrings(const QStringList& strings, TKColumnsLoadOptions options) {
  if (options == TKColumnsLoadOptions::loRenew) Clear();
  const QStringList names = ReadLayoutSection(strings, QStringLiteral("Columns"));
  const LayoutUpdate update(host_);
  for (const QString& name : names) {
    TKGridColumn* column = ColumnByName(name);
    if (!column && options != TKColumnsLoadOptions::loUpdate) column = Add();
    if (!column) continue;
    const QStringList section = ReadLayoutSection(strings, QStringLiteral("Column:") + name);
    column->SetName(name);
    // Missing keys read as 0, so a column named without a section of its own is hidden, with
    // index, colour and width 0.
    const int sort = LayoutInteger(section, QStringLiteral("SortOrder"));
    column->SetGridIndex(LayoutInteger(section, QStringLiteral("Index")));
    column->SetCaption(LayoutValue(section, QStringLiteral("Caption")));
    column->SetColor(LayoutInteger(section, QStringLiteral("Color")));
    // Numbers other than 1 and 2 mean no sorting.
    column->SetSortOrder(sort == 1 ? TColumnSorting::csAsc : sort == 2 ? TColumnSorting::csDsc : TColumnSorting::csNone);
    column->SetVisible(LayoutInteger(section, QStringLiteral("Visible")) != 0);
    column->SetWidth(LayoutInteger(section, QStringLiteral("Width")));
  }
}

namespace {

// A key path as the settings name it: no leading or trailing backslash.
QString SettingsKeyPath(QString key) {
  while (key.startsWith(QLatin1Char('\\'))) key.remove(0, 1);
  while (key.endsWith(QLatin1Char('\\'))) key.chop(1);
  return key;
}

// The subkeys directly below `key`, in the order the settings hold them.
QStringList SettingsSubkeys(const IniFile& settings, const QString& key) {
  QStringList names;
  // The closing backslash keeps a key such as Grid from matching sections of Grid2.
  const QString prefix = key + QLatin1Char('\\');
  for (const QString& section : settings.Sections()) {
    if (!section.startsWith(prefix, Qt::CaseInsensitive)) continue;
    // Takes the first path part after the prefix, so with key Grid both Grid\\A and Grid\\A\\B
    // give A, which is listed once.
    const QString name = section.mid(prefix.size()).section(QLatin1Char('\\'), 0, 0);
    if (!name.isEmpty() && !names.contains(name, Qt::CaseInsensitive)) names << name;
  }
  return names;
}

// A key also exists when it has no section itself but some section lies below it.
bool SettingsKeyExists(const IniFile& settings, const QString& key) {
  if (settings.SectionExists(key)) return true;
  const QString prefix = key + QLatin1Char('\\');
  for (const QString& section : settings.Sections())
    if (section.startsWith(prefix, Qt::CaseInsensitive)) return true;
  return false;
}

// Stricter than LayoutInteger: a missing value raises just like one that is no integer.
int SettingsInteger(const IniFile& settings, const QString& section, const QString& name) {
  bool ok = false;
  const int value = settings.ReadString(section, name, QString()).toInt(&ok);
  if (!settings.ValueExists(section, name) || !ok) throw EKGridSettingsReadError(kInvalidSettingsValue.arg(name));
  return value;
}

}  // namespace

void TKGridColumns::SaveToRegistry(IniFile& settings, const QString& regKey) const {
  const QString key = SettingsKeyPath(regKey);
  // A path of nothing but backslashes is empty too. Raising here comes before any section is
  // erased.
  if (key.isEmpty()) throw EKGridColumnsError(kCanNotOpenSettingsKey.arg(regKey));
  const QString prefix = key + QLatin1Char('\\');
  // The key and everything below it go first, so columns that no longer exist do not come back at
  // the next load.
  for (const QString& section : settings.Sections())
    if (section.compare(key, Qt::CaseInsensitive) == 0 || section.startsWith(prefix, Qt::CaseInsensitive))
      settings.EraseSection(section);
  for (const auto& column : items_) {
    const QString section = prefix + column->Name();
    settings.WriteInteger(section, QStringLiteral("Index"), column->GridIndex());
    settings.WriteString(section, QStringLiteral("Caption"), column->Caption());
    settings.WriteInteger(section, QStringLiteral("Color"), column->Color());
    settings.WriteInteger(section, QStringLiteral("SortOrder"), static_cast<int>(column->SortOrder()));
    settings.WriteInteger(section, QStringLiteral("Visible"), column->Visible() ? 1 : 0);
    settings.WriteInteger(section, QStringLiteral("Width"), column->Width());
  }
}

void TKGridColumns::LoadFromRegistry(const IniFile& settings, const QString& regKey, TKColumnsLoadOptions options) {
  // The columns are cleared before the key is looked up, so loRenew with a missing key ends with
  // no columns.
  if (options == TKColumnsLoadOptions::loRenew) Clear();
  const QString key = SettingsKeyPath(regKey);
  if (key.isEmpty() || !SettingsKeyExists(settings, key)) return;
  // The columns are the subkeys, in the order of the settings; there is no separate list of names
  // as in the text layout.
  const QStringList names = SettingsSubkeys(settings, key);
  const LayoutUpdate update(host_);
  for (const QString& name : names) {
    TKGridColumn* column = ColumnByName(name);
    if (!column && options != TKColumnsLoadOptions::loUpdate) column = Add();
    if (!column) continue;
    const QString section = key + QLatin1Char('\\') + name;
    column->SetName(name);
    column->SetGridIndex(SettingsInteger(settings, section, QStringLiteral("Index")));
    // An empty caption is valid but a missing one is not, so presence is checked apart from the
    // value.
    if (!settings.ValueExists(section, QStringLiteral("Caption")))
      throw EKGridSettingsReadError(kInvalidSettingsValue.arg(QStringLiteral("Caption")));
    column->SetCaption(settings.ReadString(section, QStringLiteral("Caption"), QString()));
    column->SetColor(SettingsInteger(settings, section, QStringLiteral("Color")));
    const int sort = SettingsInteger(settings, section, QStringLiteral("SortOrder"));
    column->SetSortOrder(sort == 1 ? TColumnSorting::csAsc : sort == 2 ? TColumnSorting::csDsc : TColumnSorting::csNone);
    column->SetVisible(SettingsInteger(settings, section, QStringLiteral("Visible")) != 0);
    column->SetWidth(SettingsInteger(settings, section, QStringLiteral("Width")));
  }
}
