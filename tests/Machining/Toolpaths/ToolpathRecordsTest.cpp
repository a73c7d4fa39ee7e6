// Archive records of the toolpath kinds and of frags: every kind round-trips, older versions read from byte
// fixtures, and damaged records are refused with an archive error instead of being trusted.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "Database/EntityFactory.h"
#include "Runtime/Exceptions.h"
#include "Machining/ToolpathTestSupport.h"
#include "support/MemoryEntityArchive.h"

using namespace toolpath_testing;

namespace {

// Builds archive records byte by byte or through the current writers, reads them back through a
// memory archive and compares the fields. The small append helpers lay down raw values in the
// machine's own byte order, and a record is put together from the outside in: a class's version
// number, then the whole record of its base, then its own fields. Old-version tests imitate that
// nesting by hand. A successful read must also leave no bytes over, because a reader that stops
// short or runs on would misplace whatever follows. Damaged bytes must end in a CException.
void Int(std::vector<std::uint8_t>& bytes, std::int32_t v) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
  bytes.insert(bytes.end(), b, b + 4);
}
void Double(std::vector<std::uint8_t>& bytes, double v) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
  bytes.insert(bytes.end(), b, b + 8);
}
void Float(std::vector<std::uint8_t>& bytes, float v) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
  bytes.insert(bytes.end(), b, b + 4);
}
void Append(std::vector<std::uint8_t>& bytes, const std::vector<std::uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
}
// One frag end takes 32 bytes: 4 for the id, 24 for the point and 4 for the kind. The frag size
// check and the damage offsets further down count on this.
void End(std::vector<std::uint8_t>& bytes, std::int32_t id, CVector3d p, std::int32_t kind) {
  Int(bytes, id);
  Double(bytes, p.x), Double(bytes, p.y), Double(bytes, p.z);
  Int(bytes, kind);
}

// Two sub-paths with an arc, in a plain toolpath of the type.
void FillSample(CTessToolpath& toolpath) {
  MsArray store;
  for (const CVector3f p : {CVector3f{0, 0, 0}, CVector3f{1, 0, 0}, CVector3f{1, 1, 0}, CVector3f{2, 1, 0}, CVector3f{5, 5, 1}})
    store.Append(p);
  // Both polylines index the one store, words 0 to 2 and 3 to 4. Points 0 and 2 each lie 1 away
  // from point 1, so the middle word can be the centre of a quarter arc.
  GridC a(25), b(13);
  for (CGridVal w : {GridVal::Make(0), GridVal::Make(1, 5), GridVal::Make(2, 0, 4)}) a.AppendContiguous(w);
  for (CGridVal w : {GridVal::Make(3), GridVal::Make(4)}) b.AppendContiguous(w);
  const CGridCView views[] = {a.View(), b.View()};
  SetToolpathGeometry(toolpath, store.View(), views, 2, CEntityKey());
  // A value other than zero, so a reader that skips the field fails the comparison.
  toolpath.toolpathValue = 1000;
}

// Runs a writer on a fresh archive and hands back its bytes, so that a record can be appended
// inside another one.
std::vector<std::uint8_t> Written(const std::function<void(EntityArchive&)>& write) {
  MemoryEntityArchive out;
  write(out);
  return out.bytes;
}

std::vector<std::uint8_t> ToolpathRecord() {
  CTessToolpath toolpath(5070);
  FillSample(toolpath);
  return Written([&](EntityArchive& a) { WriteTessToolpath(a, toolpath); });
}

// Leaves sourceKey out of the comparison. The size assertion guards the loop against indexing past
// the shorter list, but it returns from this helper only; the calling test carries on.
void ExpectSameGeometry(const CTessToolpath& a, const CTessToolpath& b) {
  EXPECT_EQ(a.GetTypeNumber(), b.GetTypeNumber());
  EXPECT_EQ(a.toolpathValue, b.toolpathValue);
  EXPECT_EQ(a.box, b.box);
  EXPECT_EQ(a.points.values, b.points.values);
  ASSERT_EQ(a.polylines.size(), b.polylines.size());
  for (std::size_t i = 0; i < a.polylines.size(); ++i) {
    EXPECT_EQ(a.polylines[i].tag, b.polylines[i].tag);
    EXPECT_EQ(a.polylines[i].words, b.polylines[i].words);
  }
}

struct KindCase {
  std::int32_t type;
  // Expected in the first byte of the record: the version is an int at the front, and its low byte
  // comes first on a little-endian machine.
  std::int32_t writtenVersion;
};

class ToolpathKindRecords : public ToolpathTest, public ::testing::WithParamInterface<KindCase> {};

}  // namespace

TEST_P(ToolpathKindRecords, RoundTripKeepsGeometryAndOwnFields) {
  const KindCase c = GetParam();
  std::unique_ptr<CEntityBase> made(CreateEntityObject(c.type));
  // The cast to a reference throws if the factory returns something that is not a toolpath, so a
  // wrong registration cannot slip through as a null pointer.
  auto& written = dynamic_cast<CTessToolpath&>(*made);
  FillSample(written);
  // One test body serves every kind: the casts to pointers give null for kinds without the fields,
  // and those steps are then skipped.
  if (auto* w = dynamic_cast<CTessToolpathWaterline*>(&written)) w->levelValue1 = 1.5f, w->levelValue2 = -2.25f;
  if (auto* h = dynamic_cast<CTessToolpathHorizontalArea*>(&written)) {
    h->regionKey = CEntityKey(77);
    // Deliberately unsorted. The current version must return the pairs as stored, while version 1
    // builds sorted pairs from a map.
    h->subpathPairs = {{3, 1}, {0, 2}};
    h->profileDiameter = 12.5;
    h->regionPolylines.push_back(written.polylines[1]);
    h->pairLists = {{{1, 2}}, {}};
  }
  if (auto* e = dynamic_cast<CExternalToolpath*>(&written)) e->SetMoveClass(5);
  MemoryEntityArchive out;
  written.Write(out);
  EXPECT_EQ(out.bytes[0], c.writtenVersion);
  std::unique_ptr<CEntityBase> readMade(CreateEntityObject(c.type));
  auto& read = dynamic_cast<CTessToolpath&>(*readMade);
  MemoryEntityArchive in = out.Reader();
  read.Read(in);
  // Fields could match even if the reader took too few bytes; this shows it consumed exactly what
  // Write produced.
  EXPECT_EQ(in.Left(), 0u);
  ExpectSameGeometry(written, read);
  if (auto* w = dynamic_cast<CTessToolpathWaterline*>(&read)) {
    EXPECT_EQ(w->levelValue2, -2.25f);
  }
  if (auto* h = dynamic_cast<CTessToolpathHorizontalArea*>(&read)) {
    EXPECT_EQ(h->regionKey, CEntityKey(77));
    EXPECT_EQ(h->subpathPairs, (std::vector<SubpathPair>{{3, 1}, {0, 2}}));  // stored order kept
    EXPECT_EQ(h->profileDiameter, 12.5);
    EXPECT_EQ(h->regionPolylines.size(), 1u);
    EXPECT_EQ(h->pairLists.size(), 2u);
  }
  if (auto* e = dynamic_cast<CExternalToolpath*>(&read)) {
    EXPECT_EQ(e->GetMoveClass(), 5);
  }
}

// The type number becomes the test's name suffix, so a failure names its kind. GoogleTest needs
// these names to be unique, hence a type can be listed once only.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToolpathKindRecords,
    ::testing::Values(KindCase{5070, 4}, KindCase{5072, 2}, KindCase{5073, 1}, KindCase{5076, 1}, KindCase{5077, 2},
                      KindCase{5078, 2}, KindCase{5115, 2}, KindCase{5114, 2}, KindCase{5113, 2}, KindCase{5117, 1},
                      KindCase{5037, 1}, KindCase{5089, 1}, KindCase{5088, 2}),
    [](const auto& info) { return std::to_string(info.param.type); });

class OldToolpathRecords : public ToolpathTest {};

TEST_F(OldToolpathRecords, ExternalVersionOneHasNoMoveClass) {
  std::vector<std::uint8_t> bytes;
  Int(bytes, 1);
  Append(bytes, ToolpathRecord());
  // A trailing value the reader has to consume without keeping: the move class stays at -1 and
  // does not become 42.
  Int(bytes, 42);
  CExternalToolpath toolpath;
  MemoryEntityArchive in(bytes);
  toolpath.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(toolpath.GetMoveClass(), -1);
}

TEST_F(OldToolpathRecords, RampAndRapidVersionOneDropARetiredGeometryKey) {
  // The retired type needs a factory of its own here, so that the database can hold an entity of
  // that type for the records to point at.
  RegisterEntityClass(ToolpathType::RetiredGeometryReference, [](std::int32_t t) -> CEntityBase* { return new CTessToolpath(t); });
  CEntityKey retired, other;
  { CEntityHolderW<CTessToolpath> r(Db(), retired, ToolpathType::RetiredGeometryReference); }
  { CEntityHolderW<CTessToolpath> r(Db(), other, ToolpathType::Mill); }
  for (const std::int32_t type : {ToolpathType::RampUp, ToolpathType::Rapid, ToolpathType::RapidBreak}) {
    // The key is dropped because of the type of the entity it names, not because the record is
    // old: a key to a mill toolpath must survive the same version 1. That is why the archive below
    // is given the database.
    for (const auto& [key, kept] : {std::pair{retired, false}, std::pair{other, true}}) {
      CTessToolpath source(5070);
      FillSample(source);
      // Set after FillSample, which passes an empty key along with the geometry.
      source.sourceKey = key;
      std::vector<std::uint8_t> bytes;
      if (type == ToolpathType::RapidBreak) Int(bytes, 1);  // a version-1 rapid break holds a rapid record
      Int(bytes, 1);
      Append(bytes, Written([&](EntityArchive& a) { WriteTessToolpath(a, source); }));
      std::unique_ptr<CEntityBase> made(CreateEntityObject(type));
      MemoryEntityArchive in(bytes, Db());
      made->Read(in);
      EXPECT_EQ(dynamic_cast<CTessToolpath&>(*made).sourceKey, kept ? key : CEntityKey()) << type;
    }
  }
}

TEST_F(OldToolpathRecords, WaterlineVersionOneDropsItsTrailingValue) {
  std::vector<std::uint8_t> bytes;
  Int(bytes, 1);
  Int(bytes, 1);  // the mill record
  Append(bytes, ToolpathRecord());
  Float(bytes, 3.5f);
  Float(bytes, 4.5f);
  // Follows the two level values and must be consumed without showing up in either.
  Int(bytes, 99);
  CTessToolpathWaterline toolpath;
  MemoryEntityArchive in(bytes);
  toolpath.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(toolpath.levelValue1, 3.5f);
  EXPECT_EQ(toolpath.levelValue2, 4.5f);
}

TEST_F(OldToolpathRecords, HorizontalAreaVersionOneTurnsItsMapIntoSortedPairs) {
  CTessToolpathWaterline waterline;
  FillSample(waterline);
  std::vector<std::uint8_t> bytes;
  Int(bytes, 1);
  // The waterline inside is written in its current version. Each nesting level carries its own
  // version number, so an old outer record may hold a newer inner one.
  Append(bytes, Written([&](EntityArchive& a) { waterline.Write(a); }));
  Int(bytes, 7);  // region key
  // {2: first (5, 3), second (9); 1: first (4), second ()}; then 2 again replaces the first entry for 2.
  Int(bytes, 3);
  // Each entry is written as its key, then both lists, each behind its own length. Just the first
  // list yields pairs: key 1 with (4) gives {1, 4}, key 2 with (5, 3) gives {2, 3} and {2, 5}. The
  // 9 of the second list and the replaced 8s must not appear.
  for (const std::vector<std::vector<std::int32_t>>& entry :
       {std::vector<std::vector<std::int32_t>>{{2}, {8, 8}, {9}}, {{1}, {4}, {}}, {{2}, {5, 3}, {9}}}) {
    Int(bytes, entry[0][0]);
    for (int list = 1; list <= 2; ++list) {
      Int(bytes, static_cast<std::int32_t>(entry[list].size()));
      for (std::int32_t v : entry[list]) Int(bytes, v);
    }
  }
  Double(bytes, 6.25);
  Int(bytes, 0);
  // The area-clear wrapper of version 1 then holds the old lists.
  std::vector<std::uint8_t> clear;
  Int(clear, 1);
  Append(clear, bytes);
  // One list, holding one pair, which is 10 and 11.
  Int(clear, 1);
  Int(clear, 1);
  Int(clear, 10), Int(clear, 11);
  CTessToolpathAreaClear toolpath;
  MemoryEntityArchive in(clear);
  toolpath.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(toolpath.subpathPairs, (std::vector<SubpathPair>{{1, 4}, {2, 3}, {2, 5}}));
  // A stored pair answers in its own direction: {1, 4} is found, and the reversed question about
  // the same two numbers is not.
  EXPECT_TRUE(toolpath.HasSubpathPair(1, 4));
  EXPECT_FALSE(toolpath.HasSubpathPairReversed(1, 4));
  EXPECT_EQ(toolpath.profileDiameter, 6.25);
  ASSERT_EQ(toolpath.pairLists.size(), 1u);
  EXPECT_EQ(toolpath.pairLists[0], (std::vector<SubpathPair>{{10, 11}}));
}

class FragRecords : public ToolpathTest {
protected:
  // The part that precedes a frag's own fields. Tests take its size from here instead of a fixed
  // number, so their offsets follow if the base record grows.
  std::vector<std::uint8_t> BaseRecord() {
    CTessGeometryBase base(CToolpathFrag::kTypeNumber);
    return Written([&](EntityArchive& a) { WriteTessGeometryBase(a, base); });
  }
};

TEST_F(FragRecords, CurrentVersionRoundTrips) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0), V(2, 2)}}});
  const CEntityKey key = CutIntoFrags(toolpath)[0];
  // Keeps the frag held for as long as the reference below is in use.
  const auto held = Frag(key);
  const CToolpathFrag& written = *held.get();
  MemoryEntityArchive out;
  written.Write(out);
  // The leading 4 is the version. Of the frag's own fields, the 4 before the 64 is the sub-path
  // index, and the 64 is two ends of 32 bytes.
  EXPECT_EQ(out.bytes.size(), BaseRecord().size() + 4 + 4 + 12 + 4 + 64 + 8);
  CToolpathFrag read;
  MemoryEntityArchive in = out.Reader();
  read.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(read.sourceKey, toolpath);
  EXPECT_TRUE(read.first.Equals(written.first));
  EXPECT_TRUE(read.second.Equals(written.second));
  EXPECT_EQ(read.moveClass, 2);
  EXPECT_EQ(read.sourceType, ToolpathType::Mill);
  EXPECT_EQ(read.box, written.box);
}

TEST_F(FragRecords, VersionTwoTakesItsSourceTypeFromTheDatabase) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0)}}}, ToolpathType::RampDown);
  std::vector<std::uint8_t> bytes;
  Int(bytes, 2);
  Append(bytes, BaseRecord());
  Int(bytes, 1);  // dropped
  Int(bytes, toolpath.Value());
  // The 1 in the middle is what makes the frag reversed.
  Int(bytes, 0), Int(bytes, 1), Int(bytes, 0);
  End(bytes, 1, {0, 0, 0}, 0);
  End(bytes, 1, {1, 0, 0}, 2);
  Int(bytes, 5), Int(bytes, 1), Int(bytes, 1);  // dropped
  CToolpathFrag frag;
  // This version stores neither a source type nor a move class. The type is looked up through the
  // key, so the archive needs the database, and the move class stays at -1.
  MemoryEntityArchive in(bytes, Db());
  frag.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(frag.sourceType, ToolpathType::RampDown);
  EXPECT_EQ(frag.subpathIndex, 0);
  EXPECT_EQ(frag.moveClass, -1);
  EXPECT_TRUE(frag.reversed);
}

TEST_F(FragRecords, VersionThreeOverTwoSubpathsIsReanchoredOnAJoinedCopy) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0), V(2, 0)}}, {{V(2, 0), Break(3, 1), V(4, 1)}}});
  std::vector<std::uint8_t> bytes;
  Int(bytes, 3);
  Append(bytes, BaseRecord());
  Int(bytes, toolpath.Value());
  Int(bytes, 0), Int(bytes, 0), Int(bytes, 0);
  // Version 3 has a sub-path index in front of each end, so a frag could start in sub-path 0 and
  // finish in sub-path 1. A frag now has one index for both ends, which is why reading has to make
  // a joined toolpath.
  Int(bytes, 0), End(bytes, 1, {0.5, 0, 0}, 0);
  Int(bytes, 1), End(bytes, 2, {4, 1, 0}, 2);
  Int(bytes, 1);  // dropped
  Int(bytes, ToolpathType::Mill), Int(bytes, 2);
  CToolpathFrag frag;
  MemoryEntityArchive in(bytes, Db());
  frag.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  ASSERT_NE(frag.sourceKey, toolpath);
  EXPECT_EQ(frag.subpathIndex, 0);
  // The start moves from (0.5, 0) back to the vertex (0, 0) and keeps its id of 1. The end had id
  // 2 in the second sub-path, whose first vertex is position 2 of the joined one, so it becomes 2
  // + 2 = 4.
  EXPECT_EQ(frag.first.id, 1);
  EXPECT_EQ(frag.first.point, CVector3d(0, 0, 0));
  EXPECT_EQ(frag.second.id, 4);
  EXPECT_EQ(frag.second.point, CVector3d(4, 1, 0));
  const CTypedDtbObjectPtrR<CTessToolpath> joined(Db(), frag.sourceKey, true);
  EXPECT_EQ(joined->GetTypeNumber(), ToolpathType::Mill);
  ASSERT_EQ(joined->polylines.size(), 1u);
  // Three vertices and three more, with the shared (2, 0) held once: 3 + 3 - 1 = 5.
  EXPECT_EQ(joined->polylines[0].count, 5);
  CGridCCursor cursor(joined->polylines[0].View());
  EXPECT_EQ(GridVal::Marker(cursor.GetVertex(3)), 4);  // the break survives the join
}

TEST_F(FragRecords, DamagedRecordsAreRefused) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0), V(1, 0), V(2, 2)}}});
  MemoryEntityArchive out;
  Frag(CutIntoFrags(toolpath)[0])->Write(out);
  const std::vector<std::uint8_t> good = out.bytes;
  // Where the frag's own fields begin, behind the version and the base record. From there the
  // sub-path index is at 16 and the first end at 20; that end's kind is at 20 + 4 + 24 = 48.
  const std::size_t base = 4 + BaseRecord().size();
  struct Damage {
    const char* name;
    std::function<std::vector<std::uint8_t>()> bytes;
  };
  // Changes four bytes in a copy of the good record, so the patched field is the one reason for a
  // refusal.
  const auto patchInt = [&](std::size_t at, std::int32_t v) {
    std::vector<std::uint8_t> b = good;
    std::memcpy(b.data() + at, &v, 4);
    return b;
  };
  // Versions 5 and 1 lie on either side of those the reader accepts. The truncated record loses
  // three bytes, which leaves its last int incomplete.
  const std::vector<Damage> damages = {
      {"NewerVersion", [&] { return patchInt(0, 5); }},
      {"VersionOne", [&] { return patchInt(0, 1); }},
      {"NegativeSubpath", [&] { return patchInt(base + 16, -3); }},
      {"NegativeFirstId", [&] { return patchInt(base + 20, -2); }},
      {"KindOutOfRange", [&] { return patchInt(base + 48, 9); }},
      {"Truncated", [&] { return std::vector<std::uint8_t>(good.begin(), good.end() - 3); }},
      {"Empty", [&] { return std::vector<std::uint8_t>(); }},
  };
  for (const Damage& d : damages) {
    CToolpathFrag frag;
    MemoryEntityArchive in(d.bytes());
    EXPECT_THROW(frag.Read(in), CException) << d.name;
  }
}

TEST_F(OldToolpathRecords, DamagedKindRecordsAreRefused) {
  struct Damage {
    const char* name;
    std::int32_t type;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damage> damages;
  // These four records are a bare little-endian version number with no fields behind it.
  damages.push_back({"ExternalVersionThree", ToolpathType::External, {3, 0, 0, 0}});
  damages.push_back({"MillVersionTwo", ToolpathType::Mill, {2, 0, 0, 0}});
  damages.push_back({"RapidBreakVersionThree", ToolpathType::RapidBreak, {3, 0, 0, 0}});
  damages.push_back({"CoreRoughingVersionTwo", ToolpathType::CoreRoughing, {2, 0, 0, 0}});
  {
    // A horizontal area claiming two billion pairs holds three bytes more.
    CTessToolpathWaterline waterline;
    FillSample(waterline);
    std::vector<std::uint8_t> b;
    Int(b, 2);
    Append(b, Written([&](EntityArchive& a) { waterline.Write(a); }));
    Int(b, 0);
    // That many pairs of two ints would take about 16 GB. The reader must raise the archive's own
    // exception; a std::bad_alloc from trying to reserve the space would fail the test.
    Int(b, 0x7fffffff);
    b.insert(b.end(), {1, 2, 3});
    damages.push_back({"HugePairCount", ToolpathType::HorizontalArea, b});
    std::vector<std::uint8_t> negative = b;
    std::int32_t minus = -1;
    // The count sits 7 bytes before the end: its own 4 and the 3 loose ones after it.
    std::memcpy(negative.data() + negative.size() - 7, &minus, 4);
    damages.push_back({"NegativePairCount", ToolpathType::HorizontalArea, negative});
  }
  {
    CTessToolpathRamp ramp(ToolpathType::RampUp);
    FillSample(ramp);
    std::vector<std::uint8_t> b = Written([&](EntityArchive& a) { ramp.Write(a); });
    // The cuts fall inside the leading version number, halfway through the record and one byte
    // before its end.
    for (std::size_t cut : {std::size_t{3}, b.size() / 2, b.size() - 1})
      damages.push_back({"TruncatedRamp", ToolpathType::RampUp, std::vector<std::uint8_t>(b.begin(), b.begin() + cut)});
  }
  for (const Damage& d : damages) {
    std::unique_ptr<CEntityBase> made(CreateEntityObject(d.type));
    MemoryEntityArchive in(d.bytes);
    EXPECT_THROW(made->Read(in), CException) << d.name;
  }
}
