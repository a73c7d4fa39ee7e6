// The CATIA v4, CATIA v5 and Parasolid readers against the stand-in library, through the readers the loader
// finds: what each file becomes by kind and count, the models, parts, bodies and shells they walk, the
// header and source entities, names, colours and levels, faces from parameter-space boundaries lying on their
// surfaces, the library's records all released and its end-of-read call made on every path (a cancel too),
// one CATIA v5 read at a time, and malformed answers of the library.

#include <cmath>
#include <thread>

#include "ConverterFixture.h"
#include "Database/ColourDefinition.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/GAXO/Import/CATIAv5File.h"
#include "Formats/GAXO/Properties/GAXOFileProperties.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"
#include "StandInToolkit.h"

namespace {

using namespace toolkit_testing;

class StopAtOnce : public CProgressStatus {
public:
  bool IsStopRequested() override { return true; }
  void SetPercent(int, bool) noexcept override {}
};

class ToolkitReaders : public ConverterFixture {
protected:
  // Loads through the reader the loader registered for the type; `properties` gets the file's properties.
  bool Load(int fileType, const char16_t* name, CProgressScope* progress = nullptr) {
    results.Clear();
    properties.reset();
    CProgressScope silent = CProgressScope::ConstructSilent();
    return FindDatabaseFileReader(fileType).load(*db, name, false, results, progress ? *progress : silent, properties);
  }

  std::vector<std::string> Errors() {
    std::vector<std::string> lines;
    for (const CLogLineCollector::Line& line : log.Lines())
      if (line.severity == LogSeverity::Error) lines.push_back(line.text.ToUtf8());
    return lines;
  }

  CString NameOf(CEntityKey key) { return CEntityAttributesHolderR(db.get(), key, true)->GetName(); }

  // The first key of the type in the result list, after `skip` others of it.
  CEntityKey First(std::int32_t type, int skip = 0) {
    for (int i = 0; i < results.GetCount(); ++i)
      if (Type(results[i]) == type && skip-- == 0) return results[i];
    return {};
  }

  EvaluatorHolder<EvaTrimmedSurface> FaceEvaluator(CEntityKey key) {
    EvaluatorHolder<EvaSurface> none;
    EvaluatorHolder<EvaTrimmedSurface> holder;
    holder.Assign(CreateGeometryEvaluator(db.get(), key, CEntityKey(), 0, 0, none, -1, CEntityKey()));
    return holder;
  }

  StandIn standIn;
  std::shared_ptr<CInputFileProperties> properties;
  CTimerCategory category{CTimerCategory::kPrimaryNameId};
};

TEST_F(ToolkitReaders, ACATIAv4ModelBecomesItsItemsByKind) {
  ToolkitHeaderRecord header{};
  header.originatingSystem = "CATIA V4";
  header.preprocessorVersion = "4.2.4";
  header.lengthConversion = 0.001;
  std::strcpy(header.unitText, "MM");
  standIn.Answer("get_catia_header", &header);
  standIn.Answer("wgimnum", 1);

  std::vector<TkGeometryEntry> entries(15);
  const auto item = [&](int i, std::int32_t kind, const char* function, const auto& record) {
    entries[i].kind = kind;
    standIn.Item(function, i, record);
  };
  TkCartesianPoint* point = b.Point({1, 2, 3});
  RecordBuilder::Name(point->header, "P1", 2, 7);
  item(0, 1, "lire_cartesian_point", *point);
  item(1, 2, "lire_line", *b.Line({0, 0, 0}, {5, 0, 0}));
  auto* circle = b.New<TkPlacedConic>();
  circle->position = b.Entity(ToolkitKind::AxisPlacement3D, b.Placement({0, 0, 0}));
  circle->first = 4;
  item(2, 3, "lire_curve", *b.Entity(ToolkitKind::Circle, circle));
  auto* plane = b.New<TkPlane>();
  plane->position = b.Placement({0, 0, 2});
  item(3, 4, "lire_plane", *plane);
  // A face whose boundaries the library gives in parameter space: a square with a triangular hole.
  TkCurveBoundedSurface* face = b.Face(b.Plane({0, 0, 1}));
  standIn.Boundaries(face->basisSurface, b.Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), {b.Loop({{2, 2}, {4, 2}, {3, 4}})});
  item(4, 6, "lire_curve_bounded_surface", *face);
  // A face list that is not blank: its blank face is shown.
  entries[5].kind = 7;
  entries[5].faceCount = 2;
  entries[5].faceItems = b.List(std::vector<std::int32_t>{100, 101});
  TkCurveBoundedSurface* blankFace = b.Face(b.Plane({0, 0, 3}));
  blankFace->header.blankStatus = 1;
  standIn.Item("lire_curve_bounded_surface", 100, *blankFace);
  standIn.Item("lire_curve_bounded_surface", 101, *b.Face(b.Plane({0, 0, 4})));
  item(6, 12, "lire_composite_curve", *b.Loop({{0, 0}, {1, 0}, {1, 1}}, 3));
  // A solid of one shell of two faces: the first takes the solid's colour and level, the second has its own.
  TkCATIASolid solid{};
  solid.shellCount = 1;
  solid.faceCounts = b.List(std::vector<std::int32_t>{2});
  solid.faceItems = b.List(std::vector<std::int32_t*>{b.List(std::vector<std::int32_t>{200, 201})});
  solid.faceColours = b.List(std::vector<std::int32_t*>{b.List(std::vector<std::int32_t>{0, 4})});
  ToolkitRecordHeader solidHeader{};
  solidHeader.colour = 3;
  solidHeader.level = 9;
  item(7, 16, "lire_solid", solid);
  standIn.Item("lire_solid.header", 7, solidHeader);
  standIn.Item("lire_curve_bounded_surface", 200, *b.Face(b.Plane({0, 0, 5})));
  TkCurveBoundedSurface* ownLevel = b.Face(b.Plane({0, 0, 6}));
  ownLevel->header.level = 11;
  standIn.Item("lire_curve_bounded_surface", 201, *ownLevel);
  // A solid item the library does not fill as a solid: a mock-up of polylines.
  auto* mockup = b.New<TkGeometricSet>();
  mockup->kind = ToolkitKind::GeometricSet;
  mockup->count = 2;
  auto* polyline = b.New<TkPolyline>();
  polyline->count = 2;
  polyline->points = b.List(std::vector<TkCartesianPoint*>{b.Point({0, 0, 0}), b.Point({1, 1, 1})});
  mockup->elements = b.List(std::vector<TkEntity*>{b.Entity(ToolkitKind::Polyline, polyline), b.Entity(0, polyline)});
  item(8, 17, "lire_mokup", *mockup);
  auto* set = b.New<TkGeometricSet>();
  set->kind = ToolkitKind::GeometricSet;
  set->count = 1;
  set->elements = b.List(std::vector<TkEntity*>{b.Entity(ToolkitKind::CartesianPoint, b.Point({7, 7, 7}))});
  item(9, 35, "lire_skind", *set);
  // A quasi-uniform curve of a CATIA v4 file is kept as a Bezier curve.
  auto* quasi = b.New<TkBSplineCurve>();
  quasi->degree = 1;
  quasi->count = 2;
  quasi->points = polyline->points;
  item(10, 46, "lire_nurbs_curve", *b.Entity(ToolkitKind::QuasiUniformCurve, quasi));
  item(11, 47, "lire_surface_spline", *b.Sphere({0, 0, 0}, 3));
  item(12, 1, "lire_cartesian_point", *point);
  entries[12].skip = 1;
  entries[13].kind = 99;  // no kind the reader knows
  entries[14].kind = 1;   // the library does not fill it
  TkGeometryTable table{static_cast<std::int32_t>(entries.size()), entries.data()};
  standIn.Answer("get_dlvgeo_lect", &table);

  ASSERT_TRUE(Load(DatabaseFileType::CATIA, u"part.model"));
  const std::map<std::int32_t, int> expected = {
      {2005, 2}, {2014, 11}, {2025, 8}, {2023, 1}, {2019, 6}, {2007, 10}, {2008, 1}, {2006, 1},
      {2001, 5}, {2020, 1},  {2054, 2}, {2029, 2}, {2058, 1}, {2067, 1}};
  EXPECT_EQ(ResultTypes(), expected);
  EXPECT_TRUE(Warnings().empty());
  EXPECT_EQ(standIn.ModelRead(0), 1);
  EXPECT_EQ(standIn.Calls("fin_traitement_catiav4r"), 1);
  EXPECT_EQ(standIn.Outstanding(), 0) << "every record made for an item is released";
  EXPECT_EQ(standIn.Configuration()[1464], 1);
  EXPECT_EQ(standIn.Configuration()[3468], 1);

  // The header, the source entity and the names, colours and levels.
  auto* gaxo = dynamic_cast<GAXOFileProperties*>(properties.get());
  ASSERT_NE(gaxo, nullptr);
  EXPECT_EQ(gaxo->Header().lengthUnit, CString(u"mm"));
  auto sourceEntity = Read<CSourceEntity>(Read<CGAXOCartesianPoint>(First(2005))->GetSourceReference());
  EXPECT_EQ(sourceEntity->GetFirstText(), CString(u"CATIA V4"));
  EXPECT_EQ(sourceEntity->GetSecondText(), CString(u"4.2.4"));
  EXPECT_FLOAT_EQ(sourceEntity->GetUnitScale(), 0.001f);
  CEntityAttributesHolderR named(db.get(), First(2005), true);
  EXPECT_EQ(named->GetName(), CString(u"P1"));
  EXPECT_EQ(named->GetLevel(), 7);
  // Faces in file order: the parameter-space face, the face list's two, the solid's two.
  EXPECT_EQ(Read<CGAXOCurveBoundedSurface>(First(2001))->boundaryCount, 2);
  EXPECT_EQ(Read<CGAXOCurveBoundedSurface>(First(2001, 1))->blankStatus, 0) << "the list is not blank";
  CEntityAttributesHolderR solidFace(db.get(), First(2001, 3), true);
  EXPECT_EQ(solidFace->GetLevel(), 9);
  EXPECT_EQ(Read<CColorDefinition>(solidFace->GetColourAt(0))->GetPackedColor(), 0xff00ff00u) << "the solid's green";
  CEntityAttributesHolderR ownFace(db.get(), First(2001, 4), true);
  EXPECT_EQ(ownFace->GetLevel(), 11);
  EXPECT_EQ(Read<CColorDefinition>(ownFace->GetColourAt(0))->GetPackedColor(), 0xffff0000u) << "its own blue";
}

TEST_F(ToolkitReaders, CATIAv4ModelsAreChosenAndNumberedByTheirRows) {
  struct Case {
    const char* name;
    std::int32_t count;
    std::vector<int> namedModels;  // the models whose names the library reads
    std::int32_t countError;
    int refuse;  // what init_read_catia_zel answers
    bool read;
    int model;  // the model number read, -1 for none
  };
  const Case cases[] = {
      {"OneModelNeedsNoChooser", 1, {}, 0, 0, true, 1},
      // Unattended, the chooser takes the first row.
      {"TwoModels", 2, {1, 2}, 0, 0, true, 1},
      // A name that cannot be read leaves its model out; the rows after it are numbered by position.
      {"FirstNameUnreadable", 3, {2, 3}, 0, 0, true, 1},
      {"LastNameUnreadable", 2, {1}, 0, 0, false, -1},
      {"CountFails", 1, {}, 5, 0, false, -1},
      {"NoModels", 0, {}, 0, 0, true, -1},
      {"LibraryRefusesTheModel", 1, {}, 0, 3, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standIn.Reset();
    log.Clear();
    standIn.Answer("wgimnum", c.count);
    standIn.Answer("wgimnum.error", c.countError);
    standIn.Answer("init_read_catia_zel", c.refuse);
    for (const int model : c.namedModels) standIn.Bytes("gimnam", model, "Model", 6);
    TkGeometryTable empty{0, nullptr};
    standIn.Answer("get_dlvgeo_lect", &empty);
    EXPECT_EQ(Load(DatabaseFileType::CATIA, u"part.exp"), c.read);
    EXPECT_EQ(standIn.ModelRead(0), c.model);
    EXPECT_EQ(standIn.Calls("fin_traitement_catiav4r"), c.read && c.model > 0 ? 1 : 0);
    EXPECT_EQ(Errors().size(), c.read ? 0u : 1u);
    if (!c.read) {
      EXPECT_EQ(Errors().front(), "error: The CAD data-exchange library did not read the CATIA v4 file part.exp. A "
                                  "database has not been created.\n");
    }
  }
}

// Two parts: each its own source entity and transform; faces named by their number when they have no name.
TEST_F(ToolkitReaders, ACATIAv5FileReadsEachPartsFacesInPlace) {
  int partA = 0, partB = 0, transformA = 0, transformB = 0;
  standIn.Part(&partA, &transformA, {{17, 0, 18}, {-1}});
  standIn.Part(&partB, &transformB, {{21}});
  ToolkitHeaderRecord headerA{}, headerB{};
  headerA.originatingSystem = "Part A";
  headerB.originatingSystem = "Part B";
  standIn.Item("lire_header_catiav5", 0, headerA);
  standIn.Item("lire_header_catiav5", 1, headerB);
  // Face 17 lies on a sphere of radius 3 round (1, 2, 3), its boundary a rectangle in (u, v).
  TkCurveBoundedSurface* sphereFace = b.Face(b.Sphere({1, 2, 3}, 3));
  sphereFace->header.itemNumber = 0;
  standIn.Boundaries(sphereFace->basisSurface, b.Loop({{0.2, 0.1}, {1.0, 0.1}, {1.0, 0.6}, {0.2, 0.6}}));
  standIn.Item("lire_entite_catiav5", 17, *sphereFace);
  TkCurveBoundedSurface* named = b.Face(b.Plane({0, 0, 0}));
  RecordBuilder::Name(named->header, "Top", -3, 5);
  standIn.Item("lire_entite_catiav5", 18, *named);
  TkCurveBoundedSurface* numbered = b.Face(b.Plane({0, 0, 1}));
  numbered->header.itemNumber = 5;
  standIn.Item("lire_entite_catiav5", 21, *numbered);

  ASSERT_TRUE(Load(DatabaseFileType::CATIAv5, u"part.CATPart"));
  // Only face 17 has boundaries; its lines come back from the library as rational splines.
  EXPECT_EQ(ResultTypes(), (std::map<std::int32_t, int>{
                               {2001, 3}, {2008, 1}, {2007, 4}, {2098, 4}, {2067, 1}, {2019, 2}, {2025, 3}}));
  const CEntityKey faces[] = {First(2001), First(2001, 1), First(2001, 2)};
  EXPECT_EQ(NameOf(faces[0]), CString(u"17"));
  EXPECT_EQ(NameOf(faces[1]), CString(u"Top"));
  EXPECT_EQ(NameOf(faces[2]), CString(u"5"));
  CEntityAttributesHolderR top(db.get(), faces[1], true);
  EXPECT_EQ(top->GetLevel(), 5);
  const CEntityKey sourceA = Read<CGAXOCurveBoundedSurface>(faces[0])->GetSourceReference();
  const CEntityKey sourceB = Read<CGAXOCurveBoundedSurface>(faces[2])->GetSourceReference();
  EXPECT_EQ(Read<CGAXOCurveBoundedSurface>(faces[1])->GetSourceReference(), sourceA);
  EXPECT_EQ(Read<CSourceEntity>(sourceA)->GetFirstText(), CString(u"Part A"));
  EXPECT_EQ(Read<CSourceEntity>(sourceB)->GetFirstText(), CString(u"Part B"));
  // Each face was placed by its own part's transform before it was converted.
  void* transform = nullptr;
  void* basis = nullptr;
  ASSERT_TRUE(standIn.Transformed(0, &transform, &basis));
  EXPECT_EQ(transform, &transformA);
  EXPECT_EQ(basis, sphereFace->basisSurface);
  ASSERT_TRUE(standIn.Transformed(2, &transform, &basis));
  EXPECT_EQ(transform, &transformB);
  EXPECT_FALSE(standIn.Transformed(3, &transform, &basis));
  EXPECT_EQ(standIn.Calls("fin_traitement_catiav5r"), 1);
  EXPECT_EQ(standIn.Outstanding(), 0);

  // The boundary lies on the sphere.
  auto face = FaceEvaluator(faces[0]);
  ASSERT_TRUE(face.get());
  EvaCurve* outer = face->OuterBoundary();
  ASSERT_NE(outer, nullptr);
  const CInterval range = outer->ParameterRange();
  for (int i = 0; i <= 100; ++i) {
    const CVector3d p = outer->PointAt(range.lo + (range.hi - range.lo) * i / 100.0);
    EXPECT_NEAR(std::sqrt((p - CVector3d(1, 2, 3)).Dot(p - CVector3d(1, 2, 3))), 3.0, 1e-9) << i;
  }
}

TEST_F(ToolkitReaders, CATIAv5CurveFormsComeFromTheLibrary) {
  CCATIAv5File file(u"part.CATPart");
  Attach(file);
  file.SetToolkit(GetToolkit());
  standIn.Item("line_to_rational", 0, *b.RationalSpline(1, {{0, 0, 0}, {5, 0, 0}}));
  standIn.Item("circle_to_nurbs", 0, *b.RationalSpline(2, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
  standIn.Item("quasi_uniform_curve_to_nubs", 0, *b.Spline(1, {{0, 0, 0}, {1, 1, 0}}));
  auto* circle = b.New<TkPlacedConic>();
  circle->position = b.Entity(ToolkitKind::AxisPlacement3D, b.Placement({0, 0, 0}));
  circle->first = 1;
  auto* trimmedCircle = b.New<TkTrimmedCurve>();
  trimmedCircle->basisCurve = b.Entity(ToolkitKind::Circle, circle);
  auto* trimmedLine = b.New<TkTrimmedCurve>();
  trimmedLine->basisCurve = b.LineEntity({0, 0, 0}, {1, 0, 0});
  auto* revolution = b.New<TkSurfaceOfRevolution>();
  revolution->sweptCurve = b.LineEntity({1, 0, 0}, {1, 0, 5});
  auto* onRevolution = b.New<TkRectangularTrimmedSurface>();
  onRevolution->basisSurface = b.Entity(ToolkitKind::SurfaceOfRevolution, revolution);
  auto* onPlane = b.New<TkRectangularTrimmedSurface>();
  onPlane->basisSurface = b.Plane({0, 0, 0});
  struct Case {
    const char* name;
    std::function<CEntityKey()> convert;
    std::int32_t type;
  };
  const Case cases[] = {
      {"LineAsRationalSpline", [&] { return file.ConvertLine(b.Line({0, 0, 0}, {5, 0, 0})); }, 2098},
      {"TrimmedCircleAsRationalSpline", [&] { return file.ConvertTrimmedCurve(trimmedCircle); }, 2098},
      // Any other basis stays a trimmed curve (on a line that is itself a rational spline here).
      {"TrimmedLine", [&] { return file.ConvertTrimmedCurve(trimmedLine); }, 2018},
      {"QuasiUniformAsSplineWithKnots",
       [&] { return file.ConvertCurveRecord(b.Entity(ToolkitKind::QuasiUniformCurve, b.New<TkBSplineCurve>())); }, 2037},
      {"TrimOfARevolution", [&] { return file.ConvertRectangularTrimmedSurface(onRevolution); }, 2071},
      // Once read as a revolution whatever it was; now converted as what it is.
      {"TrimOfAPlane", [&] { return file.ConvertRectangularTrimmedSurface(onPlane); }, 2019},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    results.Clear();
    EXPECT_EQ(Type(c.convert()), c.type);
    EXPECT_EQ(ResultTypes()[2018], c.type == 2018 ? 1 : 0);
    EXPECT_EQ(ResultTypes()[2074], 0) << "no rectangular trimmed surface is kept";
  }
  EXPECT_EQ(standIn.Outstanding(), 0) << "every converted record is released";
}

// The library reaches the reader through one process-wide pointer: reads on several threads take turns.
TEST_F(ToolkitReaders, CATIAv5ReadsTakeTurns) {
  int part = 0, transform = 0;
  standIn.Part(&part, &transform, {});
  std::vector<std::thread> threads;
  std::atomic<int> read{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      testing_support::TestDatabase own;
      for (int i = 0; i < 5; ++i) {
        EntityList keys, second;
        CProgressScope silent = CProgressScope::ConstructSilent();
        CCATIAv5File file(u"part.CATPart");
        if (file.Open(*own, u"part.CATPart", keys, silent, second)) ++read;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(read, 20);
  EXPECT_EQ(standIn.MostConcurrentV5Reads(), 1);
}

// A cancel inside a part's reading passes out of the read without unwinding through the library, and the read
// is still ended; the next read works.
TEST_F(ToolkitReaders, ACancelEndsEveryReadCleanly) {
  int part = 0, transform = 0;
  standIn.Part(&part, &transform, {{17}});
  standIn.Item("lire_entite_catiav5", 17, *b.Face(b.Plane({0, 0, 0})));
  StopAtOnce stop;
  CProgressScope cancelled(&stop, category);
  EXPECT_THROW(Load(DatabaseFileType::CATIAv5, u"part.CATPart", &cancelled), CPlanTerminationException);
  EXPECT_EQ(standIn.Calls("fin_traitement_catiav5r"), 1);
  EXPECT_EQ(standIn.Outstanding(), 0);
  EXPECT_TRUE(Load(DatabaseFileType::CATIAv5, u"part.CATPart"));

  // Parasolid: the shell arrays are freed and the read ended.
  TkFace* member = b.New<TkFace>();
  member->boundedSurface = b.Face(b.Plane({0, 0, 0}));
  auto* shell = b.New<TkConnectedFaceSet>();
  shell->count = 1;
  shell->faces = b.List(std::vector<TkFace*>{member});
  auto* select = b.New<TkSelect>();
  select->kind = ToolkitKind::ClosedShell;
  select->record = shell;
  void* shells[] = {select};
  standIn.Bytes("lire_body_zel", 0, shells, sizeof shells);
  int body = 0;
  void* bodies[] = {&body};
  TkParasolidReadState state{1, bodies};
  standIn.Answer("get_xmt_lect", &state);
  CProgressScope cancelledAgain(&stop, category);
  EXPECT_THROW(Load(DatabaseFileType::Parasolid, u"part.x_t", &cancelledAgain), CPlanTerminationException);
  EXPECT_EQ(standIn.Calls("fin_traitement_parasolidr"), 1);
  EXPECT_EQ(standIn.Outstanding(), 0);
}

TEST_F(ToolkitReaders, AParasolidFileBecomesFacesBuiltFromTheirEdges) {
  // The edge curve the library gives: a surface curve nesting a rational spline.
  const auto chain = [&](Vec a, Vec c) {
    auto* nested = b.New<TkSelect>();
    nested->record = b.Entity(ToolkitKind::RationalBSplineCurveWithKnots, b.RationalSpline(1, {a, c}));
    auto* surfaceCurve = b.New<TkSurfaceCurve>();
    surfaceCurve->curve3D = b.Entity(ToolkitKind::NestedCurve, nested);
    auto* edge = b.New<TkEdgeCurve>();
    edge->geometry = b.Entity(ToolkitKind::SurfaceCurve, surfaceCurve);
    return edge;
  };
  const auto oriented = [&](TkEdgeCurve* curve) {
    auto* edge = b.New<TkOrientedEdge>();
    edge->edge = b.New<TkSelect>();
    edge->edge->kind = ToolkitKind::EdgeCurve;
    edge->edge->record = curve;
    return edge;
  };
  const auto bound = [&](std::int32_t kind, std::vector<TkOrientedEdge*> edges) {
    auto* loop = b.New<TkEdgeLoop>();
    loop->count = static_cast<std::int32_t>(edges.size());
    loop->edges = b.List(edges);
    auto* r = b.New<TkFaceBound>();
    r->kind = kind;
    r->loop = b.New<TkSelect>();
    r->loop->kind = ToolkitKind::EdgeLoop;
    r->loop->record = loop;
    return r;
  };
  const auto advanced = [&](std::vector<TkFaceBound*> bounds) {
    auto* face = b.New<TkAdvancedFace>();
    face->count = static_cast<std::int32_t>(bounds.size());
    face->bounds = b.List(bounds);
    face->faceGeometry = b.Plane({0, 0, 0});
    return face;
  };
  const auto member = [&](std::int32_t kind, void* record) {
    auto* face = b.New<TkFace>();
    face->kind = kind;
    face->record = record;
    return face;
  };
  // Face 1: an outer loop of a recognised edge and a line edge (which the reader warns about).
  auto* lineEdge = b.New<TkEdgeCurve>();
  lineEdge->geometry = b.LineEntity({1, 0, 0}, {0, 0, 0});
  TkFace* first = member(ToolkitKind::AdvancedFace,
                         advanced({bound(ToolkitKind::FaceOuterBound, {oriented(chain({0, 0, 0}, {1, 0, 0})), oriented(lineEdge)})}));
  RecordBuilder::Name(first->header, "", 0, -1);
  // Face 2: an oriented face without bounds of its own over an advanced face: one surface, named by face 2.
  auto* orientedFace = b.New<TkOrientedFace>();
  orientedFace->faceElement = member(ToolkitKind::AdvancedFace, advanced({bound(330, {oriented(chain({0, 0, 0}, {0, 1, 0}))})}));
  TkFace* second = member(ToolkitKind::OrientedFace, orientedFace);
  RecordBuilder::Name(second->header, "Side", 0, 4);
  // Face 3: given as a curve-bounded surface: made, but nothing in its shell.
  TkFace* third = b.New<TkFace>();
  third->boundedSurface = b.Face(b.Plane({0, 0, 9}));
  const auto shell = [&](std::int32_t kind, std::vector<TkFace*> faces) {
    auto* set = b.New<TkConnectedFaceSet>();
    set->count = static_cast<std::int32_t>(faces.size());
    set->faces = b.List(faces);
    auto* select = b.New<TkSelect>();
    select->kind = kind;
    select->record = set;
    return select;
  };
  void* shells[] = {shell(ToolkitKind::ClosedShell, {first, second, third}), shell(ToolkitKind::OpenShell, {})};
  standIn.Bytes("lire_body_zel", 0, shells, sizeof shells);
  standIn.Bytes("lire_body_zel", 1, shells, 0);  // a body without shells
  int body0 = 0, body1 = 0;
  void* bodies[] = {&body0, &body1};
  TkParasolidReadState state{2, bodies};
  standIn.Answer("get_xmt_lect", &state);
  standIn.Configuration()[3624] = 7;

  ASSERT_TRUE(Load(DatabaseFileType::Parasolid, u"part.X_T"));
  EXPECT_EQ(ResultTypes(), (std::map<std::int32_t, int>{{2098, 2}, {2014, 1}, {2101, 1}, {2007, 3}, {2008, 1}, {2006, 1},
                                                        {2019, 3}, {2025, 3}, {2001, 3}, {2085, 1}, {2084, 1}}));
  EXPECT_EQ(Warnings(), std::vector<std::string>{"Parasolid file contains unrecognised curve"});
  auto closed = Read<CGAXOClosedShell>(First(2085));
  ASSERT_EQ(closed->faces.size(), 3u);
  EXPECT_EQ(Type(closed->faces[0]), 2001);
  EXPECT_TRUE(closed->faces[2].IsNull());
  auto firstFace = Read<CGAXOCurveBoundedSurface>(closed->faces[0]);
  EXPECT_EQ(firstFace->boundaryCount, 1);
  EXPECT_EQ(Type(firstFace->boundaries[0]), 2008);
  EXPECT_EQ(db->GetAttributesKey(closed->faces[0]), db->GetAttributesKey(First(2001, 2)))
      << "level -1 is no level: the face shares the attributes of its type, as face 3 does";
  EXPECT_EQ(NameOf(closed->faces[1]), CString(u"Side"));
  EXPECT_EQ(CEntityAttributesHolderR(db.get(), closed->faces[1], true)->GetLevel(), 4);
  EXPECT_EQ(Read<CSourceEntity>(firstFace->GetSourceReference())->GetFilePath(), CString(u"part.X_T"));
  // Every body's shell array freed, every body released, the read ended.
  EXPECT_EQ(standIn.Calls("dtk_free"), 2);
  EXPECT_EQ(standIn.Calls("free_body_zel"), 2);
  EXPECT_EQ(standIn.Outstanding(), 0);
  EXPECT_EQ(standIn.Calls("fin_traitement_parasolidr"), 1);
  EXPECT_EQ(standIn.Configuration()[3624], 0);
  auto* gaxo = dynamic_cast<GAXOFileProperties*>(properties.get());
  ASSERT_NE(gaxo, nullptr);
  EXPECT_EQ(gaxo->Rows().front().label, CString(u"Name")) << "a Parasolid file has an empty header";
}

// The library's own answers out of range: the read goes on or ends cleanly, with a warning, never reading past.
TEST_F(ToolkitReaders, MalformedLibraryAnswersAreWarnedAbout) {
  struct Case {
    const char* name;
    std::function<void()> describe;
    int fileType;
    const char16_t* file;
  };
  static TkGeometryTable negativeTable{-1, nullptr};
  static std::vector<TkGeometryEntry> list(1);
  static TkGeometryTable faceList{1, list.data()};
  static TkParasolidReadState hugeState{1 << 30, nullptr};
  static int part = 0, transform = 0;
  const Case cases[] = {
      {"NegativeItemCount", [&] { standIn.Answer("wgimnum", 1), standIn.Answer("get_dlvgeo_lect", &negativeTable); },
       DatabaseFileType::CATIA, u"a.model"},
      {"FaceListWithoutItems",
       [&] {
         list[0].kind = 7, list[0].faceCount = 3, list[0].faceItems = nullptr;
         standIn.Answer("wgimnum", 1), standIn.Answer("get_dlvgeo_lect", &faceList);
       },
       DatabaseFileType::CATIA, u"a.model"},
      {"HugeModelCount", [&] { standIn.Answer("wgimnum", 1 << 30); }, DatabaseFileType::CATIA, u"a.model"},
      {"BodiesMissing", [&] { standIn.Answer("get_xmt_lect", &hugeState); }, DatabaseFileType::Parasolid, u"a.x_b"},
      {"NegativeInnerBoundaries",
       [&] {
         standIn.Part(&part, &transform, {{17}});
         standIn.Item("lire_entite_catiav5", 17, *b.Face(b.Plane({0, 0, 0})));
         standIn.Answer("get_nb_inner", -1);
       },
       DatabaseFileType::CATIAv5, u"a.catpart"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standIn.Reset();
    log.Clear();
    c.describe();
    Load(c.fileType, c.file);
    EXPECT_EQ(Warnings().size(), 1u);
    EXPECT_EQ(ResultTypes()[2001], 0);
    EXPECT_EQ(standIn.Outstanding(), 0);
  }
}

}  // namespace
