/*
 * Turns the records of a CL data file into stored toolpaths and groups them into one collection
 * per tool. Run walks the records in order and keeps the modal state: position, feed, rapid,
 * units, spindle and coolant. A motion opens a toolpath if none is open and appends vertices to a
 * working polyline; a change of feed or between rapid and feed moves writes it out. A tool record
 * or the end of the run closes the collection, and this has to happen before the new tool's values
 * are read.
 */
#include "Post/CLDImport.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Geometry/Curves/CutterShape.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/PolylineBox.h"

namespace {

constexpr std::int32_t kToolpathTag = 25;

int IndexOf(const RealList& list, double value, int from) {
  for (int i = from; i < list.GetCount(); ++i)
    if (list[i] == value) return i;
  return -1;
}

// Feeds are matched by exact value, and only from the given index on. A value found only before
// that index is appended again.
int AddFeed(RealList& list, double value, int from = 0) {
  const int found = IndexOf(list, value, from);
  if (found >= 0) return found;
  list.Append(value);
  return list.GetCount() - 1;
}

// Index 0 of a collection's feeds is the rapid feed: a feed move that took it would become a rapid.
constexpr int kFirstFeedIndex = 1;

}  // namespace

void CLDataFile::Import(CEntityDatabase& database, EntityList& keys) { CLDImport(*this, database, keys).Run(); }

CLDImport::CLDImport(CLDataFile& file, CEntityDatabase& database, EntityList& keys)
    : file_(file), database_(database), out_(keys) {}

void CLDImport::Report(int severity, MessageId messageId, std::int32_t sequence) {
  const std::array<FormatArg, 1> args{FormatArg(static_cast<int>(sequence))};
  file_.AddMessageV(severity, messageId, args);
}

// Does nothing while a toolpath is open, so each motion may call it. The kind is fixed by the
// rapid state at this moment. A known position becomes the first vertex, which joins the toolpath
// to the end of the one before.
void CLDImport::BeginToolpath() {
  if (!open_.IsNull()) return;
  if (rapid_) {
    CEntityHolderW<CTessToolpath> toolpath(&database_, open_, ToolpathType::Rapid);
  } else {
    const int index = AddFeed(feeds_, feed_);
    CEntityHolderW<CExternalToolpath> toolpath(&database_, open_, ToolpathType::External);
    toolpath->SetMoveClass(index);
  }
  store_ = WorkMsArray();
  polyline_ = WorkGridC(kToolpathTag);
  hasPolyline_ = true;
  if (positionKnown_) AppendVertex(current_, 0);
  toolpaths_.Append(open_);
}

// Each vertex gets its own new point, so point indices run in step with the vertices. Coordinates
// are narrowed to float here.
void CLDImport::AppendVertex(const CVector3d& point, int kind) {
  store_.Append(CVector3f(static_cast<float>(point.x), static_cast<float>(point.y), static_cast<float>(point.z)));
  polyline_.AppendContiguous(GridVal::Make(store_.Count() - 1, kind));
}

// Without a vertex it returns and leaves the toolpath open for the next motion. That is why a new
// feed still has to be set on an open toolpath after flushing.
void CLDImport::FlushToolpath() {
  if (open_.IsNull() || !hasPolyline_ || polyline_.count == 0) return;
  // A lone vertex is doubled, since FinishCollection leaves out toolpaths with fewer than two. The
  // closing test below asks for more than two and so does not take this pair for a loop.
  if (polyline_.count == 1) {
    const CVector3f only = store_.Get(0);
    store_.Append(only);
    polyline_.AppendContiguous(GridVal::Make(1));
  }
  const CVector3f first = store_.Get(0), last = store_.Get(store_.Count() - 1);
  if (polyline_.count > 2 && first.x == last.x && first.y == last.y && first.z == last.z) {
    polyline_.closed = true;
    store_.RemoveLast();
  }
  {
    CTypedDtbObjectPtrW<CTessToolpath> toolpath(&database_, open_, true);
    toolpath->polylines.clear();
    toolpath->points = MsArray();
    const CGridCView view = polyline_.View();
    toolpath->SetGeometry(store_.View(), &view, 1);
    toolpath->box = CBox3f();
    ExtendBoxByPolyline(toolpath->box, toolpath->points.View(), toolpath->polylines.front().View());
  }
  database_.MarkEntityChanged(open_);
  store_ = WorkMsArray();
  polyline_ = WorkGridC(kToolpathTag);
  hasPolyline_ = false;
  open_ = CEntityKey();
}

// Returns a null key when there are no toolpaths or no tool is defined. Otherwise it moves the
// feed indices from the tool's own list to the collection's list and creates the frags.
CEntityKey CLDImport::FinishCollection() {
  if (toolpaths_.IsEmpty() || !file_.toolData_.HasKind()) return CEntityKey();
  if (feeds_.IsEmpty()) feeds_.Append(1.0);
  std::vector<double> sorted(feeds_.begin(), feeds_.end());
  std::sort(sorted.begin(), sorted.end());
  // Feeds 300, 100 and 200 with a rapid seen give 100000, 200 and 100, so the list starts as
  // 100000, 200, 100, 200. For an even number of feeds the lower of the two middle ones is taken.
  const double feedA = rapidSeen_ ? 100000.0 : sorted.back();
  const double feedB = sorted[(sorted.size() - 1) / 2];
  const double feedC = sorted.front();
  RealList collectionFeeds;
  for (const double f : {feedA, feedB, feedC, feedB}) collectionFeeds.Append(f);

  CEntityKey key;
  CEntityHolderW<CTessToolpathCollection> collection(&database_, key, CollectionType::Toolpath);
  EntityList frags;
  for (const CEntityKey toolpathKey : toolpaths_) {
    {
      CTypedDtbObjectPtrW<CTessToolpath> toolpath(&database_, toolpathKey, true);
      // A toolpath whose only motion held no point has no polyline and no frags.
      if (toolpath->polylines.empty() || toolpath->polylines.front().count < 2) continue;
      if (auto* external = dynamic_cast<CExternalToolpath*>(toolpath.get())) {
        const int index = external->GetMoveClass();
        const double feed = index >= 0 && index < feeds_.GetCount() ? feeds_[index] : 1.0;
        // In that example feed 200 is found at index 1 and 300 is appended at index 4. Without
        // rapids the first entry is 300 itself, but a move at 300 still gets index 4 because the
        // search skips index 0.
        external->SetMoveClass(AddFeed(collectionFeeds, feed, kFirstFeedIndex));
      }
    }
    database_.MarkEntityChanged(toolpathKey);
    // The frags read their toolpath themselves, so it is no longer held for writing here.
    CEntityHolderR<CTessToolpath> toolpath(&database_, toolpathKey, true);
    EntityList made;
    CreateFrags(*toolpath, made, false, false);
    frags.Merge(made);
  }
  collection->AddAll(frags);
  collection->toolData = file_.toolData_;
  collection->cuttingData = CToolpathCuttingData(toolNumber_, fourthToolValue_, spindleSpeed_, spindleDirection_,
                                                 coolant_, feedA, feedB, feedB, feedC, collectionFeeds);
  collection.Release();
  database_.MarkEntityChanged(key);
  return key;
}

// Uses the tool data and number still in force, so callers run it before reading the new ones. Two
// tool records without motion between them make no second collection, as the toolpath list is
// already empty. The current feed survives the clearing and is listed again when the next toolpath
// opens.
void CLDImport::BreakForTool() {
  FlushToolpath();
  if (!toolpaths_.IsEmpty()) {
    const CEntityKey key = FinishCollection();
    if (!key.IsNull()) {
      if (out_.IsSorted())
        out_.InsertSorted(key);
      else
        out_.Append(key);
    }
  }
  feeds_.Clear();
  toolpaths_.Clear();
}

bool CLDImport::ReadToolDefinition(CLDRecordReader& record) {
  fourthToolValue_ = 0.0;
  double first = 0.0, shaftRadius = 0.0, cornerRadius = 0.0;
  if (!record.ReadReal(first) || !record.ReadScaledReal(shaftRadius, unitScale_) ||
      !record.ReadScaledReal(cornerRadius, unitScale_) ||
      (record.HasWords() && !record.ReadScaledReal(fourthToolValue_, unitScale_))) {
    Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
    return false;
  }
  // Written as a negated condition so that a value that is not a number is refused too. Radii of 5
  // and 5 pass, 5 and 6 do not.
  if (!(shaftRadius > 0.0 && cornerRadius >= 0.0 && cornerRadius <= shaftRadius)) {
    const std::array<FormatArg, 3> args{FormatArg(static_cast<int>(record.Sequence())), FormatArg(shaftRadius),
                                        FormatArg(cornerRadius)};
    file_.AddMessageV(CInputOutputFile::kError, MessageId::BadToolDefinition, args);
    return false;
  }
  const CCutterShape shape(shaftRadius, cornerRadius);
  // The record gives the cutter's tip only: its flutes and body are taken as long as its corner, the least a
  // cutter of that shape has, so that the plans over the toolpath (Cutting Parameters) take the tool as valid.
  const double tip = shape.cornerRadius;
  file_.toolData_ = CToolpathToolData(shape.cornerRadius, 2.0 * shape.radius, 0.0, shape.radius, tip, 0.0, 0, tip,
                                      0.0, 0.0, 0.0, RealList(), 0.0, 0.0, 0.0);
  return true;
}

// Appends to the arrays it is given: the open toolpath's for a plain motion, local ones for a
// circle. The current position moves with each point, so it ends at the last one.
bool CLDImport::ImportLinearMotion(CLDRecordReader& record, WorkMsArray& store, WorkGridC& polyline) {
  record.SkipWords(2);
  while (record.HasWords()) {
    if (!record.ReadPoint(current_, unitScale_)) {
      Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
      return false;
    }
    store.Append(CVector3f(static_cast<float>(current_.x), static_cast<float>(current_.y), static_cast<float>(current_.z)));
    polyline.AppendContiguous(GridVal::Make(store.Count() - 1));
  }
  return true;
}

// A record that fails stops the loop, but the toolpaths built up to then are still finished after
// it.
void CLDImport::Run() {
  file_.records_.shrink_to_fit();
  std::vector<CLDRecordReader>& records = file_.records_;
  for (std::size_t i = 0; i < records.size(); ++i) {
    CLDRecordReader& record = records[i];
    const int code = record.Code();
    bool keepGoing = true;
    bool motion = false;
    switch (code) {
      case CLDCode::ToolDefinition:
        BreakForTool();
        keepGoing = ReadToolDefinition(record);
        break;
      case CLDCode::StartPoint:
        record.SkipWords(2);
        if (!record.ReadPoint(current_, unitScale_)) {
          Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
          positionKnown_ = false;
          keepGoing = false;
        } else {
          positionKnown_ = true;
        }
        break;
      case CLDCode::CircleDefinition: {
        CLDRecordReader* next = i + 1 < records.size() ? &records[i + 1] : nullptr;
        keepGoing = positionKnown_ = ImportCircleMotion(record, next);
        // The motion record after a circle has been used up by it; without this step its points
        // would be imported a second time.
        if (next) ++i;
        motion = true;
        break;
      }
      case CLDCode::ArcMotion:
        keepGoing = positionKnown_ = ImportArcRecord(record);
        motion = true;
        break;
      case CLDCode::LinearMotion:
        BeginToolpath();
        keepGoing = positionKnown_ = ImportLinearMotion(record, store_, polyline_);
        motion = true;
        break;
      case CLDCode::FeedRate: {
        rapid_ = false;
        double value = 0.0;
        if (!record.ReadScaledReal(value, unitScale_)) {
          Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
          keepGoing = false;
          break;
        }
        if (value <= 0.0) value = 1.0;
        if (value != feed_) {
          FlushToolpath();
          feed_ = value;
          const int index = AddFeed(feeds_, value);
          // Still open means that the flush found no vertex, so the toolpath was created under the
          // old feed and has to take the new index.
          if (!open_.IsNull()) {
            CTypedDtbObjectPtrW<CTessToolpath> toolpath(&database_, open_, true);
            if (auto* external = dynamic_cast<CExternalToolpath*>(toolpath.get())) external->SetMoveClass(index);
          }
        }
        break;
      }
      case CLDCode::Coolant: {
        // Once this tool has a feed and its coolant is on, later coolant records are ignored.
        // Switching off at the end therefore does not clear the value its collection is stored
        // with.
        if (!feeds_.IsEmpty() && coolant_ != 0) break;
        std::int32_t word = 72;
        if (!record.ReadInt(word)) word = 72;
        coolant_ = word == 71 ? 1 : word == 89 ? 2 : word == 90 ? 3 : 0;
        break;
      }
      case CLDCode::Spindle: {
        // Reset before reading, so a short record leaves no speed or direction from an earlier
        // one.
        spindleSpeed_ = 0.0;
        spindleDirection_ = 0;
        double speed = 0.0;
        if (!record.ReadReal(speed)) break;
        spindleSpeed_ = speed;
        std::int32_t unused = 0, direction = 0;
        if (record.WordCount() > 1 && !record.ReadInt(unused)) break;
        if (record.WordCount() > 2 && record.ReadInt(direction)) spindleDirection_ = direction == 59 ? 1 : 0;
        break;
      }
      case CLDCode::ToolChange: {
        BreakForTool();
        double number = 0.0;
        if (!record.ReadReal(number)) number = 0.0;
        // A number no int holds names no tool: 0, which the post refuses as a missing tool number.
        toolNumber_ = std::abs(number) < 2147483648.0 ? static_cast<std::int32_t>(std::trunc(number)) : 0;
        break;
      }
      case CLDCode::Rapid:
        // The toolpath is flushed only on entering rapid mode. Repeated rapid records, each
        // followed by a motion, thus continue one toolpath.
        if (!rapid_) {
          rapid_ = true;
          FlushToolpath();
        }
        rapidSeen_ = true;
        break;
      case CLDCode::Units: {
        unitScale_ = 1.0f;
        std::int32_t unit = 0;
        double scale = 1.0;
        if (!record.ReadInt(unit) || !record.ReadReal(scale)) {
          // A unit scale that is not a finite number leaves every later length undefined.
          if (record.HasWords() || record.WordCount() >= 2) {
            Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
            keepGoing = false;
          }
          break;
        }
        if (!(scale > 0.0)) {
          Report(CInputOutputFile::kError, MessageId::CldReadFailed, record.Sequence());
          keepGoing = false;
          break;
        }
        unitScale_ = static_cast<float>(scale);
        // Compared as float, since the double 25.4 differs from 25.4f. The scale then counts once:
        // unit 171 with scale 25.4 becomes unit 173 with scale 1, giving 25.4 in all. For
        // comparison, unit 172 with scale 2 gives 20.
        if (static_cast<float>(scale) == 25.4f) {
          if (unit == 171) unit = 173;
          Report(CInputOutputFile::kWarning, MessageId::CldInchScaleIgnored, record.Sequence());
          unitScale_ = 1.0f;
        }
        if (unit == 172) unitScale_ *= 10.0f;
        if (unit == 173) unitScale_ *= 25.4f;
        if (unit == 174) unitScale_ *= 304.8f;
        break;
      }
      default:
        break;
    }
    if (motion && rapid_) {
      // Rapid holds for one motion unless the next record is rapid again. In the order rapid,
      // motion, motion, the second motion goes into a new toolpath at the current feed.
      const bool nextIsRapid = i + 1 < records.size() && records[i + 1].Code() == CLDCode::Rapid;
      if (!nextIsRapid) {
        rapid_ = false;
        FlushToolpath();
      }
    }
    if (!keepGoing) break;
  }
  BreakForTool();
}
