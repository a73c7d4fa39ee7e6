/*
 * Turns toolkit records into database entities by dispatching on their kind codes, and provides
 * the checks the converters rely on. A dispatcher casts the untyped record pointer and calls the
 * matching converter, which copies counted arrays through the checking functions, converts the
 * records it refers to and returns a key. An empty key means that nothing was made, so a parent
 * can hold empty keys. The converters share path_, the stack of records being converted, on which
 * Visit stops loops and excessive nesting. Attach must come before the conversion: without a
 * database, warnings are silent and colours are not made.
 */
#include "Formats/GAXO/Import/GAXOFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Formats/GAXO/Entities/GAXOCurves.h"
#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Formats/GAXO/Entities/GAXOTopology.h"
#include "Formats/GAXO/Import/GAXOFileMake.h"
#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"

namespace {

// Entity type given to the holder for custom and palette colours alike, so both end up as the same
// type of entity.
constexpr std::int32_t kColourType = 5100;

// No model has more elements in one list, and no valid one nests deeper.
constexpr std::int32_t kMaxCount = 1 << 24;
// Limits the length of path_ and with it the recursion of the converters that make a Visit: 256
// records may be open at once, and the next one is refused.
constexpr std::size_t kMaxDepth = 256;

// Red, green, blue and alpha from 0 to 1, indexed directly by the record's colour code, so the
// order of the rows must not change. Code 2, for example, gives {1, 0, 0, 1}, an opaque red.
constexpr float kPalette[9][4] = {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1},
                                  {1, 1, 0, 1},          {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};

// The name is a fixed-size array that may be filled to its last byte with no terminator, so
// strnlen stops at the array's size. The bytes are decoded as Windows-1252.
CString NameOf(const ToolkitRecordHeader* header) {
  return CString::FromWindows1252(std::string_view(header->name, strnlen(header->name, sizeof header->name)));
}

}  // namespace

CGAXOFile::CGAXOFile(const CString& filePath) : properties_(std::make_shared<GAXOFileProperties>(filePath)) {}

CGAXOFile::~CGAXOFile() = default;

// Hands the properties over by moving them, so the file keeps nothing and a second call returns a
// null pointer.
std::shared_ptr<GAXOFileProperties> CGAXOFile::TakeProperties() { return std::move(properties_); }

// Stores plain pointers without taking ownership, so the three objects must outlive the
// conversion. Each may be null: the users below test for it and then skip the warnings, the
// registration or the custom colours.
void CGAXOFile::Attach(CEntityDatabase* database, EntityList* results, const TkColourTable* colours) {
  database_ = database;
  results_ = results;
  colours_ = colours;
}

// Reports a fault without ending anything; the caller decides what to give up. Without a database
// the warning is dropped silently.
void CGAXOFile::WarnMalformed(const char* kind, const char* fault) const {
  if (database_)
    database_->LogLine(LogSeverity::Warning, FormatResourceString(MessageId::MalformedRecord, CString::FromUtf8(kind),
                                                                  CString::FromUtf8(fault)));
}

// Enters a record on the path for as long as the Visit lives. Callers must test the object
// afterwards, because a refused visit logs a warning but does not throw.
CGAXOFile::Visit::Visit(CGAXOFile& file, const void* record, const char* kind) : file_(file) {
  auto& path = file.path_;
  // Searches the records that are open now, not those met earlier. Two parents may therefore share
  // a child, one after the other, while a record that reaches itself is refused. The depth limit
  // keeps this linear search short.
  if (std::find(path.begin(), path.end(), record) != path.end()) {
    if (file.database_)
      file.database_->LogLine(LogSeverity::Warning,
                              FormatResourceString(MessageId::RecordRefersToItself, CString::FromUtf8(kind)));
    return;
  }
  if (path.size() >= kMaxDepth) {
    file.WarnMalformed(kind, "its references nest too deep");
    return;
  }
  path.push_back(record);
  entered_ = true;
}

// Pops only what this object pushed; a refused visit must leave the path alone, or it would remove
// its parent's entry. Visits must end in the reverse of the order in which they began, which local
// objects do by themselves, on early returns too.
CGAXOFile::Visit::~Visit() {
  if (entered_) file_.path_.pop_back();
}

// The test to make before looping over a toolkit array or sizing a vector from its count. It
// cannot tell whether the array really has count elements, only that the count is plausible and
// the pointer is present.
bool CGAXOFile::CountIsSound(const char* kind, std::int32_t count, const void* array) const {
  if (count < 0 || count > kMaxCount) {
    WarnMalformed(kind, "a count is negative or too large");
    return false;
  }
  // A null array is accepted when the count is 0, since nothing will be read from it.
  if (count > 0 && !array) {
    WarnMalformed(kind, "a list is missing");
    return false;
  }
  return true;
}

// Checks the two counts and the outer pointer of a grid. Row pointers are not examined, so callers
// test each row themselves.
bool CGAXOFile::GridIsSound(const char* kind, std::int32_t rows, std::int32_t columns, const void* array) const {
  // For zero rows the column check gets a null array, so 0 rows by 0 columns passes while 0 rows
  // by 3 columns is refused as a missing list.
  if (!CountIsSound(kind, rows, array) || !CountIsSound(kind, columns, rows > 0 ? array : nullptr)) return false;
  // Each count can be within the limit while the product is not: 5000 by 5000 is 25,000,000, above
  // 16,777,216. The cast comes before the multiplication because the product of two permitted
  // counts can overflow 32 bits.
  if (static_cast<std::int64_t>(rows) * columns > kMaxCount) {
    WarnMalformed(kind, "a count is negative or too large");
    return false;
  }
  return true;
}

// Copies the values first and tests the copy, so out is already filled when false is returned.
// Callers must not use it then.
bool CGAXOFile::CopyReals(const char* kind, std::int32_t count, const double* values, std::vector<double>& out) const {
  if (!CountIsSound(kind, count, values)) return false;
  out.assign(values, values + count);
  if (!std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); })) {
    WarnMalformed(kind, "a value is not a number");
    return false;
  }
  return true;
}

// Copies rows that are allocated separately, each reached through its own pointer. The result has
// rows vectors of columns values, or is incomplete when false is returned.
bool CGAXOFile::CopyRealGrid(const char* kind, std::int32_t rows, std::int32_t columns, double* const* values,
                             std::vector<std::vector<double>>& out) const {
  if (!GridIsSound(kind, rows, columns, values)) return false;
  out.assign(rows, {});
  for (std::int32_t i = 0; i < rows; ++i) {
    // A null row matters only when there are columns to read; a grid with rows but no columns
    // passes and gives empty rows.
    if (columns > 0 && !values[i]) {
      WarnMalformed(kind, "a row is missing");
      return false;
    }
    if (!CopyReals(kind, columns, values[i], out[i])) return false;
  }
  return true;
}

// Splits points into three parallel arrays, so x[i], y[i] and z[i] belong to point i. One missing
// or non-finite point refuses the whole list, since leaving it out would shift the points after
// it.
bool CGAXOFile::CopyPoints(const char* kind, std::int32_t count, TkCartesianPoint* const* points,
                           std::vector<double>& x, std::vector<double>& y, std::vector<double>& z) const {
  if (!CountIsSound(kind, count, points)) return false;
  x.resize(count);
  y.resize(count);
  z.resize(count);
  for (std::int32_t i = 0; i < count; ++i) {
    const TkCartesianPoint* point = points[i];
    if (!point) {
      WarnMalformed(kind, "a point is missing");
      return false;
    }
    if (!std::isfinite(point->x) || !std::isfinite(point->y) || !std::isfinite(point->z)) {
      WarnMalformed(kind, "a coordinate is not a number");
      return false;
    }
    x[i] = point->x;
    y[i] = point->y;
    z[i] = point->z;
  }
  return true;
}

// Reads a grid as an array of rows, each an array of point pointers, and leaves the points of a
// row to CopyPoints. The row test here comes first, so that a missing row is reported as such and
// not as a missing list.
bool CGAXOFile::CopyPointGrid(const char* kind, std::int32_t rows, std::int32_t columns,
                              TkCartesianPoint** const* points, std::vector<std::vector<double>>& x,
                              std::vector<std::vector<double>>& y, std::vector<std::vector<double>>& z) const {
  if (!GridIsSound(kind, rows, columns, points)) return false;
  x.assign(rows, {});
  y.assign(rows, {});
  z.assign(rows, {});
  for (std::int32_t i = 0; i < rows; ++i) {
    if (columns > 0 && !points[i]) {
      WarnMalformed(kind, "a row is missing");
      return false;
    }
    if (!CopyPoints(kind, columns, points[i], x[i], y[i], z[i])) return false;
  }
  return true;
}

// Returns false only when there is no colour table. A table without the code still gives true,
// with the colour left at white.
bool CGAXOFile::LookUpCustomColour(std::int32_t code, double& red, double& green, double& blue) const {
  if (!colours_) return false;
  // Sets the white that remains if the loop finds no match or the table is unusable.
  red = green = blue = 255;
  if (colours_->entries && colours_->count > 0 && colours_->count <= kMaxCount)
    for (std::int32_t i = 0; i < colours_->count; ++i)
      if (colours_->entries[i].code == code) {
        // Percent times 255 / 100 rather than times 2.55, which is not exact: 100 % would come out as 254.
        red = colours_->entries[i].red * 255.0 / 100.0;
        green = colours_->entries[i].green * 255.0 / 100.0;
        blue = colours_->entries[i].blue * 255.0 / 100.0;
        // Ends at the first match, so the earlier entry wins if a code occurs twice.
        break;
      }
  return true;
}

// Gives the key of the colour definition for a code, making it on first use. Positive codes from 1
// to 8 index the palette, negative codes are looked up in the custom table, and 0 means that no
// colour was set.
CEntityKey CGAXOFile::GetColourKey(std::int32_t code) {
  // A cached key is returned before the other tests, so entities with the same code share one
  // definition. Empty results are not cached, and such codes are looked up again each time.
  if (const auto found = colourKeys_.find(code); found != colourKeys_.end()) return found->second;
  // The palette has nine rows: a code past them names no colour, rather than a row beyond the table.
  if (code == 0 || code >= static_cast<std::int32_t>(std::size(kPalette)) || !database_) return {};
  CEntityKey key;
  if (code < 0) {
    double red = 0, green = 0, blue = 0;
    if (!LookUpCustomColour(code, red, green, blue)) return {};
    // Truncated toward zero, as the percentages were meant to be read; clamped so that a bad table cannot carry
    // into the next byte.
    const auto byte = [](double v) {
      // The value is tested for being finite before the clamp and the cast, because converting NaN
      // to an integer is undefined. A channel of 50 percent arrives as 127.5 and becomes 127.
      return static_cast<std::uint32_t>(std::isfinite(v) ? std::clamp(v, 0.0, 255.0) : 0.0);
    };
    // Packs red in the lowest byte, then green, blue and a fully opaque alpha on top. Red 100,
    // green 50 and blue 0 percent give 255, 127 and 0, packed as 0xFF007FFF.
    const std::uint32_t packed = byte(red) | byte(green) << 8 | byte(blue) << 16 | 0xffu << 24;
    CEntityHolderW<CColorDefinition> colour(database_, key, kColourType);
    colour->SetFromPackedColor(packed);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(LoadResourceString(MessageId::CustomColourName));
  } else {
    CEntityHolderW<CColorDefinition> colour(database_, key, kColourType);
    // The range test above limits code to 1 through 8 on this branch, so the index stays inside
    // the palette.
    colour->SetFromRgba(kPalette[code]);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(LoadResourceString(MessageId::PredefinedColourName));
  }
  // Reached after the holders have gone out of scope at the end of either branch, so the entity is
  // no longer held for writing here.
  database_->MarkEntityChanged(key);
  colourKeys_.emplace(code, key);
  return key;
}

// Adds an entity to the results and carries the name, colour and level of its record over to it.
// Without a result list it returns at once, so the attributes are not set either.
void CGAXOFile::RegisterEntity(CEntityKey key, const ToolkitRecordHeader* header) {
  if (!results_) return;
  // The list's own mode decides how to add. A sorted list can be searched, so a key already in it
  // is not added twice; an unsorted one is simply appended to, and repeated keys stay.
  if (results_->IsSorted()) {
    if (!results_->Contains(key)) results_->InsertSorted(key);
  } else {
    results_->Append(key);
  }
  if (!header || !database_) return;
  const CString name = NameOf(header);
  // Most of the cost is saved for plain records: with no name, colour 0 and level 0 there is
  // nothing to store, and no attributes are opened.
  if (name.IsEmpty() && header->colour == 0 && header->level == 0) return;
  CEntityAttributesHolderW attributes(database_, key, true);
  if (!name.IsEmpty()) attributes->SetName(name);
  // An unknown colour code gives a null key, and the entity then keeps its colour slot untouched
  // instead of receiving an empty reference.
  if (header->colour != 0)
    if (const CEntityKey colour = GetColourKey(header->colour); !colour.IsNull()) attributes->SetColourAt(0, colour);
  if (header->level != 0) attributes->SetLevel(header->level);
}

// Dispatch by kind code.

CEntityKey CGAXOFile::ConvertCurveRecord(const TkEntity* record) {
  if (!record || !record->record) return {};
  void* r = record->record;
  using namespace ToolkitKind;
  // The kind code is all that tells what the untyped pointer refers to, so the cast in each case
  // must match the converter's parameter. Several kinds share a record type, such as the four
  // placed conics, and there the code alone tells them apart.
  switch (record->kind) {
    case Line: return ConvertLine(static_cast<TkLine*>(r));
    case Polyline: return ConvertPolyline(static_cast<TkPolyline*>(r));
    case Conic: return ConvertConic(static_cast<TkConic*>(r));
    case Circle: return ConvertCircle(static_cast<TkPlacedConic*>(r));
    case Ellipse: return ConvertEllipse(static_cast<TkPlacedConic*>(r));
    case Hyperbola: return ConvertHyperbola(static_cast<TkPlacedConic*>(r));
    case Parabola: return ConvertParabola(static_cast<TkPlacedConic*>(r));
    case NestedCurve: return ConvertNestedCurve(static_cast<TkSelect*>(r));
    case UniformCurve: return ConvertUniformCurve(static_cast<TkBSplineCurve*>(r));
    case QuasiUniformCurve: return ConvertQuasiUniformCurve(static_cast<TkBSplineCurve*>(r));
    case BezierCurve: return ConvertBezierCurve(static_cast<TkBSplineCurve*>(r));
    case BSplineCurveWithKnots: return ConvertBSplineCurveWithKnots(static_cast<TkBSplineCurveWithKnots*>(r));
    case RationalBSplineCurve: return ConvertRationalBSplineCurve(static_cast<TkRationalBSplineCurve*>(r));
    case RationalBSplineCurveWithKnots:
      return ConvertRationalBSplineCurveWithKnots(static_cast<TkRationalBSplineCurveWithKnots*>(r));
    case BSplineCurve: return ConvertBSplineCurve(static_cast<TkBSplineCurve*>(r));
    case TrimmedCurve: return ConvertTrimmedCurve(static_cast<TkTrimmedCurve*>(r));
    case PCurve: return ConvertPCurve(static_cast<TkPCurve*>(r));
    case CurveReplica: return ConvertCurveReplica(static_cast<TkCurveReplica*>(r));
    case CompositeCurve: return ConvertCompositeCurve(static_cast<TkCompositeCurve*>(r));
    case CompositeCurveOnSurface: return ConvertCompositeCurveOnSurface(static_cast<TkCompositeCurveOnSurface*>(r));
    case BoundaryCurve: return ConvertBoundaryCurve(static_cast<TkBoundaryCurve*>(r));
    case OuterBoundaryCurve: return ConvertOuterBoundaryCurve(static_cast<TkOuterBoundaryCurve*>(r));
    case CompositeCurveSegment: return ConvertCompositeCurveSegment(static_cast<TkCompositeCurveSegment*>(r));
    case OffsetCurve2D: return ConvertOffsetCurve2D(static_cast<TkOffsetCurve*>(r));
    case OffsetCurve3D: return ConvertOffsetCurve3D(static_cast<TkOffsetCurve*>(r));
    case SurfaceCurve: return ConvertSurfaceCurve(static_cast<TkSurfaceCurve*>(r));
    case IntersectionCurve: return ConvertIntersectionCurve(static_cast<TkIntersectionCurve*>(r));
    case SeamCurve: return ConvertSeamCurve(static_cast<TkIntersectionCurve*>(r));
    // Unknown kinds are skipped without a warning, and the parent gets an empty key.
    default: return {};
  }
}

// Dispatches the surface kinds as ConvertCurveRecord does the curves. It makes no Visit itself;
// converters whose records refer to other records make their own, and the leaf forms need none.
CEntityKey CGAXOFile::ConvertSurfaceRecord(const TkEntity* record) {
  if (!record || !record->record) return {};
  void* r = record->record;
  using namespace ToolkitKind;
  switch (record->kind) {
    case Plane: return ConvertPlane(static_cast<TkPlane*>(r));
    case CylindricalSurface: return ConvertCylindricalSurface(static_cast<TkElementarySurface*>(r));
    case ConicalSurface: return ConvertConicalSurface(static_cast<TkElementarySurface*>(r));
    case SphericalSurface: return ConvertSphericalSurface(static_cast<TkElementarySurface*>(r));
    case ToroidalSurface: return ConvertToroidalSurface(static_cast<TkElementarySurface*>(r));
    case SweptSurface: return ConvertSweptSurface(static_cast<TkSweptSurface*>(r));
    case SurfaceOfLinearExtrusion:
      return ConvertSurfaceOfLinearExtrusion(static_cast<TkSurfaceOfLinearExtrusion*>(r));
    case SurfaceOfRevolution: return ConvertSurfaceOfRevolution(static_cast<TkSurfaceOfRevolution*>(r));
    case RectangularCompositeSurface:
      return ConvertRectangularCompositeSurface(static_cast<TkRectangularCompositeSurface*>(r));
    case RectangularTrimmedSurface:
      return ConvertRectangularTrimmedSurface(static_cast<TkRectangularTrimmedSurface*>(r));
    case CurveBoundedSurface: return ConvertFaceBoundaries(static_cast<TkCurveBoundedSurface*>(r));
    case SurfacePatch: return ConvertSurfacePatch(static_cast<TkSurfacePatch*>(r));
    case BSplineSurface: return ConvertBSplineSurface(static_cast<TkBSplineSurface*>(r));
    case BSplineSurfaceWithKnots: return ConvertBSplineSurfaceWithKnots(static_cast<TkBSplineSurfaceWithKnots*>(r));
    case UniformSurface: return ConvertUniformSurface(static_cast<TkBSplineSurface*>(r));
    case QuasiUniformSurface: return ConvertQuasiUniformSurface(static_cast<TkBSplineSurface*>(r));
    case BezierSurface: return ConvertBezierSurface(static_cast<TkBSplineSurface*>(r));
    case RationalBSplineSurface: return ConvertRationalBSplineSurface(static_cast<TkRationalBSplineSurface*>(r));
    case RationalBSplineSurfaceWithKnots:
      return ConvertRationalBSplineSurfaceWithKnots(static_cast<TkRationalBSplineSurfaceWithKnots*>(r));
    case OffsetSurface: return ConvertOffsetSurface(static_cast<TkOffsetSurface*>(r));
    case ParametricSurface: return ConvertParametricSurface(static_cast<TkParametricSurface*>(r));
    case SurfaceReplica: return ConvertSurfaceReplica(static_cast<TkSurfaceReplica*>(r));
    // A nested surface comes back to this function with its inner record, and the Visit in
    // ConvertNestedSurface keeps that from running on for ever.
    case NestedSurface: return ConvertNestedSurface(static_cast<TkSelect*>(r));
    default: return {};
  }
}

// Converts an item of a representation, which may be a point, curve, surface or geometric set. It
// is narrower than the curve and surface dispatchers, since it refuses a few kinds that they
// accept.
CEntityKey CGAXOFile::ConvertRepresentationItem(const TkEntity* record) {
  if (!record || !record->record) return {};
  using namespace ToolkitKind;
  switch (record->kind) {
    case CartesianPoint: return ConvertCartesianPoint(static_cast<TkCartesianPoint*>(record->record));
    // These kinds lie in the curve range tested below and would be converted there, so they must
    // be turned away first. ConvertCurveRecord does accept them when they are reached from another
    // record.
    case Conic: case NestedCurve: return {};
    case CurveEntity: {
      // The inner pointer is itself a kind and record pair. It goes on the path because following
      // it adds a level before a converter makes its own Visit.
      const Visit visit(*this, record->record, "curve entity");
      return visit ? ConvertCurveRecord(static_cast<TkEntity*>(record->record)) : CEntityKey();
    }
    // Excluded for the same reason as the two curve kinds above, this time from the surface range.
    case ParametricSurface: case NestedSurface: return {};
    case GeometricSet: return ConvertGeometricSet(static_cast<TkGeometricSet*>(record->record));
    default: break;
  }
  // The range tests depend on the numeric order of the kind codes: curves from Line up to Plane,
  // then surfaces from Plane up to GeometricCurveSet. A new code placed in the wrong range would
  // go to the wrong dispatcher.
  if (record->kind >= Line && record->kind < Plane) return ConvertCurveRecord(record);
  if (record->kind >= Plane && record->kind < GeometricCurveSet) return ConvertSurfaceRecord(record);
  return {};
}

// Widens ConvertRepresentationItem for the members of geometric sets. The kinds listed here are
// taken first, and the rest fall through to it.
CEntityKey CGAXOFile::ConvertGeometricItem(const TkEntity* record) {
  if (!record || !record->record) return {};
  using namespace ToolkitKind;
  switch (record->kind) {
    case SurfaceEntity: {
      const Visit visit(*this, record->record, "surface entity");
      return visit ? ConvertSurfaceRecord(static_cast<TkEntity*>(record->record)) : CEntityKey();
    }
    // Must be caught here, because ConvertRepresentationItem gives an empty key for a parametric
    // surface.
    case ParametricSurface: return ConvertSurfaceRecord(record);
    case GeometricCurveSet: return ConvertGeometricCurveSet(static_cast<TkGeometricCurveSet*>(record->record));
    case GeometricSetReplica: return ConvertGeometricSetReplica(static_cast<TkGeometricSetReplica*>(record->record));
    default: return ConvertRepresentationItem(record);
  }
}

// Filters by kind and then leaves the conversion to ConvertSurfaceRecord, which also tests the
// inner pointer. Elementary, swept, offset and replica surfaces are turned away without a warning.
CEntityKey CGAXOFile::ConvertBoundedSurface(const TkEntity* record) {
  if (!record) return {};
  using namespace ToolkitKind;
  switch (record->kind) {
    case RectangularCompositeSurface: case RectangularTrimmedSurface: case CurveBoundedSurface: case SurfacePatch:
    case BSplineSurface: case BSplineSurfaceWithKnots: case UniformSurface: case QuasiUniformSurface:
    case BezierSurface: case RationalBSplineSurface: case RationalBSplineSurfaceWithKnots:
      return ConvertSurfaceRecord(record);
    default: return {};
  }
}

// Chooses between the 2D and 3D placement by kind, so callers with either sort of geometry can use
// one function.
CEntityKey CGAXOFile::ConvertPlacement(const TkEntity* record) {
  if (!record || !record->record) return {};
  switch (record->kind) {
    case ToolkitKind::AxisPlacement2D: return ConvertAxisPlacement2D(static_cast<TkAxisPlacement2D*>(record->record));
    case ToolkitKind::AxisPlacement3D: return ConvertAxisPlacement3D(static_cast<TkAxisPlacement3D*>(record->record));
    default: return {};
  }
}

// Accepts a parameter-space curve or a wrapped surface. The surface is one level further in, so
// its inner record is visited before it is dispatched.
CEntityKey CGAXOFile::ConvertPCurveOrSurface(const TkEntity* record) {
  if (!record || !record->record) return {};
  switch (record->kind) {
    case ToolkitKind::PCurve: return ConvertPCurve(static_cast<TkPCurve*>(record->record));
    case ToolkitKind::SurfaceEntity: {
      const Visit visit(*this, record->record, "surface entity");
      return visit ? ConvertSurfaceRecord(static_cast<TkEntity*>(record->record)) : CEntityKey();
    }
    default: return {};
  }
}

// Unwraps one level and dispatches again. The wrapper goes on the path because a nested curve may
// lead to another nested curve, and two that refer to each other would otherwise recurse without
// end.
CEntityKey CGAXOFile::ConvertNestedCurve(const TkSelect* record) {
  if (!record) return {};
  const Visit visit(*this, record, "nested curve");
  return visit ? ConvertCurveRecord(static_cast<TkEntity*>(record->record)) : CEntityKey();
}

// The surface counterpart of ConvertNestedCurve. The inner record may be null, which
// ConvertSurfaceRecord tests.
CEntityKey CGAXOFile::ConvertNestedSurface(const TkSelect* record) {
  if (!record) return {};
  const Visit visit(*this, record, "nested surface");
  return visit ? ConvertSurfaceRecord(static_cast<TkEntity*>(record->record)) : CEntityKey();
}

// The readers' parameter-space boundaries, and CATIA v4 mock-ups.

CEntityKey CGAXOFile::ConvertOuterBoundary2D(const TkCompositeCurve* record) {
  if (!record) return {};
  const Visit visit(*this, record, "outer boundary");
  if (!visit || !CountIsSound("outer boundary", record->count, record->segments)) return {};
  std::vector<CEntityKey> segments;
  // A segment that cannot be converted still takes its place in the list, so the count passed to
  // Set matches the number of keys.
  for (std::int32_t i = 0; i < record->count; ++i) segments.push_back(ConvertCompositeCurveSegment(record->segments[i]));
  // Makes the outer class from an ordinary composite curve record: that this is the outer boundary
  // follows from the function called, not from the record's kind.
  return Make<CGAXOOuterBoundaryCurve>(&record->header, [&](CGAXOOuterBoundaryCurve& e) {
    e.Set(record->count, segments, record->selfIntersect);
  });
}

// Reads the same record type as the outer boundary but makes the plain boundary class, so the
// caller's choice of function decides the role of the curve.
CEntityKey CGAXOFile::ConvertInnerBoundary2D(const TkCompositeCurve* record) {
  if (!record) return {};
  const Visit visit(*this, record, "inner boundary");
  if (!visit || !CountIsSound("inner boundary", record->count, record->segments)) return {};
  std::vector<CEntityKey> segments;
  for (std::int32_t i = 0; i < record->count; ++i) segments.push_back(ConvertCompositeCurveSegment(record->segments[i]));
  return Make<CGAXOBoundaryCurve>(&record->header, [&](CGAXOBoundaryCurve& e) {
    e.Set(record->count, segments, record->selfIntersect);
  });
}

CEntityKey CGAXOFile::ConvertMockup(const TkGeometricSet* record) {
  // Replicas and curve sets are refused here, unlike in ConvertGeometricSet, which forwards them
  // to their own converters.
  if (!record || (record->kind != ToolkitKind::GeometricSet && record->kind != ToolkitKind::AnySet)) return {};
  if (!CountIsSound("mock-up", record->count, record->elements)) return {};
  std::vector<CEntityKey> elements;
  for (std::int32_t i = 0; i < record->count; ++i) {
    const TkEntity* element = record->elements[i];
    // A null element becomes an empty key instead of being skipped, which keeps elementCount equal
    // to the length of the list.
    elements.push_back(element ? ConvertPolyline(static_cast<TkPolyline*>(element->record)) : CEntityKey());
  }
  return Make<CGAXOGeometricSet>(&record->header, [&](CGAXOGeometricSet& e) {
    e.elementCount = record->count;
    e.elements = elements;
  });
}
