/*
 * Describes the library's interface once, as a macro list that other code expands with its own X.
 * CToolkitFunctions expands it into null pointers, and CToolkitBinding::Bind expands it again to
 * fill them with dlsym. A new line in the list therefore adds both the pointer and its lookup, and
 * also makes every library without that symbol count as absent. The name must be spelt exactly as
 * the library exports it. The result and parameters must match the library's too, because dlsym
 * finds a symbol by name alone and reports no difference in signature.
 */
#pragma once
// The entry points of the outside CAD data-exchange library, as one list: the binding looks each up by its
// name, the tests' stand-in library defines each from the same list. Records are the library's own memory,
// valid until the call that releases them; paths are UTF-8. The start and read calls answer 0 on success.

#include <cstdint>

using ToolkitRecord = void*;
// The library calls this while it reads; the readers give one that does nothing.
using ToolkitProgressCallback = int (*)(int);
// Called once per CATIA v5 part inside begin_catiav5_file; 0 means the part was read.
using ToolkitPartCallback = int (*)(ToolkitRecord part, ToolkitRecord transform);

// X(name, result, parameters)
#define MILLROOK_TOOLKIT_FUNCTIONS(X)                                                                             \
  /* start and end of a read */                                                                                 \
  X(init_read_catia_zel, int,                                                                                   \
    (const char* path, const char* logPath, int model, std::int32_t* out, ToolkitProgressCallback, int))        \
  X(fin_traitement_catiav4r, int, ())                                                                           \
  X(init_read_catiav5_zel, int,                                                                                 \
    (const char* path, const char* logPath, std::int32_t* out, ToolkitProgressCallback, int, ToolkitPartCallback)) \
  X(begin_catiav5_file, int, ())                                                                                \
  X(fin_traitement_catiav5r, int, ())                                                                           \
  X(init_read_parasolid_zel, int,                                                                               \
    (const char* path, const char* logPath, const char* schemaFolder, std::int32_t* out, ToolkitProgressCallback, \
     int))                                                                                                      \
  X(fin_traitement_parasolidr, int, ())                                                                         \
  /* configuration and colours */                                                                               \
  X(GetDatakitConfig, void*, ())                                                                                \
  X(GetDatakitColours, void*, ())                                                                               \
  /* CATIA v4 models and their items */                                                                         \
  X(wgimnum, void, (const char* path, std::int32_t* count, std::int32_t* error))                                \
  X(gimnam, void, (std::int32_t* model, int, char* name, std::int32_t* error))                                  \
  X(get_dlvgeo_lect, ToolkitRecord, ())                                                                         \
  X(get_catia_header, ToolkitRecord, ())                                                                        \
  X(set_color, void, (ToolkitRecord record, int code))                                                          \
  X(cons_cartesian_point, ToolkitRecord, ())                                                                    \
  X(lire_cartesian_point, int, (int item, ToolkitRecord record, int))                                           \
  X(fre_cartesian_point, void, (ToolkitRecord record))                                                          \
  X(cons_line, ToolkitRecord, ())                                                                               \
  X(lire_line, int, (int item, ToolkitRecord record, int))                                                      \
  X(fre_line, void, (ToolkitRecord record))                                                                     \
  X(cons_curve_entity, ToolkitRecord, ())                                                                       \
  X(lire_curve, int, (int item, ToolkitRecord record, int))                                                     \
  X(lire_nurbs_curve, int, (int item, ToolkitRecord record, int))                                               \
  X(fre_curve_entity, void, (ToolkitRecord record))                                                             \
  X(cons_plane, ToolkitRecord, ())                                                                              \
  X(lire_plane, int, (int item, ToolkitRecord record, int))                                                     \
  X(fre_plane, void, (ToolkitRecord record))                                                                    \
  X(cons_parametric_surface, ToolkitRecord, ())                                                                 \
  X(lire_parametric_surface, int, (int item, ToolkitRecord record, int))                                        \
  X(fre_parametric_surface, void, (ToolkitRecord record))                                                       \
  X(cons_curve_bounded_surface, ToolkitRecord, ())                                                              \
  X(lire_curve_bounded_surface, int, (int item, ToolkitRecord record, int))                                     \
  X(fre_curve_bounded_surface, void, (ToolkitRecord record))                                                    \
  X(cons_transformation_operator_3d, ToolkitRecord, ())                                                         \
  X(lire_cartesian_transformation_operator_3d, int, (int item, ToolkitRecord record, int))                      \
  X(fre_transformation_operator_3d, void, (ToolkitRecord record))                                               \
  X(cons_composite_curve, ToolkitRecord, ())                                                                    \
  X(lire_composite_curve, int, (int item, ToolkitRecord record, int))                                           \
  X(fre_composite_curve, void, (ToolkitRecord record))                                                          \
  X(cons_solidcatia, ToolkitRecord, ())                                                                         \
  X(lire_solid, int, (int item, ToolkitRecord solid, ToolkitRecord solidHeader, int))                           \
  X(fre_solidcatia, void, (ToolkitRecord record))                                                               \
  X(cons_geometric_set, ToolkitRecord, ())                                                                      \
  X(lire_mokup, int, (int item, ToolkitRecord record, int))                                                     \
  X(lire_skind, int, (int item, ToolkitRecord record, int))                                                     \
  X(fre_geometric_set, void, (ToolkitRecord record))                                                            \
  X(cons_geometric_set_replica, ToolkitRecord, ())                                                              \
  X(lire_space_ditto, int, (int item, ToolkitRecord record, int))                                               \
  X(fre_geometric_set_replica, void, (ToolkitRecord record))                                                    \
  X(cons_surface_entity, ToolkitRecord, ())                                                                     \
  X(lire_surface_spline, int, (int item, ToolkitRecord record, int))                                            \
  X(fre_surface_entity, void, (ToolkitRecord record))                                                           \
  /* CATIA v5 parts */                                                                                          \
  X(init_part, int, (ToolkitRecord part))                                                                       \
  X(cons_header, ToolkitRecord, ())                                                                             \
  X(lire_header_catiav5, int, (ToolkitRecord header))                                                           \
  X(free_header, void, (ToolkitRecord header))                                                                  \
  X(get_nb_bodies_catiav5, int, ())                                                                             \
  X(get_next_body_catiav5, int, ())                                                                             \
  X(get_nb_faces_catiav5, int, ())                                                                              \
  X(get_next_face_catiav5, int, ())                                                                             \
  X(lire_entite_catiav5, ToolkitRecord, (int handle, std::int32_t* out))                                        \
  X(transform_curve_bounded_surface, void, (ToolkitRecord transform, ToolkitRecord face))                       \
  /* Parasolid bodies */                                                                                        \
  X(get_xmt_lect, ToolkitRecord, ())                                                                            \
  X(lire_body_zel, int, (int body, std::int32_t* shellCount, ToolkitRecord** shells))                           \
  X(fre_shell, ToolkitRecord, (ToolkitRecord shell))                                                            \
  X(free_body_zel, void, (ToolkitRecord body))                                                                  \
  X(dtk_free, void, (void* memory))                                                                             \
  /* faces in parameter space: each boundary is a composite curve released with fre_composite_curve */          \
  X(get_outer_boundary_2d, ToolkitRecord, (ToolkitRecord face))                                                 \
  X(get_nb_inner, int, (ToolkitRecord face))                                                                    \
  X(get_inner_boundary_2d, ToolkitRecord, (ToolkitRecord face, int index))                                      \
  /* curve conversions into new records that the caller releases */                                            \
  X(cons_b_spline_curve_with_knots, ToolkitRecord, ())                                                          \
  X(fre_b_spline_curve_with_knots, void, (ToolkitRecord record))                                                \
  X(cons_rational_b_spline_curve_with_knots, ToolkitRecord, ())                                                 \
  X(fre_rational_b_spline_curve_with_knots, void, (ToolkitRecord record))                                       \
  X(circle_to_nurbs, ToolkitRecord, (ToolkitRecord curve, void* trim1, void* trim2))                            \
  X(ellipse_to_nurbs, ToolkitRecord, (ToolkitRecord curve, void* trim1, void* trim2))                           \
  X(line_to_rational, int, (ToolkitRecord line, ToolkitRecord target))                                          \
  X(quasi_uniform_curve_to_nubs, int, (ToolkitRecord curve, ToolkitRecord target))

// One pointer per entry point, each bound to the library's symbol of the same name.
struct CToolkitFunctions {
// The third argument brings its own parentheses, which also keep its commas from splitting the
// macro's arguments. The entry X(init_part, int, (ToolkitRecord part)) becomes int(*init_part)
// (ToolkitRecord part) = nullptr, a member pointer with the full signature, so calls through the
// table are checked by the compiler. The null initialisers make CToolkitFunctions{} the empty
// table that the binding uses when it releases a library or is moved from. A pointer may be called
// only when the table comes from a binding that is present.
#define MILLROOK_TOOLKIT_POINTER(name, result, parameters) result(*name) parameters = nullptr;
  // No semicolon follows because the helper macro ends each member with its own. The list is one
  // logical line joined by backslashes, so notes inside it must be block comments: a // comment
  // would swallow every entry after it. Most cons_ and fre_ entries have the pointer types that
  // CToolkitRecord takes, a maker without arguments and a release returning void. The entry
  // fre_shell returns a record instead, so it does not fit there as the release function.
  MILLROOK_TOOLKIT_FUNCTIONS(MILLROOK_TOOLKIT_POINTER)
#undef MILLROOK_TOOLKIT_POINTER
};
