// The VDA-FS entity classes: what each statement reads into its members, the entities each reports as its
// references, and their archive records read back.

#include <gtest/gtest.h>

#include "Database/EntityFactory.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "VDACards.h"
#include "Formats/VDA/Entities/VDABoundedSurface.h"
#include "Formats/VDA/Entities/VDAClosedCurveSetOnSurface.h"
#include "Formats/VDA/Entities/VDACurve.h"
#include "Formats/VDA/Entities/VDACurveOnSurface.h"
#include "Formats/VDA/Evaluators/VDAGeometryClasses.h"
#include "Formats/VDA/Entities/VDAStructure.h"
#include "Formats/VDA/Entities/VDASurface.h"
#include "VDAModel.h"
#include "support/MemoryEntityArchive.h"

using namespace vda_testing;
using testing_support::TestDatabase;

namespace {

// Loads small VDA-FS models written as cards and checks the entities they leave in a test
// database. Statement text goes through LoadedFile into entities, which the tests open by key to
// compare members, ask for their references, or pass through a memory archive and back.
// ModelWithEveryKind is the input shared by the first three tests; the last two use a surface
// filled by hand and a one-statement file. The fixture registers the geometry classes before a
// test body runs, and the sink it hands to the database passes log lines on to log.
class VDAEntityTest : public ::testing::Test {
protected:
  VDAEntityTest() {
    RegisterVDAGeometryClasses();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
  }

  // Returns the references in the order in which the entity adds them, since the tests compare
  // that order and not just the set.
  EntityList Dependents(CEntityKey key) {
    EntityList keys;
    CDtbObjectPtrR<CEntityBase> entity = db->OpenForRead(key, true);
    entity->AddDependents(keys);
    return keys;
  }

  TestDatabase db;
  CLogLineCollector log;
  // Declared after db because its initialiser takes db.get(), and members are constructed in the
  // order of their declaration.
  CThreadDatabaseScope scope{db.get()};
};

// Beside complete statements the model holds names that no statement defines (NOCURVE, NOSUCH,
// NOFACE), a piece given backwards and a face without loops, so that one text serves the tests of
// members, references and archive records.
std::string ModelWithEveryKind() {
  VDACards cards;
  cards.Header(0);
  cards.Statement("P1", "POINT", {"1", "2", "3"});
  cards.Statement("PS", "PSET", {"2", "1", "2", "3", "4", "5", "6"});
  cards.Statement("MD", "MDI", {"1", "1", "2", "3", "0", "0", "1"});
  cards.Statement("C1", "CIRCLE", Reals({0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 1}));
  cards.Statement("CU", "CURVE", CubicCurve().Values());
  cards.Statement("S1", "SURF", BicubicSurface().Values());
  cards.Statement("K1", "CONS", LineCons("S1", "CU", 0, 1, 0, 0, 1, 1, 0, 1));
  // The last two values are s1 = 1 and s2 = 0.5, so s decreases along this piece.
  cards.Statement("K2", "CONS", LineCons("S1", "NOCURVE", 0, 1, 1, 1, 0, 0, 1, 0.5));
  // Two loops on S1: the first has one segment, K1 from 0 to 1; the second has two, K2 from 1 to
  // 0.5 and then K1 from 0 to 1.
  cards.Statement("F1", "FACE", {"S1", "2", "1", "K1", "0", "1", "2", "K2", "1", "0.5", "K1", "0", "1"});
  cards.Statement("F0", "FACE", {"S1", "0"});
  cards.Statement("G1", "GROUP", {"2", "P1", "NOSUCH"});
  // One join between two faces: F1 with one segment, K1 from 0 to 1, then NOFACE with no segments,
  // and last the continuity 2.
  cards.Statement("TP", "TOP", {"1", "F1", "1", "K1", "0", "1", "NOFACE", "0", "2"});
  cards.Statement("T1", "TMAT", Reals({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}));
  cards.Statement("L1", "TLIST", {"T1", "2", "P1", "CU"});
  return cards.End().Text();
}

TEST_F(VDAEntityTest, StatementsFillTheirMembers) {
  LoadedFile file(db, ModelWithEveryKind());
  ASSERT_TRUE(file.loaded);
  // The names without a statement neither fail their statements nor give a message. They appear
  // below as null keys.
  EXPECT_TRUE(file.failedKeys.empty());
  EXPECT_TRUE(file.Messages().empty());
  {
    CTypedDtbObjectPtrR<VDABoundedSurface> face(db.get(), file.Named("F1"), true);
    ASSERT_EQ(face->boundaries.size(), 2u);
    EXPECT_EQ(face->surface, file.Named("S1"));
    // Both loops are in the created list, the outer one first.
    EXPECT_EQ(std::vector<CEntityKey>(file.created.begin(), file.created.end()), face->boundaries);
    CTypedDtbObjectPtrR<VDAClosedCurveSetOnSurface> hole(db.get(), face->boundaries[1], true);
    // The curves keep the order of the FACE statement. The running lengths checked next add |0.5 -
    // 1| = 0.5 for K2 and |1 - 0| = 1 for K1, which gives 0, 0.5 and 1.5, one entry more than
    // there are curves.
    EXPECT_EQ(hole->curves, (std::vector<CEntityKey>{file.Named("K2"), file.Named("K1")}));
    // A piece given backwards still adds its length.
    EXPECT_EQ(hole->cumulative, (std::vector<double>{0.0, 0.5, 1.5}));
  }
  {
    CTypedDtbObjectPtrR<VDABoundedSurface> face(db.get(), file.Named("F0"), true);
    EXPECT_TRUE(face->boundaries.empty());
  }
  {
    CTypedDtbObjectPtrR<VDACurveOnSurface> cons(db.get(), file.Named("K2"), true);
    EXPECT_TRUE(cons->curve.IsNull());
    EXPECT_EQ(cons->s2, 0.5);
  }
  {
    CTypedDtbObjectPtrR<VDATopSurface> top(db.get(), file.Named("TP"), true);
    // The null key holds the place of NOFACE, so that faces and segmentCounts still match index by
    // index.
    EXPECT_EQ(top->faces, (std::vector<CEntityKey>{file.Named("F1"), CEntityKey()}));
    EXPECT_EQ(top->segmentCounts, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(top->continuities, std::vector<std::int32_t>{2});
  }
  {
    CTypedDtbObjectPtrR<VDAGroup> group(db.get(), file.Named("G1"), true);
    EXPECT_EQ(group->entities, (std::vector<CEntityKey>{file.Named("P1"), CEntityKey()}));
  }
  // Reading the TLIST statement L1 is what puts T1 on these two; their own statements name no
  // matrix.
  for (const char* listed : {"P1", "CU"}) {
    CTypedDtbObjectPtrR<CGeometryBase> entity(db.get(), file.Named(listed), true);
    EXPECT_EQ(entity->GetSecondReference(), file.Named("T1"));
  }
}

TEST_F(VDAEntityTest, ReferencesAreSurfaceThenCurvesOrBoundaries) {
  LoadedFile file(db, ModelWithEveryKind());
  const auto keys = [](const EntityList& list) { return std::vector<CEntityKey>(list.begin(), list.end()); };
  EXPECT_EQ(keys(Dependents(file.Named("K1"))), (std::vector<CEntityKey>{file.Named("S1"), file.Named("CU")}));
  CTypedDtbObjectPtrR<VDABoundedSurface> face(db.get(), file.Named("F1"), true);
  EXPECT_EQ(keys(Dependents(file.Named("F1"))),
            (std::vector<CEntityKey>{file.Named("S1"), face->boundaries[0], face->boundaries[1]}));
  EXPECT_EQ(*face->GetSurfaceKey(), file.Named("S1"));
  EXPECT_EQ(keys(Dependents(face->boundaries[1])),
            (std::vector<CEntityKey>{file.Named("S1"), file.Named("K2"), file.Named("K1")}));
  // G1 and TP do keep keys of other entities, as the test above shows, but they do not report them
  // as references.
  for (const char* none : {"G1", "TP", "L1", "S1"}) EXPECT_TRUE(Dependents(file.Named(none)).IsEmpty()) << none;
}

TEST_F(VDAEntityTest, EveryKindReadsBackItsArchiveRecord) {
  LoadedFile file(db, ModelWithEveryKind());
  std::vector<CEntityKey> all(file.keys.begin(), file.keys.end());
  // The loops of a FACE have no statement of their own, so their keys come from created and not
  // from keys.
  all.insert(all.end(), file.created.begin(), file.created.end());
  for (const CEntityKey key : all) {
    const std::int32_t type = db->GetEntityTypeNumber(key);
    SCOPED_TRACE(type);
    MemoryEntityArchive written(db.get());
    {
      CDtbObjectPtrR<CEntityBase> entity = db->OpenForRead(key, true);
      entity->Write(written);
    }
    std::unique_ptr<CEntityBase> copy(CreateEntityObject(type));
    MemoryEntityArchive reader = written.Reader();
    copy->Read(reader);
    // Bytes left over here would mean that Read took in less than Write had put out.
    EXPECT_TRUE(reader.AtEnd());
    MemoryEntityArchive rewritten(db.get());
    copy->Write(rewritten);
    // Writing the copy again compares all archived values at once, without naming the members of
    // each type.
    EXPECT_EQ(rewritten.Bytes(), written.Bytes());
  }
}

TEST_F(VDAEntityTest, ArchiveOfAnotherVersionOrCountIsRefused) {
  VDASurface surface;
  surface.uPatchCount = 1;
  surface.uParameters = {0, 1};
  MemoryEntityArchive written;
  surface.Write(written);
  struct Case {
    const char* name;
    std::size_t offset;  // the word overwritten
    std::int32_t value;
  };
  // Class version, base version; from the end: the z, y, x and v parameter lists (empty), then the two u
  // parameters after their count.
  const std::size_t uParametersCount = written.bytes.size() - 4 * 4 - 8 * 2 - 4;
  // The count word of the u parameters starts 16 + 16 + 4 = 36 bytes before the end. Overwriting
  // it with 0x7fffffff claims 2147483647 parameters where two follow; this and a negative count
  // must end in the same message as a wrong version.
  for (const Case& c : {Case{"class version", 0, 2}, Case{"base version", 4, 7},
                        Case{"huge list", uParametersCount, 0x7fffffff}, Case{"negative list", uParametersCount, -1}}) {
    SCOPED_TRACE(c.name);
    MemoryEntityArchive reader = written.Reader();
    std::memcpy(reader.bytes.data() + c.offset, &c.value, 4);
    VDASurface copy;
    try {
      copy.Read(reader);
      // Reached when Read accepts the changed record. FAIL returns from the test, so the remaining
      // cases are then not run.
      FAIL();
    } catch (const CEntityArchiveException& failure) {
      EXPECT_EQ(failure.MessageId(), 8012);
    }
  }
  // A record of another type is never taken for a VDA entity.
  MemoryEntityArchive other = written.Reader();
  try {
    VDASurface().ConvertFrom(other, VDACurve::kTypeNumber);
    FAIL();
  } catch (const CEntityArchiveException& failure) {
    EXPECT_EQ(failure.MessageId(), 8029);
  }
}

TEST_F(VDAEntityTest, SurfaceWithoutPatchesIsLoggedAndRefused) {
  VDACards cards;
  cards.Header(0);
  // One patch in u and none in v. A direction has one parameter more than patches, so 0 and 1
  // belong to u and 5 to v.
  cards.Statement("S0", "SURF", {"1", "0", "0", "1", "5"});
  LoadedFile file(db, cards.End().Text());
  ASSERT_EQ(file.failedKeys.size(), 1u);
  // The refused surface stays in the database under its name, with the parameters read before the
  // refusal.
  CTypedDtbObjectPtrR<VDASurface> surface(db.get(), file.Named("S0"), true);
  EXPECT_EQ(surface->uParameters, (std::vector<double>{0, 1}));
  EXPECT_EQ(surface->vParameters, std::vector<double>{5});
  bool logged = false;
  for (const auto& line : log.Lines())
    logged |= line.text.ToUtf8().find("Invalid number of patches in VDA surface S0. U patches: 1. V patches: 0") !=
              std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
