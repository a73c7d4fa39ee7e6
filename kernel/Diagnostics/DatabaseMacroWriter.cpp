/*
 * Writes a macro script that recreates a set of entities, as UTF-16 text. WriteMacro puts the
 * entities in dependency order and passes each to WriteEntity, which picks a writer by type; that
 * writer handles inputs or members first, then puts out its own statement and enters the variable
 * name in names_. Later statements look the name up with ReferenceName, which notes any entity
 * that has none, and WriteMacro then reports failure. Text gathers in pending_ and reaches the
 * file through Flush.
 */
#include "Diagnostics/DatabaseMacroWriter.h"

#include <cerrno>
#include <ctime>
#include <mutex>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/EntityOrderer.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Geometry/RotaryAngles.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/FileException.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/NumericHelpers.h"
#include "SystemFunctions/FrameWindowEntity.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kProjectSettingsPlan = 5201;
constexpr std::int32_t kSurfaceTessellationPlan = 5156;
constexpr std::int32_t kDatabaseLoaderPlan = 5153;
constexpr std::int32_t kDrillingDataPlan = 5221;
constexpr std::int32_t kPlanOfPlans = 5175;
constexpr std::int32_t kDatabaseArchiverPlan = 5161;
constexpr std::int32_t kDatabaseCloserPlan = 5205;

// A parameter that is not recorded (the post-processor plan's file name).
constexpr std::int32_t kNotRecorded = 2;
// Counts the characters between the quotes of one literal, with escapes at their written length.
constexpr int kMacroPieceLength = 1020;

// Guards the reader held by CurrentDrillingReader, which is shared by the whole process; take it
// around any use of that reference.
std::mutex drillingReaderLock;
DrillingPointReader& CurrentDrillingReader() {
  static DrillingPointReader reader;
  return reader;
}

// Plans whose output is triangulated surfaces.
bool ProducesTriangulatedSurfaces(std::int32_t type) { return type == 5156 || type == 5177 || type == 5197; }

CString Real(double value) { return FormatReal(value, 15, false, u".", true, false); }
CString Float(float value) { return FormatFloat(value, 6, false, u".", true, false); }

// Does no escaping, so it suits text without quotes or backslashes. Free text such as parameter
// expressions goes through QuotedMacroText.
CString Quoted(const CString& text) { return u"\"" + text + u"\""; }

// The date is UTC, while the names of the weekday and month follow the C locale in force.
CString LongDateUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[64] = {};
  std::strftime(text, sizeof text, "%A, %d %B %Y", &parts);
  return CString::FromUtf8(text);
}

void AppendItem(CString& list, const CString& item) {
  // The separator depends on the list having text already, so the first item gets none: "a" and
  // then "b" give "a, b".
  if (!list.IsEmpty()) list += u", ";
  list += item;
}

}  // namespace

void InstallDrillingPointReader(DrillingPointReader reader) {
  const std::lock_guard<std::mutex> guard(drillingReaderLock);
  CurrentDrillingReader() = std::move(reader);
}

// Puts text out as one or more quoted literals joined by plus signs. Text of 1021 plain characters
// becomes a literal of 1020 and one of 1, and empty text becomes a bare pair of quotes.
CString QuotedMacroText(const CString& text) {
  // Each escape stays whole, so that no piece ends in a lone backslash.
  std::vector<std::u16string> units;
  units.reserve(static_cast<std::size_t>(text.GetLength()));
  for (const char16_t unit : text.str()) {
    if (unit == u'\\') units.emplace_back(u"\\\\");
    else if (unit == u'"') units.emplace_back(u"\\\"");
    else units.emplace_back(1, unit);
  }
  CString result(u"\"");
  int pieceLength = 0;
  for (const std::u16string& unit : units) {
    // The test comes before the append, so an escape that does not fit moves whole to the next
    // piece: at length 1019 a two-character escape would reach 1021, and a new literal starts.
    if (pieceLength + static_cast<int>(unit.size()) > kMacroPieceLength) {
      result += u"\" + \"";
      pieceLength = 0;
    }
    result += std::u16string_view(unit);
    pieceLength += static_cast<int>(unit.size());
  }
  result += u'"';
  return result;
}

CDatabaseMacroWriter::CDatabaseMacroWriter(CEntityDatabase& database, const CString& path,
                                           bool triangulatedSurfacesInput, bool writeProjectSettings,
                                           std::int32_t dialogMode, std::int32_t finishFlags)
    : database_(database), path_(path), triangulatedSurfacesInput_(triangulatedSurfacesInput),
      writeProjectSettings_(writeProjectSettings), dialogMode_(dialogMode), finishFlags_(finishFlags) {
  // The target is emptied as soon as the writer is constructed, even if no macro is written
  // afterwards.
  if (!file_.Open(path.ToUtf8(), platform::File::Mode::WriteTruncate)) throw CFileException(errno, path);
}

CDatabaseMacroWriter::~CDatabaseMacroWriter() {
  // An exception leaving a destructor would end the program, so a failed last write is dropped
  // here. WriteMacro flushes for itself, which lets its callers see such errors.
  try {
    Flush();
  } catch (...) {
  }
  file_.Close();
}

void CDatabaseMacroWriter::Put(std::u16string_view text) {
  pending_ += text;
  // The shift binds before the comparison, so the limit is 65536 code units, or 131072 bytes in
  // the file.
  if (pending_.size() > 1 << 16) Flush();
}

void CDatabaseMacroWriter::Flush() {
  if (pending_.empty()) return;
  std::string bytes;
  bytes.reserve(pending_.size() * 2);
  // The low byte goes first whatever the machine's own byte order: the mark 0xFEFF becomes FF FE.
  for (const char16_t unit : pending_) {
    bytes.push_back(static_cast<char>(unit & 0xff));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  // Cleared before the write, so that after a failure the destructor does not try the same text
  // again.
  pending_.clear();
  if (!file_.Write(bytes.data(), bytes.size())) throw CFileException(errno, path_);
}

// The number is the count of entries in names_ and runs across prefixes: after ekPlan0 the next
// collection is ekCollection1. Writers call this after their members are written, because those
// add entries of their own.
CString CDatabaseMacroWriter::NextName(const char16_t* prefix) const {
  return CString(prefix) + CString::FromUtf8(std::to_string(names_.size()));
}

// An entity that was not written yields an empty name and sets unnamedReference_. The statement
// still goes out with the gap in it, and the flag makes WriteMacro return false.
CString CDatabaseMacroWriter::ReferenceName(CEntityKey key) {
  const auto found = names_.find(key.Value());
  if (found != names_.end()) {
    if (found->second.IsEmpty()) unnamedReference_ = true;
    return found->second;
  }
  names_.emplace(key.Value(), CString());
  unnamedReference_ = true;
  return CString();
}

bool CDatabaseMacroWriter::WriteMacro(CEntityKey key) { return WriteMacro(EntityList(false, {key})); }

bool CDatabaseMacroWriter::WriteMacro(const EntityList& keys) {
  static constexpr char16_t kByteOrderMark = 0xFEFF;
  // The byte order mark has to be the first thing in the file, as readers use it to recognise the
  // encoding.
  Put(std::u16string_view(&kByteOrderMark, 1));
  Put(u"// KESTRUM v");
  Put(u"1,0,0,0");
  Put(u"\r\n// ");
  Put(LongDateUtc());
  Put(u"\r\n");
  Put(u"entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\r\n{\r\n\tbool bDisplayDialogs = ");
  Put(dialogMode_ == 2 ? u"true" : u"false");
  Put(u";\r\n");
  if (triangulatedSurfacesInput_) Put(u"\r\n\tentity ekTriangulatedSurfaces = GetSinglet(elSelectedPlans, 0);\r\n");
  if (writeProjectSettings_) {
    Put(u"\r\n\tentity ekProjectSettings = CreatePlan(");
    Put(IntToString(kProjectSettingsPlan));
    Put(u", [s: ], [e: ], [s:], [s:], true);\r\n");
  }

  IntList excluded;
  // The surfaces arrive as an argument of the macro in this mode, so the plan that would
  // tessellate them is kept out of the ordering.
  if (triangulatedSurfacesInput_) excluded.Append(kSurfaceTessellationPlan);
  std::vector<CEntityKey> ordered;
  CEntityOrderer(database_).OrderByDependencies(keys, excluded, ordered);
  bool written = true;
  for (const CEntityKey key : ordered) {
    written = WriteEntity(key);
    if (!written) break;
  }

  // Stays empty when an entity could not be written. The closing statements are still put out, so
  // the file has its full frame although the result is false.
  CString returned;
  if (written)
    for (const CEntityKey key : keys) AppendItem(returned, ReferenceName(key));

  // The returned entities are used twice: as the collection that the archiver's blocking plan
  // takes, and inside a frame window that is handed over as the entities to archive.
  if (finishFlags_ & kFinishWithArchiver) {
    Put(u"\r\n\tentity ekArchiverBlockingCollection = CreateCollectionEx([e: ");
    Put(returned);
    Put(u"], ");
    Put(IntToString(CollectionType::Plan));
    Put(u");\r\n\tentity ekArchiverBlockingPlans = CreatePlan(");
    Put(IntToString(kPlanOfPlans));
    Put(u", [s: " + Quoted(LoadResourceString(ParameterId::CollectionOfPlansIn)));
    Put(u"], [e: ekArchiverBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n\tentity ekArchiverPlan = CreatePlan(");
    Put(IntToString(kDatabaseArchiverPlan));
    Put(u", [s: " + Quoted(LoadResourceString(ParameterId::ArchiverBlockingPlans)) + u", " +
        Quoted(LoadResourceString(ParameterId::Entities)));
    Put(u"], [e: ekArchiverBlockingPlans, CreateCollectionEx(CreateFrameWindow([e: ");
    Put(returned);
    Put(u"]), ");
    Put(IntToString(CollectionType::Entity));
    Put(u")], [s: ], [s: ], bDisplayDialogs);\r\n");
  }
  if (finishFlags_ & kFinishWithCloser) {
    // With both flags set the closer is blocked by the archiver plan instead of the returned
    // plans, which puts closing after archiving.
    const CString blocking = (finishFlags_ & kFinishWithArchiver) ? CString(u"ekArchiverPlan") : returned;
    Put(u"\r\n\tentity ekCloserBlockingCollection = CreateCollectionEx([e: ");
    Put(blocking);
    Put(u"], ");
    Put(IntToString(CollectionType::Plan));
    Put(u");\r\n\tentity ekCloserBlockingPlans = CreatePlan(");
    Put(IntToString(kPlanOfPlans));
    Put(u", [s: " + Quoted(LoadResourceString(ParameterId::CollectionOfPlansIn)));
    Put(u"], [e: ekCloserBlockingCollection], [s:], [s:], bDisplayDialogs);\r\n\tCreatePlan(");
    Put(IntToString(kDatabaseCloserPlan));
    Put(u", [s: " + Quoted(LoadResourceString(ParameterId::BlockingPlans)));
    Put(u"], [e: ekCloserBlockingPlans], [s: " + Quoted(LoadResourceString(ParameterId::CloseApplication)));
    Put(u"], [s: \"true\"], bDisplayDialogs);\r\n");
  }
  Put(u"\r\n\treturn [e: ");
  Put(returned);
  Put(u"];\r\n}\r\n");
  // Needed here so that a write error reaches the caller as an exception.
  Flush();
  return written && !unnamedReference_;
}

// True means that writing may go on, not that a statement was put out. Types that are passed over
// also return true and stay unnamed, which shows up later if something refers to them. False stops
// the macro.
bool CDatabaseMacroWriter::WriteEntity(CEntityKey key) {
  if (key.IsNull() || HasName(key)) return true;
  const std::int32_t type = database_.GetEntityTypeNumber(key);
  // Plans of these types share the one variable that the macro's opening declares from its
  // argument, so no statement is written for them.
  if (triangulatedSurfacesInput_ && ProducesTriangulatedSurfaces(type)) {
    names_.emplace(key.Value(), CString(u"ekTriangulatedSurfaces"));
    return true;
  }
  const int role = GetEntityTypeRole(type);
  // Geometry read from CAD and mesh files: the language cannot make it.
  if (role >= EntityRole::Surface && role <= EntityRole::TriangleMesh) return false;
  if (role == EntityRole::Collection) {
    if (type == CollectionType::DrillingData || type == CollectionType::Entity || type == CollectionType::Plan)
      return WriteCollection(key);
    if (type == CollectionType::Boundary) return WriteBoundaryCollection(key);
    return true;
  }
  if (role == EntityRole::Other) return type == CFrameWindowEntity::kTypeNumber ? WriteFrameWindow(key) : true;
  if (!IsPlanTypeRole(type)) return true;
  return type == kDrillingDataPlan ? WriteDrillingDataPlan(key) : WritePlan(key);
}

// Gives a freshly made plan of the type, whose parameters serve as the defaults to compare with.
// The map owns it, so callers must not delete it. A type that does not produce a plan is
// remembered as null and is not created again.
const CPlanBase* CDatabaseMacroWriter::DefaultPlan(std::int32_t planType) {
  auto found = defaultPlans_.find(planType);
  if (found == defaultPlans_.end()) {
    std::unique_ptr<CEntityBase> made(CreateEntityObject(planType));
    std::shared_ptr<CPlanBase> plan;
    if (auto* asPlan = dynamic_cast<CPlanBase*>(made.get())) {
      // Ownership moves only after the cast has succeeded; if it fails, the unique_ptr destroys
      // the object.
      made.release();
      plan.reset(asPlan);
    }
    found = defaultPlans_.emplace(planType, std::move(plan)).first;
  }
  return found->second.get();
}

bool CDatabaseMacroWriter::WritePlan(CEntityKey key) {
  if (HasName(key)) return true;
  const std::int32_t type = database_.GetEntityTypeNumber(key);
  const CEntityHolderR<CPlanBase> plan(&database_, key, true);
  const CPlanBase* defaults = DefaultPlan(type);

  // Inputs come first because their variables must be declared above the statement that uses them.
  for (const CPlanLink& input : plan->Inputs())
    if (!WriteEntity(input.key)) return false;

  const CString name = NextName(u"ekPlan");
  // The two lists are matched by position, so an input with a null key is left out of both.
  CString inputNames, inputKeys;
  for (const CPlanLink& input : plan->Inputs()) {
    if (input.key.IsNull()) continue;
    AppendItem(inputNames, Quoted(LoadResourceString(input.id)));
    AppendItem(inputKeys, ReferenceName(input.key));
  }

  CString parameterNames, parameterValues;
  // Parameters are recorded only where they differ from a new plan's: a default of "5" is omitted
  // when the plan also has "5" and written when it has "6". One that the new plan lacks is written
  // too. Without a default plan no parameters are recorded.
  if (defaults) {
    for (const auto& [id, parameter] : plan->Parameters()) {
      if (id == ParameterId::PlanInstance || plan->HasInput(id) || plan->HasOutput(id) ||
          parameter.option == kNotRecorded)
        continue;
      if (defaults->HasParameter(id) && defaults->FindParameter(id).defaultExpression == parameter.defaultExpression)
        continue;
      AppendItem(parameterNames, Quoted(LoadResourceString(id)));
      AppendItem(parameterValues, QuotedMacroText(parameter.defaultExpression));
    }
  }

  Put(u"\r\n\t// ");
  Put(GetEntityTypeName(type));
  Put(u"\r\n\tentity ");
  Put(name);
  Put(u" = CreatePlan(");
  Put(IntToString(type));
  Put(u", [s: " + inputNames + u"], [e: " + inputKeys + u"], [s: " + parameterNames + u"], [s: " + parameterValues +
      u"], ");
  // In mode 1 the database loader alone shows its dialog; the other plans follow bDisplayDialogs,
  // which is true in mode 2.
  Put(dialogMode_ == 1 && type == kDatabaseLoaderPlan ? u"true" : u"bDisplayDialogs");
  Put(u");\r\n");
  names_[key.Value()] = name;
  return true;
}

bool CDatabaseMacroWriter::WriteDrillingDataPlan(CEntityKey key) {
  if (HasName(key)) return true;
  WritePlan(key);
  const CString name = ReferenceName(key);
  CEntityKey output;
  {
    const CEntityHolderR<CPlanBase> plan(&database_, key, true);
    output = plan->GetOutputKey(ParameterId::DrillingData);
  }
  // The reader is copied under the lock and called after it is released, so it does not hold up an
  // installation from another thread.
  DrillingPointReader reader;
  {
    const std::lock_guard<std::mutex> guard(drillingReaderLock);
    reader = CurrentDrillingReader();
  }
  // A datum with no direction (a point of the model) is drilled along the plan's tool axis, and the function
  // that reads the records back refuses a record with none: it goes out with that axis.
  CVector3d toolAxis(0, 0, 1);
  {
    EvaPlan plan(&database_, key, 1);
    // The plan holds these angles in degrees and the quaternion takes radians. With all three at 0
    // the axis stays (0, 0, 1).
    double a = 0, b = 0, c = 0;
    plan.GetParameter(ParameterId::DrillingToolARotation, a);
    plan.GetParameter(ParameterId::DrillingToolBRotation, b);
    plan.GetParameter(ParameterId::DrillingToolCRotation, c);
    toolAxis = CQuaternion(CRotationAngles(DegreesToRadians(a), DegreesToRadians(b), DegreesToRadians(c)))
                   .Rotate(CVector3d(0, 0, 1));
  }
  CString points;
  if (!output.IsNull()) {
    const CEntityHolderR<CEntityCollection> collection(&database_, output, true);
    for (const CEntityKey member : collection->members) {
      if (!reader) continue;
      const CEntityHolderR<CEntityBase> entity(&database_, member, true);
      // All nine values of the record: the function that reads them back takes records of nine, so a
      // position alone would shift every later datum.
      if (std::optional<std::array<double, 9>> record = reader(*entity.get())) {
        // Elements 3 to 5 are the direction. Only an exact zero vector is replaced; any other
        // direction is kept as read.
        if ((*record)[3] == 0.0 && (*record)[4] == 0.0 && (*record)[5] == 0.0) {
          (*record)[3] = toolAxis.x;
          (*record)[4] = toolAxis.y;
          (*record)[5] = toolAxis.z;
        }
        CString item;
        for (std::size_t i = 0; i < record->size(); ++i)
          item += (i ? u", " : u"") + Float(static_cast<float>((*record)[i]));
        AppendItem(points, item);
      }
    }
  }
  Put(u"\r\n\t// drilling data collection\r\n");
  Put(u"\t AddNewFormatDrillingDataToPlan([e: " + name + u"], [r: " + points + u"]);\r\n");
  return true;
}

bool CDatabaseMacroWriter::WriteCollection(CEntityKey key) {
  if (HasName(key)) return true;
  const std::int32_t type = database_.GetEntityTypeNumber(key);
  EntityList members;
  {
    // The members are copied so that the holder is gone before WriteEntity recurses into them.
    const CEntityHolderR<CEntityCollection> collection(&database_, key, true);
    members = collection->members;
  }
  for (const CEntityKey member : members)
    if (!WriteEntity(member)) return false;
  const CString name = NextName(u"ekCollection");
  CString list;
  for (const CEntityKey member : members) AppendItem(list, ReferenceName(member));
  Put(u"\r\n\t// Collection of plans\r\n");
  Put(u"\tentity " + name + u" = CreateCollectionEx([e: " + list + u"], " + IntToString(type) + u");\r\n");
  names_[key.Value()] = name;
  return true;
}

bool CDatabaseMacroWriter::WriteBoundaryCollection(CEntityKey key) {
  EntityList members;
  // The rotation angles are copied out with the members, since the collection is no longer held
  // when the statement is written.
  double a = 0.0, b = 0.0, c = 0.0;
  {
    const CEntityHolderR<CTessBoundaryCollection> collection(&database_, key, true);
    members = collection->members;
    a = collection->toolData.rotationA;
    b = collection->toolData.rotationB;
    c = collection->toolData.rotationC;
  }
  for (const CEntityKey member : members) WriteBoundary(member);
  const CString name = NextName(u"ekBoundaryCollection");
  CString list;
  for (const CEntityKey member : members) AppendItem(list, ReferenceName(member));
  Put(u"\r\n\t// collection of 2D boundaries\r\n");
  // The angles are stored in radians and the script takes degrees, so a quarter turn is written as
  // 90.
  Put(u"\tentity " + name + u" = Create2DBoundaryCollectionEx(" + Real(RadiansToDegrees(a)) + u", " +
      Real(RadiansToDegrees(b)) + u", " + Real(RadiansToDegrees(c)) + u", [e: " + list + u"]);\r\n");
  names_[key.Value()] = name;
  return true;
}

bool CDatabaseMacroWriter::WriteBoundary(CEntityKey key) {
  if (HasName(key)) return true;
  const CEntityHolderR<CToolpathFrag> frag(&database_, key, true);
  // The collection's member is a fragment, and the geometry lies in the boundary that its
  // sourceKey refers to. The name is still entered under the fragment's key, because that is the
  // key the collection looks up.
  const CEntityHolderR<CTessBoundary> boundary(&database_, frag->sourceKey, true);
  const CString name = NextName(u"ekBoundary");
  CString points, words;
  const int pointCount = boundary->points.Count();
  for (int i = 0; i < pointCount; ++i) {
    const CVector3f point = boundary->points.Get(i);
    // The boundary is flat, so z is dropped and each point adds two numbers to the list.
    AppendItem(points, Float(point.x) + u", " + Float(point.y));
  }
  // Just the first polyline is written; a boundary without one gets an empty integer list.
  if (!boundary->polylines.empty()) {
    const GridC& polyline = boundary->polylines.front();
    for (int p = 0; p < polyline.count; ++p)
      AppendItem(words, IntToString(static_cast<std::int32_t>(polyline.GetVertex(p))));
  }
  Put(u"\r\n\t// 2D boundary\r\n");
  Put(u"\tentity " + name + u" = Create2DBoundary([r: " + points + u"], [i: " + words + u"], " +
      (boundary->perpendicular ? u"true" : u"false") + u");\r\n");
  names_[key.Value()] = name;
  return true;
}

bool CDatabaseMacroWriter::WriteFrameWindow(CEntityKey key) {
  EntityList plans;
  {
    const CEntityHolderR<CFrameWindowEntity> window(&database_, key, true);
    plans = window->GetPlans();
  }
  // The window's statement refers to its plans by name, so they are written first, and one that
  // cannot be written fails the window too.
  for (const CEntityKey plan : plans)
    if (!WriteEntity(plan)) return false;
  Put(u"\r\n\t// Frame window\r\n");
  const CString name = NextName(u"ekFrameWindow");
  CString list;
  for (const CEntityKey plan : plans) AppendItem(list, ReferenceName(plan));
  Put(u"\tentity " + name + u" = CreateFrameWindow([e: " + list + u"]);\r\n");
  names_[key.Value()] = name;
  return true;
}
