/*
 * Reads CATIA models by driving the outside library through its function table and handing each
 * filled record to a converter. Open counts the models, settles which to read, then starts the
 * library on one model at a time and passes its geometry table to ReadEntities. That goes through
 * the table and sends each item, by kind, to ReadItem, or on to ReadSolid for solids. Records live
 * only for the length of one conversion, and the library is closed after each model before the
 * next is started.
 */
#include "Formats/GAXO/Import/CATIAFile.h"

#include <cstring>

#include "Database/EntityDatabase.h"
#include "Database/SourceEntity.h"
#include "Formats/GAXO/Import/ToolkitReadScope.h"
#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Runtime/ProgressScope.h"
#include "UI/SmallDialogs.h"

namespace {

// More models than any file holds: a count beyond it is the library's fault, not a reason to ask for names
// two billion times.
constexpr std::int32_t kMaxModels = 100000;
// 16,777,216, the ceiling for each table, face or shell count taken from the library, checked
// before a loop runs on it.
constexpr std::int32_t kMaxItems = 1 << 24;
constexpr std::size_t kNameBuffer = 1024;

int IgnoreProgress(int) { return 0; }

// The offset is in bytes and must lie inside the library's block, as nothing here knows its size.
// Copying bytes avoids any demand on alignment, and a null block is ignored.
void SetConfigurationWord(void* configuration, std::size_t offset, std::int32_t value) {
  if (configuration) std::memcpy(static_cast<unsigned char*>(configuration) + offset, &value, sizeof value);
}

}  // namespace

bool CCATIAFile::IsCATIAFile(const CString& path) {
  return HasExtension(path, {u".exp", u".model", u".mod", u".dlv", u".cat"});
}

// Answering the chooser with anything but 1 leaves no models chosen, so nothing is read and the
// result is still true. When a later model is refused the result is false, but nothing here takes
// back what earlier models added.
bool CCATIAFile::Open(CEntityDatabase& database, const CString& fileName, EntityList& results,
                      CProgressScope& progress, EntityList&) {
  const CToolkitFunctions* toolkit = GetToolkit();
  if (!toolkit || !IsCATIAFile(fileName)) return false;
  SetToolkit(toolkit);
  // No colour table yet: it is fetched once a model has been started, and ReadEntities attaches
  // again with it.
  Attach(&database, &results, nullptr);
  const std::string path = fileName.ToUtf8();

  std::int32_t count = 0, error = 0;
  toolkit->wgimnum(path.c_str(), &count, &error);
  // The count is judged only when the call succeeded. A failed call gets no warning here and ends
  // at the error check below.
  if (error == 0 && (count < 0 || count > kMaxModels)) {
    WarnMalformed("model count", "it is negative or too large");
    return false;
  }
  std::vector<int> models;
  if (count == 1) {
    // Indices are zero-based here while the library numbers models from 1, so a lone model is
    // index 0 and is started as 0 + 1 = 1.
    models = {0};
  } else if (error == 0 && count > 1) {
    std::vector<CString> names;
    for (std::int32_t i = 1; i <= count; ++i) {
      char name[kNameBuffer] = {};
      toolkit->gimnam(&i, 0, name, &error);
      // Ends the text even if the library filled all 1024 bytes, leaving at most 1023 characters.
      name[kNameBuffer - 1] = '\0';
      if (error == 0) names.push_back(CString::FromWindows1252(name));
    }
    CCATIAModelChooserDlg chooser(std::move(names));
    if (chooser.DoModal() == 1) models = chooser.GetChosenModels();
  }
  if (error != 0) return false;

  for (const int k : models) {
    std::int32_t out = 0;
    const std::string log = ToolkitSideFile(u"test.log");
    if (toolkit->init_read_catia_zel(path.c_str(), log.c_str(), k + 1, &out, IgnoreProgress, 0) != 0) return false;
    // Made only after a successful start, so a refused model isn't closed. It closes the library
    // at the end of each pass, also when a conversion throws, so the configuration and table
    // pointers must not outlive the pass.
    const CToolkitScope end([toolkit] { toolkit->fin_traitement_catiav4r(); });
    void* configuration = toolkit->GetDatakitConfig();
    // These byte positions depend on the layout of the library's configuration block. They are
    // written after the model is started and before its geometry table is fetched.
    SetConfigurationWord(configuration, 1464, 1);
    SetConfigurationWord(configuration, 3468, 1);
    SetConfigurationWord(configuration, 3520, 0);
    ReadEntities(database, static_cast<const TkGeometryTable*>(toolkit->get_dlvgeo_lect()), results, progress);
  }
  return true;
}

bool CCATIAFile::ReadEntities(CEntityDatabase& database, const TkGeometryTable* table, EntityList& results,
                              CProgressScope& progress) {
  Attach(&database, &results, static_cast<const TkColourTable*>(toolkit_->GetDatakitColours()));
  properties_->SetHeader(static_cast<const ToolkitHeaderRecord*>(toolkit_->get_catia_header()));
  const GAXOFileHeader& header = properties_->Header();
  // Runs once per model, so three chosen models make three source entities. It needs the header
  // set just above, and records the constructor's path, which should therefore name the same file
  // Open was given.
  sourceKey_ = CreateSourceEntity(&database, path_, header.originatingSystem, header.preprocessorVersion,
                                  static_cast<float>(header.lengthConversion));
  // A missing or empty table counts as an empty model and passes without a warning. A malformed
  // one is reported below, yet also gives true, so the remaining models are still read.
  if (!table || table->count == 0) return true;
  if (table->count < 0 || table->count > kMaxItems || !table->entries) {
    WarnMalformed("geometry table", "its count is negative or too large, or its entries are missing");
    return true;
  }
  for (std::int32_t i = 0; i < table->count; ++i) {
    if (table->entries[i].skip == 0) ReadItem(table->entries[i], i);
    // Skipped entries count as well, so a table of 4 reports 0.25, 0.5, 0.75 and 1 whatever is
    // skipped. With several models the fraction starts over for each.
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(table->count));
  }
  return true;
}

namespace {

// One item of the table: made, filled by the library (0: filled), converted when filled, released always.
template <class Record, class Convert>
void Read(void* (*construct)(), int (*fill)(int, void*, int), void (*release)(void*), int item, Convert&& convert) {
  // The record is released when this function returns, even if the conversion throws, so a
  // converter must not keep pointers into it.
  const CToolkitRecord<Record> record(construct, release);
  if (record && fill(item, record.get(), 0) == 0) convert(record.get());
}

}  // namespace

// Kinds not listed here are passed over silently, and so is an item the library fails to fill. To
// add a kind, the construct, fill and release functions must all belong to the same record type.
void CCATIAFile::ReadItem(const TkGeometryEntry& entry, int item) {
  const CToolkitFunctions& t = *toolkit_;
  switch (entry.kind) {
    case 1:
      Read<TkCartesianPoint>(t.cons_cartesian_point, t.lire_cartesian_point, t.fre_cartesian_point, item,
                             [this](auto* r) { ConvertCartesianPoint(r); });
      break;
    case 2: Read<TkLine>(t.cons_line, t.lire_line, t.fre_line, item, [this](auto* r) { ConvertLine(r); }); break;
    case 3:
      Read<TkEntity>(t.cons_curve_entity, t.lire_curve, t.fre_curve_entity, item,
                     [this](auto* r) { ConvertCurveRecord(r); });
      break;
    case 4: Read<TkPlane>(t.cons_plane, t.lire_plane, t.fre_plane, item, [this](auto* r) { ConvertPlane(r); }); break;
    case 5:
      Read<TkParametricSurface>(t.cons_parametric_surface, t.lire_parametric_surface, t.fre_parametric_surface, item,
                                [this](auto* r) { ConvertParametricSurface(r); });
      break;
    case 6:
      Read<TkCurveBoundedSurface>(t.cons_curve_bounded_surface, t.lire_curve_bounded_surface,
                                  t.fre_curve_bounded_surface, item, [this](auto* r) { ConvertFaceBoundaries(r); });
      break;
    case 7:
    case 13: {
      if (entry.faceCount < 0 || entry.faceCount > kMaxItems || (entry.faceCount > 0 && !entry.faceItems)) {
        WarnMalformed("face list", "its count is negative or too large, or its items are missing");
        break;
      }
      // Faces are read by their own item numbers, not the list's. With a list blank of 0, a face
      // status of 1 becomes 0; it stays 1 only when the list is blank too.
      for (std::int32_t f = 0; f < entry.faceCount; ++f)
        Read<TkCurveBoundedSurface>(t.cons_curve_bounded_surface, t.lire_curve_bounded_surface,
                                    t.fre_curve_bounded_surface, entry.faceItems[f], [&](TkCurveBoundedSurface* r) {
                                      // Only a blank list hides its blank faces.
                                      r->header.blankStatus = entry.blank != 0 && r->header.blankStatus != 0;
                                      ConvertFaceBoundaries(r);
                                    });
      break;
    }
    case 8:
      Read<TkTransformationOperator3D>(t.cons_transformation_operator_3d, t.lire_cartesian_transformation_operator_3d,
                                       t.fre_transformation_operator_3d, item,
                                       [this](auto* r) { ConvertTransformationOperator3D(r); });
      break;
    case 12:
      Read<TkCompositeCurve>(t.cons_composite_curve, t.lire_composite_curve, t.fre_composite_curve, item,
                             [this](auto* r) { ConvertCompositeCurve(r); });
      break;
    case 16:
    // Solids can't go through Read: their fill function also returns a header and signals success
    // differently.
    case 17: ReadSolid(item); break;
    case 28:
      Read<TkGeometricSetReplica>(t.cons_geometric_set_replica, t.lire_space_ditto, t.fre_geometric_set_replica, item,
                                  [this](auto* r) { ConvertGeometricSetReplica(r); });
      break;
    case 35:
      Read<TkGeometricSet>(t.cons_geometric_set, t.lire_skind, t.fre_geometric_set, item,
                           [this](auto* r) { ConvertGeometricSet(r); });
      break;
    // Yields the same record type as kind 3 and shares its converter; only the fill function
    // differs.
    case 46:
      Read<TkEntity>(t.cons_curve_entity, t.lire_nurbs_curve, t.fre_curve_entity, item,
                     [this](auto* r) { ConvertCurveRecord(r); });
      break;
    case 47:
      Read<TkEntity>(t.cons_surface_entity, t.lire_surface_spline, t.fre_surface_entity, item,
                     [this](auto* r) { ConvertSurfaceRecord(r); });
      break;
    default: break;
  }
}

void CCATIAFile::ReadSolid(int item) {
  const CToolkitFunctions& t = *toolkit_;
  const CToolkitRecord<TkCATIASolid> solid(t.cons_solidcatia, t.fre_solidcatia);
  if (!solid) return;
  ToolkitRecordHeader solidHeader{};
  // Success is a positive result here, the opposite of the 0 that the other fill functions return.
  if (t.lire_solid(item, solid.get(), &solidHeader, 0) <= 0) {
    // Not a solid: a mock-up.
    Read<TkGeometricSet>(t.cons_geometric_set, t.lire_mokup, t.fre_geometric_set, item,
                         [this](auto* r) { ConvertMockup(r); });
    return;
  }
  const TkCATIASolid& s = *solid.get();
  if (s.shellCount < 0 || s.shellCount > kMaxItems ||
      (s.shellCount > 0 && (!s.faceCounts || !s.faceItems || !s.faceColours))) {
    WarnMalformed("solid", "its shell count is negative or too large, or its lists are missing");
    return;
  }
  for (std::int32_t shell = 0; shell < s.shellCount; ++shell) {
    const std::int32_t faces = s.faceCounts[shell];
    // A bad shell is dropped alone and the next is still read. With face counts {3, 2}, the faces
    // come from faceItems[0][0..2] and faceItems[1][0..1].
    if (faces < 0 || faces > kMaxItems || (faces > 0 && (!s.faceItems[shell] || !s.faceColours[shell]))) {
      WarnMalformed("solid", "a face count is negative or too large, or a face list is missing");
      continue;
    }
    for (std::int32_t f = 0; f < faces; ++f) {
      // Handled without Read because colour and level have to be set between filling and
      // converting. A face that can't be made or filled is skipped.
      const CToolkitRecord<TkCurveBoundedSurface> face(t.cons_curve_bounded_surface, t.fre_curve_bounded_surface);
      if (!face || t.lire_curve_bounded_surface(s.faceItems[shell][f], face.get(), 1) != 0) continue;
      // A face without colour or level of its own takes the solid's.
      if (const std::int32_t colour = s.faceColours[shell][f]; colour != 0)
        t.set_color(face.get(), colour);
      else
        face->header.colour = solidHeader.colour;
      // Colour is decided by the solid's own list, level by the face record: with a solid on level
      // 5, a face on 0 moves to 5 and one on 3 stays.
      if (face->header.level == 0) face->header.level = solidHeader.level;
      ConvertFaceBoundaries(face.get());
    }
  }
}

// The qualified name calls the base class's Bezier conversion directly, without virtual dispatch.
CEntityKey CCATIAFile::ConvertQuasiUniformCurve(const TkBSplineCurve* record) {
  return CGAXOFile::ConvertBezierCurve(record);
}

// Single faces, face lists and solids all meet here, so a change to this conversion affects each
// of them.
CEntityKey CCATIAFile::ConvertFaceBoundaries(const TkCurveBoundedSurface* record) {
  return ConvertFaceFromParameterSpace(record);
}
