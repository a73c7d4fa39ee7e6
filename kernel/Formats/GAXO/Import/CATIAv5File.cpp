/*
 * Reads a part file by starting the outside library and letting it call back. Open publishes this
 * reader in a shared pointer, the callback finds it there, and ReadBodies walks the part's bodies
 * and faces, passing each face record to ConvertFaceBoundaries. The other Convert overrides
 * replace base class conversions for a few curve and surface records, and RegisterEntity adjusts a
 * record's header before the base class gets it. Exceptions raised during a callback wait in
 * failure_ until the library has been closed, and only then leave Open.
 */
#include "Formats/GAXO/Import/CATIAv5File.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Formats/GAXO/Entities/GAXOSurfaces.h"
#include "Formats/GAXO/Import/ToolkitReadScope.h"
#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Runtime/ProgressScope.h"

namespace {

// 16,777,216. The tests below use a strict comparison, so this exact count is still accepted.
constexpr std::int32_t kMaxCount = 1 << 24;

// The reader the library's callback reaches; the lock makes a second read wait for the first.
std::mutex& ReadLock() {
  static std::mutex lock;
  return lock;
}
// Written only while ReadLock is held, and null outside the span in which the library is reading.
// The callback takes no lock itself.
std::atomic<CCATIAv5File*> currentReader{nullptr};

// Given to the library because it wants a progress function; the progress shown to the user comes
// from ReadBodies.
int IgnoreProgress(int) { return 0; }

}  // namespace

bool CCATIAv5File::IsCATIAv5File(const CString& path) { return HasExtension(path, {u".CATPart"}); }

bool CCATIAv5File::Open(CEntityDatabase& database, const CString& fileName, EntityList& results,
                        CProgressScope& progress, EntityList&) {
  Attach(&database, &results, nullptr);
  progress_ = &progress;
  const CToolkitFunctions* toolkit = GetToolkit();
  if (!toolkit || !IsCATIAv5File(fileName)) return false;
  SetToolkit(toolkit);

  // Held until Open returns or throws. The mutex is not recursive, so nothing called during a read
  // may start another Open on the same thread.
  const std::lock_guard turn(ReadLock());
  // Both strings are named locals so that the pointers handed to the library stay valid through
  // the whole read.
  const std::string path = fileName.ToUtf8();
  const std::string log = ToolkitSideFile(u"test.log");
  std::int32_t out = 0;
  if (toolkit->init_read_catiav5_zel(path.c_str(), log.c_str(), &out, IgnoreProgress, 0, ReadPartCallback) != 0)
    return false;
  {
    // Set before the read begins, since the parts arrive while begin_catiav5_file is running. The
    // block's end closes the library's read and clears the pointer before any kept exception is
    // rethrown.
    currentReader = this;
    const CToolkitScope end([toolkit] {
      toolkit->fin_traitement_catiav5r();
      currentReader = nullptr;
    });
    toolkit->begin_catiav5_file();
  }
  // The exchange empties failure_, so a later Open on this object does not find an old exception
  // and refuse its first part.
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return true;
}

int CCATIAv5File::ReadPartCallback(void* part, void* transform) {
  // Loaded once into a local, so the null test and the later uses concern the same reader.
  CCATIAv5File* reader = currentReader;
  if (!reader) return 1;
  // Nothing may unwind through the library: a failure is kept and the library told to stop.
  if (reader->failure_) return 1;
  try {
    return reader->ReadBodies(part, transform);
  } catch (...) {
    reader->failure_ = std::current_exception();
    return 1;
  }
}

int CCATIAv5File::ReadBodies(void* part, void* transform) {
  const CToolkitFunctions& t = *toolkit_;
  // A nonzero code goes back to the library unchanged, before anything has been made for this
  // part.
  if (const int refused = t.init_part(part); refused != 0) return refused;
  {
    // The record is needed only long enough to fill the properties. If it cannot be built or read,
    // the header already held in properties_ is used below.
    const CToolkitRecord<ToolkitHeaderRecord> header(t.cons_header, t.free_header);
    if (header && t.lire_header_catiav5(header.get()) == 0) properties_->SetHeader(header.get());
  }
  const GAXOFileHeader& header = properties_->Header();
  sourceKey_ = CreateSourceEntity(database_, path_, header.originatingSystem, header.preprocessorVersion,
                                  static_cast<float>(header.lengthConversion));

  const int bodies = t.get_nb_bodies_catiav5();
  // Returning 0 reports the part as read, so a bad count here is warned about but not passed to
  // the library as a refusal. With zero bodies the loop, and its divisions, are skipped.
  if (bodies < 0 || bodies > kMaxCount) {
    WarnMalformed("part", "its body count is negative or too large");
    return 0;
  }
  for (int i = 0; i < bodies; ++i) {
    if (t.get_next_body_catiav5() != -1) {
      const int faces = t.get_nb_faces_catiav5();
      if (faces < 0 || faces > kMaxCount) {
        WarnMalformed("body", "its face count is negative or too large");
        continue;
      }
      for (int j = 0; j < faces; ++j) {
        // Handles of zero or below are passed over but still count towards progress.
        if (const int handle = t.get_next_face_catiav5(); handle > 0) {
          std::int32_t out = 0;
          auto* face = static_cast<TkCurveBoundedSurface*>(t.lire_entite_catiav5(handle, &out));
          // Set up before the conversion so that the face record is also freed when a converter
          // throws.
          const CToolkitScope release([&] {
            if (face) t.fre_curve_bounded_surface(face);
          });
          if (face) {
            // Must come before the conversion, which would otherwise copy coordinates not yet
            // placed by the part.
            t.transform_curve_bounded_surface(transform, face);
            // Gives RegisterEntity a number to fall back on: an unnamed face with item number 0
            // and handle 57 can then be named "57".
            if (face->header.itemNumber == 0) face->header.itemNumber = handle;
            ConvertFaceBoundaries(face);
          }
        }
        // Each body has an equal share of the bar. With 4 bodies, the first of 2 faces in the
        // second body gives (0.5 + 1) / 4 = 0.375.
        if (progress_)
          progress_->SetProgress((static_cast<float>(j + 1) / static_cast<float>(faces) + static_cast<float>(i)) /
                                 static_cast<float>(bodies));
      }
    }
    if (progress_) progress_->SetProgress(static_cast<float>(i + 1) / static_cast<float>(bodies));
  }
  return 0;
}

void CCATIAv5File::RegisterEntity(CEntityKey key, const ToolkitRecordHeader* header) {
  if (!header) return CGAXOFile::RegisterEntity(key, header);
  // The changes go into a copy, because the record is const and belongs to the caller.
  ToolkitRecordHeader adjusted = *header;
  // A face without a name is named by the number the library gave it.
  if (database_ && adjusted.name[0] == '\0' && adjusted.itemNumber != -1 &&
      database_->GetEntityTypeNumber(key) == CGAXOCurveBoundedSurface::kTypeNumber)
    std::snprintf(adjusted.name, sizeof adjusted.name, "%d", adjusted.itemNumber);
  // The custom colour table belongs to CATIA v4 files.
  if (adjusted.colour < 0) adjusted.colour = 0;
  CGAXOFile::RegisterEntity(key, &adjusted);
}

CEntityKey CCATIAv5File::ConvertRectangularTrimmedSurface(const TkRectangularTrimmedSurface* record) {
  if (!record) return {};
  // The library gives these on surfaces of revolution; any other basis is converted as what it is rather than
  // read as a revolution. The trims are not kept: the face's boundaries trim the surface.
  const Visit visit(*this, record, "rectangular trimmed surface");
  // The key returned is the basis surface's own; no entity is made for the trimmed surface.
  return visit ? ConvertSurfaceRecord(record->basisSurface) : CEntityKey();
}

CEntityKey CCATIAv5File::ConvertTrimmedCurve(const TkTrimmedCurve* record) {
  if (!record) return {};
  const TkEntity* basis = record->basisCurve;
  // Only circles and ellipses are turned into splines over the trimmed span; other bases, and a
  // missing one, go to the base class.
  if (!basis || (basis->kind != ToolkitKind::Circle && basis->kind != ToolkitKind::Ellipse))
    return CGAXOFile::ConvertTrimmedCurve(record);
  auto* trims = const_cast<TkTrimmedCurve*>(record);
  void* spline = basis->kind == ToolkitKind::Circle
                     ? toolkit_->circle_to_nurbs(basis->record, &trims->trim1, &trims->trim2)
                     : toolkit_->ellipse_to_nurbs(basis->record, &trims->trim1, &trims->trim2);
  // The spline belongs to this function and is freed after the base converter has copied it. A
  // failed conversion gives null, for which the base converter returns an empty key.
  const CToolkitScope release([&] {
    if (spline) toolkit_->fre_rational_b_spline_curve_with_knots(spline);
  });
  return CGAXOFile::ConvertRationalBSplineCurveWithKnots(static_cast<TkRationalBSplineCurveWithKnots*>(spline));
}

// Replaces the base class's line entity with a rational B-spline; if the library cannot convert
// the line, the key is empty.
CEntityKey CCATIAv5File::ConvertLine(const TkLine* record) {
  if (!record) return {};
  const CToolkitRecord<TkRationalBSplineCurveWithKnots> spline(toolkit_->cons_rational_b_spline_curve_with_knots,
                                                               toolkit_->fre_rational_b_spline_curve_with_knots);
  if (!spline || toolkit_->line_to_rational(const_cast<TkLine*>(record), spline.get()) != 0) return {};
  return CGAXOFile::ConvertRationalBSplineCurveWithKnots(spline.get());
}

// The library works out explicit knots, so the curve is stored in the form with knots. It stays
// non-rational: no weights are involved.
CEntityKey CCATIAv5File::ConvertQuasiUniformCurve(const TkBSplineCurve* record) {
  if (!record) return {};
  const CToolkitRecord<TkBSplineCurveWithKnots> spline(toolkit_->cons_b_spline_curve_with_knots,
                                                       toolkit_->fre_b_spline_curve_with_knots);
  if (!spline || toolkit_->quasi_uniform_curve_to_nubs(const_cast<TkBSplineCurve*>(record), spline.get()) != 0)
    return {};
  return CGAXOFile::ConvertBSplineCurveWithKnots(spline.get());
}

CEntityKey CCATIAv5File::ConvertFaceBoundaries(const TkCurveBoundedSurface* record) {
  return ConvertFaceFromParameterSpace(record);
}
