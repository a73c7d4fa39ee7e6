// A stand-in for the outside CAD data-exchange library: every entry point the kernel binds, answering what the
// test described. A test gives answers by entry point (a count, a result code, the address of a record it
// built), items by entry point and number (the bytes a read function copies into the record its construction
// function made), CATIA v5 parts with their bodies and faces, and the parameter-space boundaries of faces by
// their basis surface. Records the stand-in hands out are its own copies until released, and it counts what
// is still out, so a test can see that every record was released. The configuration record is a zeroed block.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Formats/GAXO/Toolkit/ToolkitFunctions.h"
#include "Formats/GAXO/Toolkit/ToolkitRecords.h"

#define STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Every record the kernel asks to be made is this large and zeroed: larger than any record kind.
constexpr std::size_t kRecordSize = 1024;

struct Part {
  void* part;
  void* transform;
  std::vector<std::vector<int>> bodies;  // face handles per body; a body of {-1} is one the library passes over
};

struct Boundaries {
  std::vector<unsigned char> outer;
  std::vector<std::vector<unsigned char>> inner;
};

std::recursive_mutex lock;
std::map<std::string, std::intptr_t> answers;
std::map<std::string, int> calls;
std::map<std::pair<std::string, int>, std::vector<unsigned char>> items;
std::map<const void*, Boundaries> boundaries;
std::vector<Part> parts;
std::vector<int> modelsRead;
std::vector<std::pair<void*, void*>> transformed;  // (transform, face's basis surface)
std::set<void*> outstanding;
// Records the stand-in made for a record it handed out, released with it.
std::map<void*, std::vector<void*>> children;
alignas(8) unsigned char configuration[4096];
ToolkitPartCallback partCallback = nullptr;
std::size_t currentPart = 0, currentBody = 0, currentFace = 0;
int activeV5Reads = 0, mostV5Reads = 0;

using Guard = std::lock_guard<std::recursive_mutex>;

std::intptr_t Answer(const char* name, std::intptr_t fallback = 0) {
  const Guard guard(lock);
  ++calls[name];
  const auto found = answers.find(name);
  return found == answers.end() ? fallback : found->second;
}

void* Hand(const void* bytes, std::size_t size) {
  void* copy = std::calloc(1, std::max(size, kRecordSize));
  // An empty record may come as a null pointer, which memcpy must not be given even for no bytes.
  if (size > 0) std::memcpy(copy, bytes, size);
  outstanding.insert(copy);
  return copy;
}

void* Allocate(const char* name) {
  const Guard guard(lock);
  ++calls[name];
  static const unsigned char zero[1] = {};
  return Hand(zero, 0);
}

void Free(void* record) {
  if (!record || !outstanding.erase(record)) return;
  if (const auto found = children.find(record); found != children.end()) {
    for (void* child : found->second) Free(child);
    children.erase(found);
  }
  std::free(record);
}

void Release(const char* name, void* record) {
  const Guard guard(lock);
  ++calls[name];
  Free(record);
}

const std::vector<unsigned char>* Item(const char* name, int item) {
  const auto found = items.find({name, item});
  return found == items.end() ? nullptr : &found->second;
}

// Copies the described item into the record; 0 when there was one.
int Fill(const char* name, int item, void* record) {
  const Guard guard(lock);
  ++calls[name];
  const auto* bytes = Item(name, item);
  if (!bytes || !record) return 1;
  std::memcpy(record, bytes->data(), std::min(bytes->size(), kRecordSize));
  return 0;
}

// A fresh copy of the described item, or null.
void* Copy(const char* name, int item) {
  const Guard guard(lock);
  ++calls[name];
  const auto* bytes = Item(name, item);
  return bytes ? Hand(bytes->data(), bytes->size()) : nullptr;
}

const Boundaries* BoundariesOf(void* face) {
  if (!face) return nullptr;
  const auto found = boundaries.find(static_cast<TkCurveBoundedSurface*>(face)->basisSurface);
  return found == boundaries.end() ? nullptr : &found->second;
}

int IntAnswer(const char* name, int fallback = 0) { return static_cast<int>(Answer(name, fallback)); }
void* PointerAnswer(const char* name) { return reinterpret_cast<void*>(Answer(name)); }

}  // namespace

#define STANDIN_CONS(name) \
  STANDIN_EXPORT void* name() { return Allocate(#name); }
#define STANDIN_LIRE(name) \
  STANDIN_EXPORT int name(int item, void* record, int) { return Fill(#name, item, record); }
#define STANDIN_FRE(name) \
  STANDIN_EXPORT void name(void* record) { Release(#name, record); }

// Start and end of a read.
STANDIN_EXPORT int init_read_catia_zel(const char*, const char*, int model, std::int32_t*, ToolkitProgressCallback,
                                       int) {
  const Guard guard(lock);
  modelsRead.push_back(model);
  return IntAnswer("init_read_catia_zel");
}
STANDIN_EXPORT int fin_traitement_catiav4r() { return IntAnswer("fin_traitement_catiav4r"); }
STANDIN_EXPORT int init_read_catiav5_zel(const char*, const char*, std::int32_t*, ToolkitProgressCallback, int,
                                         ToolkitPartCallback callback) {
  const Guard guard(lock);
  partCallback = callback;
  return IntAnswer("init_read_catiav5_zel");
}
STANDIN_EXPORT int begin_catiav5_file() {
  std::vector<Part> described;
  ToolkitPartCallback callback;
  {
    const Guard guard(lock);
    Answer("begin_catiav5_file");
    described = parts;
    callback = partCallback;
    mostV5Reads = std::max(mostV5Reads, ++activeV5Reads);
  }
  // Long enough for a second read on another thread to arrive while this one is inside.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  for (const Part& part : described)
    if (callback) callback(part.part, part.transform);
  const Guard guard(lock);
  --activeV5Reads;
  return 0;
}
STANDIN_EXPORT int fin_traitement_catiav5r() { return IntAnswer("fin_traitement_catiav5r"); }
STANDIN_EXPORT int init_read_parasolid_zel(const char*, const char*, const char*, std::int32_t*,
                                           ToolkitProgressCallback, int) {
  return IntAnswer("init_read_parasolid_zel");
}
STANDIN_EXPORT int fin_traitement_parasolidr() { return IntAnswer("fin_traitement_parasolidr"); }

// Configuration and colours.
STANDIN_EXPORT void* GetDatakitConfig() {
  Answer("GetDatakitConfig");
  return configuration;
}
STANDIN_EXPORT void* GetDatakitColours() { return PointerAnswer("GetDatakitColours"); }

// CATIA v4.
STANDIN_EXPORT void wgimnum(const char*, std::int32_t* count, std::int32_t* error) {
  *count = IntAnswer("wgimnum");
  *error = IntAnswer("wgimnum.error");
}
STANDIN_EXPORT void gimnam(std::int32_t* model, int, char* name, std::int32_t* error) {
  const Guard guard(lock);
  ++calls["gimnam"];
  const auto* bytes = Item("gimnam", *model);
  *error = bytes ? 0 : 1;
  if (bytes) std::memcpy(name, bytes->data(), std::min<std::size_t>(bytes->size(), 1023));
}
STANDIN_EXPORT void* get_dlvgeo_lect() { return PointerAnswer("get_dlvgeo_lect"); }
STANDIN_EXPORT void* get_catia_header() { return PointerAnswer("get_catia_header"); }
STANDIN_EXPORT void set_color(void* record, int code) {
  Answer("set_color");
  static_cast<ToolkitRecordHeader*>(record)->colour = code;
}
STANDIN_CONS(cons_cartesian_point)
STANDIN_LIRE(lire_cartesian_point)
STANDIN_FRE(fre_cartesian_point)
STANDIN_CONS(cons_line)
STANDIN_LIRE(lire_line)
STANDIN_FRE(fre_line)
STANDIN_CONS(cons_curve_entity)
STANDIN_LIRE(lire_curve)
STANDIN_LIRE(lire_nurbs_curve)
STANDIN_FRE(fre_curve_entity)
STANDIN_CONS(cons_plane)
STANDIN_LIRE(lire_plane)
STANDIN_FRE(fre_plane)
STANDIN_CONS(cons_parametric_surface)
STANDIN_LIRE(lire_parametric_surface)
STANDIN_FRE(fre_parametric_surface)
STANDIN_CONS(cons_curve_bounded_surface)
STANDIN_LIRE(lire_curve_bounded_surface)
STANDIN_FRE(fre_curve_bounded_surface)
STANDIN_CONS(cons_transformation_operator_3d)
STANDIN_LIRE(lire_cartesian_transformation_operator_3d)
STANDIN_FRE(fre_transformation_operator_3d)
STANDIN_CONS(cons_composite_curve)
STANDIN_LIRE(lire_composite_curve)
STANDIN_FRE(fre_composite_curve)
STANDIN_CONS(cons_solidcatia)
STANDIN_FRE(fre_solidcatia)
// A described solid answers "lire_solid" (1 unless told); without one the item is a mock-up (0).
STANDIN_EXPORT int lire_solid(int item, void* solid, void* header, int) {
  const Guard guard(lock);
  if (Fill("lire_solid", item, solid) != 0) return 0;
  if (const auto* bytes = Item("lire_solid.header", item))
    std::memcpy(header, bytes->data(), std::min(bytes->size(), sizeof(ToolkitRecordHeader)));
  return IntAnswer("lire_solid.result", 1);
}
STANDIN_CONS(cons_geometric_set)
STANDIN_LIRE(lire_mokup)
STANDIN_LIRE(lire_skind)
STANDIN_FRE(fre_geometric_set)
STANDIN_CONS(cons_geometric_set_replica)
STANDIN_LIRE(lire_space_ditto)
STANDIN_FRE(fre_geometric_set_replica)
STANDIN_CONS(cons_surface_entity)
STANDIN_LIRE(lire_surface_spline)
STANDIN_FRE(fre_surface_entity)

// CATIA v5 parts.
STANDIN_EXPORT int init_part(void* part) {
  const Guard guard(lock);
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (parts[i].part == part) currentPart = i;
  currentBody = currentFace = 0;
  return IntAnswer("init_part");
}
STANDIN_CONS(cons_header)
STANDIN_EXPORT int lire_header_catiav5(void* header) {
  const Guard guard(lock);
  return Fill("lire_header_catiav5", static_cast<int>(currentPart), header);
}
STANDIN_FRE(free_header)
STANDIN_EXPORT int get_nb_bodies_catiav5() {
  const Guard guard(lock);
  Answer("get_nb_bodies_catiav5");
  return currentPart < parts.size() ? static_cast<int>(parts[currentPart].bodies.size()) : 0;
}
STANDIN_EXPORT int get_next_body_catiav5() {
  const Guard guard(lock);
  ++calls["get_next_body_catiav5"];
  if (currentPart >= parts.size()) return -1;
  const auto& bodies = parts[currentPart].bodies;
  const std::size_t body = currentBody++;
  currentFace = 0;
  if (body >= bodies.size() || (bodies[body].size() == 1 && bodies[body][0] == -1)) return -1;
  return 0;
}
STANDIN_EXPORT int get_nb_faces_catiav5() {
  const Guard guard(lock);
  if (currentPart >= parts.size() || currentBody == 0) return 0;
  return static_cast<int>(parts[currentPart].bodies[currentBody - 1].size());
}
STANDIN_EXPORT int get_next_face_catiav5() {
  const Guard guard(lock);
  if (currentPart >= parts.size() || currentBody == 0) return 0;
  const auto& faces = parts[currentPart].bodies[currentBody - 1];
  return currentFace < faces.size() ? faces[currentFace++] : 0;
}
STANDIN_EXPORT void* lire_entite_catiav5(int handle, std::int32_t*) { return Copy("lire_entite_catiav5", handle); }
STANDIN_EXPORT void transform_curve_bounded_surface(void* transform, void* face) {
  const Guard guard(lock);
  ++calls["transform_curve_bounded_surface"];
  transformed.emplace_back(transform, face ? static_cast<TkCurveBoundedSurface*>(face)->basisSurface : nullptr);
}

// Parasolid bodies: each body's shells come in a fresh array, freed with dtk_free.
STANDIN_EXPORT void* get_xmt_lect() { return PointerAnswer("get_xmt_lect"); }
STANDIN_EXPORT int lire_body_zel(int body, std::int32_t* shellCount, void*** shells) {
  const Guard guard(lock);
  ++calls["lire_body_zel"];
  const auto* bytes = Item("lire_body_zel", body);
  if (!bytes) return 1;
  *shellCount = static_cast<std::int32_t>(bytes->size() / sizeof(void*));
  *shells = static_cast<void**>(Hand(bytes->data(), bytes->size()));
  return 0;
}
STANDIN_EXPORT void* fre_shell(void*) {
  Answer("fre_shell");
  return nullptr;
}
STANDIN_EXPORT void free_body_zel(void*) { Answer("free_body_zel"); }
STANDIN_EXPORT void dtk_free(void* memory) { Release("dtk_free", memory); }

// Faces in parameter space.
STANDIN_EXPORT void* get_outer_boundary_2d(void* face) {
  const Guard guard(lock);
  ++calls["get_outer_boundary_2d"];
  const Boundaries* b = BoundariesOf(face);
  return b && !b->outer.empty() ? Hand(b->outer.data(), b->outer.size()) : nullptr;
}
STANDIN_EXPORT int get_nb_inner(void* face) {
  const Guard guard(lock);
  if (answers.count("get_nb_inner")) return static_cast<int>(answers["get_nb_inner"]);
  const Boundaries* b = BoundariesOf(face);
  return b ? static_cast<int>(b->inner.size()) : 0;
}
STANDIN_EXPORT void* get_inner_boundary_2d(void* face, int index) {
  const Guard guard(lock);
  const Boundaries* b = BoundariesOf(face);
  if (!b || index < 0 || index >= static_cast<int>(b->inner.size())) return nullptr;
  return Hand(b->inner[index].data(), b->inner[index].size());
}

// Curve conversions: each hands out the one record described for it.
STANDIN_CONS(cons_b_spline_curve_with_knots)
STANDIN_FRE(fre_b_spline_curve_with_knots)
STANDIN_CONS(cons_rational_b_spline_curve_with_knots)
STANDIN_FRE(fre_rational_b_spline_curve_with_knots)
STANDIN_EXPORT void* circle_to_nurbs(void*, void*, void*) { return Copy("circle_to_nurbs", 0); }
STANDIN_EXPORT void* ellipse_to_nurbs(void*, void*, void*) { return Copy("ellipse_to_nurbs", 0); }
// Without a described record, the line itself as a rational spline of degree 1 over the line's [0, 1].
STANDIN_EXPORT int line_to_rational(void* line, void* target) {
  const Guard guard(lock);
  if (Fill("line_to_rational", 0, target) == 0) return 0;
  const auto* l = static_cast<const TkLine*>(line);
  if (!l || !l->point || !l->secondPoint || !target) return 1;
  auto* spline = static_cast<TkRationalBSplineCurveWithKnots*>(target);
  const auto child = [&](std::size_t size) {
    static const unsigned char zero[1] = {};
    void* made = Hand(zero, 0);
    (void)size;
    children[target].push_back(made);
    return made;
  };
  auto** points = static_cast<TkCartesianPoint**>(child(2 * sizeof(void*)));
  points[0] = static_cast<TkCartesianPoint*>(child(sizeof(TkCartesianPoint)));
  points[1] = static_cast<TkCartesianPoint*>(child(sizeof(TkCartesianPoint)));
  *points[0] = *l->point;
  *points[1] = *l->secondPoint;
  auto* multiplicities = static_cast<std::int32_t*>(child(2 * sizeof(std::int32_t)));
  auto* knots = static_cast<double*>(child(2 * sizeof(double)));
  auto* weights = static_cast<double*>(child(2 * sizeof(double)));
  multiplicities[0] = multiplicities[1] = 2;
  knots[0] = 0, knots[1] = 1;
  weights[0] = weights[1] = 1;
  spline->curve.curve.header = l->header;
  spline->curve.curve.degree = 1;
  spline->curve.curve.count = 2;
  spline->curve.curve.points = points;
  spline->curve.curve.curveForm = 5;
  spline->curve.knotCount = 2;
  spline->curve.multiplicities = multiplicities;
  spline->curve.knots = knots;
  spline->weights = weights;
  return 0;
}
STANDIN_EXPORT int quasi_uniform_curve_to_nubs(void*, void* target) {
  return Fill("quasi_uniform_curve_to_nubs", 0, target);
}

// Every entry point of the binding is defined above: taking each address fails the link otherwise.
#define STANDIN_ADDRESS(name, result, parameters) reinterpret_cast<const void*>(&name),
[[maybe_unused]] static const void* const kEveryEntryPoint[] = {MILLROOK_TOOLKIT_FUNCTIONS(STANDIN_ADDRESS)};
#undef STANDIN_ADDRESS

// The test's side.
STANDIN_EXPORT void standin_answer(const char* name, std::intptr_t value) {
  const Guard guard(lock);
  answers[name] = value;
}

STANDIN_EXPORT void standin_item(const char* name, int item, const void* bytes, std::size_t size) {
  const Guard guard(lock);
  const auto* begin = static_cast<const unsigned char*>(bytes);
  items[{name, item}] = std::vector<unsigned char>(begin, begin + size);
}

STANDIN_EXPORT void standin_face_boundaries(const void* basisSurface, const void* outer, std::size_t outerSize,
                                            int innerCount, const void* const* inner, std::size_t innerSize) {
  const Guard guard(lock);
  Boundaries& b = boundaries[basisSurface];
  const auto bytes = [](const void* p, std::size_t n) {
    const auto* begin = static_cast<const unsigned char*>(p);
    return p ? std::vector<unsigned char>(begin, begin + n) : std::vector<unsigned char>();
  };
  b.outer = bytes(outer, outerSize);
  b.inner.clear();
  for (int i = 0; i < innerCount; ++i) b.inner.push_back(bytes(inner[i], innerSize));
}

// A part with `bodyCount` bodies of `faceCounts[i]` handles each, taken in order from `handles`.
STANDIN_EXPORT void standin_catiav5_part(void* part, void* transform, int bodyCount, const int* faceCounts,
                                         const int* handles) {
  const Guard guard(lock);
  Part p{part, transform, {}};
  for (int i = 0; i < bodyCount; ++i) {
    p.bodies.emplace_back(handles, handles + faceCounts[i]);
    handles += faceCounts[i];
  }
  parts.push_back(std::move(p));
}

STANDIN_EXPORT int standin_calls(const char* name) {
  const Guard guard(lock);
  const auto found = calls.find(name);
  return found == calls.end() ? 0 : found->second;
}

// Records handed out and not yet released.
STANDIN_EXPORT int standin_outstanding() {
  const Guard guard(lock);
  return static_cast<int>(outstanding.size());
}

// The model numbers CATIA v4 reads were started with, in order; -1 past the end.
STANDIN_EXPORT int standin_model_read(int index) {
  const Guard guard(lock);
  return index < static_cast<int>(modelsRead.size()) ? modelsRead[index] : -1;
}

// The transform and basis surface of the n-th face placed, false past the end.
STANDIN_EXPORT bool standin_transformed(int index, void** transform, void** basisSurface) {
  const Guard guard(lock);
  if (index >= static_cast<int>(transformed.size())) return false;
  *transform = transformed[index].first;
  *basisSurface = transformed[index].second;
  return true;
}

// The most CATIA v5 reads that were inside the library at once.
STANDIN_EXPORT int standin_most_concurrent_v5_reads() {
  const Guard guard(lock);
  return mostV5Reads;
}

STANDIN_EXPORT void standin_reset() {
  const Guard guard(lock);
  answers.clear();
  calls.clear();
  items.clear();
  boundaries.clear();
  parts.clear();
  modelsRead.clear();
  transformed.clear();
  for (void* record : outstanding) std::free(record);
  outstanding.clear();
  children.clear();
  partCallback = nullptr;
  currentPart = currentBody = currentFace = 0;
  activeV5Reads = mostV5Reads = 0;
  std::fill(std::begin(configuration), std::end(configuration), 0);
}
