/*
 * Scans a mapped VDA file card by card: header, statements, then the END statement. Columns 1 to
 * 72 of a card carry the statement and columns 73 to 80 a sequence number. The scan state is pos_
 * and cardStart_, and column tests hold only while cardStart_ marks the card that pos_ is in. Load
 * creates entities and stores spans of their text under their keys; InputEntity later hands those
 * spans to the entity, so it finds nothing for a key that Load did not create.
 */
#include "Formats/VDA/VDAFile.h"

#include <string>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Formats/VDA/VDAKeywords.h"

namespace {

constexpr std::size_t kCard = CVDAFile::kCardColumns;
constexpr std::size_t kStatement = CVDAFile::kStatementColumns;
constexpr std::int32_t kMaximumKeywordLength = 8;

// Line ends count as separators but a blank does not, so a card that starts with blanks keeps its
// columns.
bool IsCardSeparator(unsigned char c) { return c < 32 || c >= 128; }
bool IsLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

CVDAFile::CVDAFile(const CString& path)
    : CTextInputOutputFile(path), properties_(std::make_unique<VDAFileProperties>(path)) {
  if (IsOpen()) {
    data_ = ViewText();
    size_ = static_cast<std::size_t>(Size());
  }
}

void CVDAFile::ResetScan() {
  lastSequenceNumber_ = -1;
  pos_ = 0;
  cardStart_ = 0;
  keywordType_ = 0;
}

bool CVDAFile::IsCommentCard() const {
  return Remaining() > kCard && At(pos_) == '$' && At(pos_ + 1) == '$';
}

void CVDAFile::SkipToCard() {
  while (pos_ < size_ && IsCardSeparator(At(pos_))) ++pos_;
  cardStart_ = pos_;
}

void CVDAFile::NextCard() {
  // Counts from the start of the card, not from pos_, so it works wherever in the card the scan
  // stopped.
  pos_ = cardStart_ + kCard;
  if (pos_ > size_) pos_ = size_;
  SkipToCard();
}

void CVDAFile::CheckSequenceNumber() {
  // A last card cut short is read as far as the data goes, never beyond it.
  const std::size_t first = cardStart_ + kStatement;
  const std::size_t end = cardStart_ + kCard;
  std::int64_t number = 0;
  for (std::size_t i = first; i < end && i < size_; ++i)
    if (IsDigit(At(i)) && number < 1'000'000'000'000LL) number = number * 10 + (At(i) - '0');
  // Numbers must rise strictly, and the first may be 0 because the start value is -1. A bad number
  // only causes a warning and does not replace the last good one: after 5 and 9, both 7 and 8 are
  // reported. Either way the scan moves to the end of the card.
  if (number > lastSequenceNumber_ && end <= size_)
    lastSequenceNumber_ = number;
  else
    AddWarning(PointerAt(first), MessageId::BadVdaSequenceNumber);
  pos_ = end < size_ ? end : size_;
}

bool CVDAFile::ReadStatementName() {
  while (pos_ < size_ && At(pos_) == ' ') ++pos_;
  if (pos_ >= size_) return false;
  const std::size_t start = pos_;
  while (pos_ < size_ && At(pos_) >= 32 && At(pos_) != ' ' && At(pos_) != '=') ++pos_;
  if (pos_ == start) return false;
  statementName_ = CString::FromWindows1252(std::string_view(data_ + start, pos_ - start));
  // A long name is reported but kept whole, so lookups must use its full length.
  if (statementName_.GetLength() > kMaximumStatementNameLength)
    AddWarning(PointerAt(start), MessageId::VdaNameTooLong, statementName_, kMaximumStatementNameLength);
  return true;
}

bool CVDAFile::SkipAssignmentMark(char mark) {
  while (pos_ < size_ && Column() <= static_cast<int>(kStatement) && At(pos_) == ' ') ++pos_;
  if (Column() <= static_cast<int>(kStatement)) {
    if (pos_ >= size_ || At(pos_) != static_cast<unsigned char>(mark)) return false;
  }
  if (pos_ < size_) ++pos_;
  return true;
}

bool CVDAFile::ReadKeyword() {
  const auto inStatement = [this] { return pos_ < size_ && Column() <= static_cast<int>(kStatement); };
  while (inStatement() && !IsLetterOrDigit(At(pos_))) ++pos_;
  const std::size_t start = pos_;
  while (inStatement() && At(pos_) >= 32 && At(pos_) != ' ' && At(pos_) != '=' && At(pos_) != '/') ++pos_;
  const std::size_t length = pos_ - start;
  // A keyword has 2 to 8 characters and ends at a blank, '=', '/' or control character. In
  // "CURVE/4" it is "CURVE", and pos_ stays on the slash for the caller.
  if (length < 2 || length > static_cast<std::size_t>(kMaximumKeywordLength)) return false;
  keywordType_ = FindVDAKeyword(std::string_view(data_ + start, length));
  return true;
}

bool CVDAFile::ReadStatementHead(bool withSlash) {
  if (!ReadStatementName() || !SkipAssignmentMark('=') || !ReadKeyword()) return false;
  // Set brackets are complete without a slash, so none is demanded even when the caller asks for
  // one.
  if (!withSlash || keywordType_ == VDAType::BeginSet || keywordType_ == VDAType::EndSet) return true;
  return SkipAssignmentMark('/');
}

bool CVDAFile::IsContinued(std::size_t spanStart) const {
  std::size_t i = cardStart_ + kStatement - 1;
  // The statement part of this card ended before the span began, so the parameters can only be on
  // the next card.
  if (i < spanStart) return true;
  while (i > spanStart && At(i) == ' ') --i;
  // A statement goes on when its last non-blank character up to column 72 is a comma, or when the
  // span holds nothing but blanks. "1.0,2.0," continues; "1.0,2.0" ends here.
  return At(i) == ',' || At(i) == ' ';
}

void CVDAFile::PassComments() {
  for (;;) {
    SkipToCard();
    if (!IsCommentCard()) return;
    pos_ = cardStart_ + kCard;
  }
}

bool CVDAFile::ReadHeader() {
  PassComments();
  if (!ReadStatementHead(true)) return false;
  while (pos_ < size_ && Column() <= static_cast<int>(kStatement) && !IsDigit(At(pos_))) ++pos_;
  if (pos_ >= size_ || Column() > static_cast<int>(kStatement)) return false;
  std::int64_t count = 0;
  while (pos_ < size_ && Column() <= static_cast<int>(kStatement) && IsDigit(At(pos_))) {
    // Accumulation stops once the count reaches 1e9, so a long row of digits cannot overflow.
    if (count < 1'000'000'000) count = count * 10 + (At(pos_) - '0');
    ++pos_;
  }
  CheckSequenceNumber();
  if (keywordType_ != VDAType::Header) return false;
  for (std::int64_t i = 1; i <= count; ++i) {
    SkipToCard();
    // Only the 72 statement columns are required here. The subtraction cannot wrap, since
    // SkipToCard stops at size_ at the latest.
    if (size_ - cardStart_ < kStatement) return false;
    for (std::size_t c = 0; c < kStatement; ++c)
      if (At(cardStart_ + c) < 32) return false;
    // The count can exceed the range of int, so the line number is capped before it is narrowed.
    properties_->SetHeaderLine(static_cast<int>(i > 1'000'000 ? 1'000'000 : i),
                               CString::FromWindows1252(std::string_view(data_ + cardStart_, kStatement)));
    CheckSequenceNumber();
  }
  return true;
}

bool CVDAFile::ReadElement(CEntityDatabase* database, EntityList& keys) {
  CEntityKey key = database->NewKey();
  // Replaced before counting and creation, so both use the type of the transformation matrix.
  const std::int32_t type = keywordType_ == VDAType::TMatrix ? VDAType::TransformationMatrix : keywordType_;
  properties_->CountStatement(type);
  if (!database->CreateEntity(type, key)) return false;
  keys.Add(key);
  {
    CEntityAttributesHolderW attributes(database, key, true);
    if (attributes) attributes->SetName(statementName_);
  }
  // emplace leaves an existing name untouched; that is why FindStatement returns the first of
  // several equal names.
  names_.emplace(statementName_, key);

  auto record = std::make_shared<CVDARecordPtr>(this);
  std::size_t spanStart = pos_;
  for (;;) {
    const bool continued = IsContinued(spanStart);
    CheckSequenceNumber();
    const std::size_t spanEnd = cardStart_ + kStatement - 1;
    // Both pointers are inclusive: the second one is the character in column 72. The first span
    // starts behind the slash, later ones in column 1.
    if (spanStart <= spanEnd && spanEnd < size_) record->AppendSegment(data_ + spanStart, data_ + spanEnd);
    // A continuation must be a whole card; what is left after a cut-off card is for the trailer to judge.
    if (!continued) break;
    NextCard();
    if (size_ - cardStart_ < kCard) {
      pos_ = cardStart_;
      break;
    }
    spanStart = cardStart_;
  }
  records_[key] = std::move(record);
  return true;
}

bool CVDAFile::ReadStatements(CEntityDatabase* database, EntityList& keys) {
  // Runs only while more than one card is left, so a last single card remains for ReadTrailer.
  while (Remaining() > kCard) {
    SkipToCard();
    if (At(pos_) == '$' && At(pos_ + 1) == '$') {
      CheckSequenceNumber();
      continue;
    }
    if (!ReadStatementHead(true)) return false;
    if (keywordType_ == VDAType::End) {
      // Goes back to the start of the card, because ReadTrailer reads the END statement again from
      // its name.
      pos_ = cardStart_;
      return true;
    }
    if (keywordType_ == VDAType::BeginSet || keywordType_ == VDAType::EndSet) {
      // Set brackets create no entity; the scan just passes their card.
      CheckSequenceNumber();
      continue;
    }
    if (!ReadElement(database, keys)) return false;
  }
  return true;
}

bool CVDAFile::ReadTrailer() {
  PassComments();
  if (!ReadStatementHead(false)) return false;
  CheckSequenceNumber();
  return keywordType_ == VDAType::End;
}

bool CVDAFile::IsVDAFile() {
  ResetScan();
  return data_ && ReadHeader();
}

bool CVDAFile::Load(CEntityDatabase* database, EntityList& keys) {
  ResetScan();
  // An earlier IsVDAFile or Load may have filled the properties, names and records, so all are
  // emptied before the new scan. Entities and keys made before a failure stay with the caller.
  properties_->Reset();
  names_.clear();
  records_.clear();
  if (!data_ || !ReadHeader()) {
    AddError(PointerAt(pos_), MessageId::BadVdaHeader);
    return false;
  }
  if (!ReadStatements(database, keys)) {
    AddError(PointerAt(pos_), MessageId::BadVdaElement, keys.GetCount());
    return false;
  }
  if (!ReadTrailer()) {
    AddError(PointerAt(pos_), MessageId::BadVdaTrailer);
    return false;
  }
  return true;
}

CEntityKey CVDAFile::FindStatement(const CString& name) const {
  const auto found = names_.find(name);
  return found == names_.end() ? CEntityKey() : found->second;
}

bool CVDAFile::InputEntity(CEntityKey key, CEntityDatabase* database, EntityList& created) {
  bool result = false;
  {
    CTypedDtbObjectPtrW<CGeometryBase> entity(database, key, true);
    const auto found = records_.find(key);
    if (found == records_.end()) return false;
    CVDARecordPtr& record = *found->second;
    record.AppendSegment(nullptr, nullptr);  // rewinds, so a second reading starts at the beginning
    result = entity->InputVDARecord(record, created);
  }
  // Comes after the inner block so that the write access has ended before the entity is marked as
  // changed. A key without a record returns earlier and is not marked.
  database->MarkEntityChanged(key);
  return result;
}
