// The formats' shared field walk: a record written and read back is the same record, and a corrupt list count
// is refused the way each format's archives always refused it, before sizing (sized lists) or on the short
// read (grown lists, the IGES records), and a version outside the class's list is refused.

#include <gtest/gtest.h>

#include <functional>

#include "Formats/Common/RecordFields.h"
#include "Runtime/Exceptions.h"
#include "support/MemoryEntityArchive.h"

namespace {

// One record of every field kind, walked the same way for writing and reading.
struct Record {
  std::int32_t count = 0;
  bool flag = false;
  double real = 0.0;
  CVector3d point;
  CEntityKey key;
  CString text;
  std::vector<std::int32_t> ints;
  std::vector<double> reals;
  std::vector<CEntityKey> keys;
  std::vector<CVector3d> points;
  std::vector<bool> flags;
  std::vector<std::vector<double>> realGrid;
  std::vector<std::vector<CEntityKey>> keyGrid;
  EntityList list{true};

  // One walk serves both directions, so the order of these calls is the byte layout. Whether a
  // call stores or fills its argument depends on how the RecordFields was built.
  void Fields(RecordFields& fields) {
    fields.Version();
    fields.Int(count);
    fields.Bool(flag);
    fields.Real(real);
    fields.Point(point);
    fields.Ref(key);
    fields.Text(text);
    fields.Ints(ints);
    fields.Reals(reals);
    fields.Keys(keys);
    fields.Points(points);
    fields.Flags(flags);
    fields.RealGrid(realGrid);
    fields.KeyGrid(keyGrid);
    fields.KeyList(list);
  }
};

// Every field differs from its default, so one that is lost on reading shows up in the bytes. A
// field added to Record needs such a value here too. The empty grid row and the 0 key are edge
// cases on purpose.
Record Filled() {
  Record r;
  r.count = 7;
  r.flag = true;
  r.real = -2.5;
  r.point = {1, 2, 3};
  r.key = CEntityKey(41);
  r.text = u"Face";
  r.ints = {3, -1};
  r.reals = {0.25};
  r.keys = {CEntityKey(5), CEntityKey(0)};
  r.points = {{4, 5, 6}};
  r.flags = {true, false, true};
  r.realGrid = {{1.0, 2.0}, {}};
  r.keyGrid = {{CEntityKey(9)}};
  r.list = EntityList(true, {CEntityKey(2), CEntityKey(8)});
  return r;
}

// Takes a copy because Fields() needs a record it may change, even when writing.
std::vector<std::uint8_t> Written(Record record) {
  MemoryEntityArchive archive;
  RecordFields fields(archive, true);
  record.Fields(fields);
  return archive.bytes;
}

TEST(RecordFields, ARecordReadsBackAsWrittenInEitherSizing) {
  const std::vector<std::uint8_t> bytes = Written(Filled());
  for (const RecordLists lists : {RecordLists::Sized, RecordLists::Grown}) {
    MemoryEntityArchive archive(bytes);
    RecordFields fields(archive, false, lists);
    Record read;
    read.Fields(fields);
    // Nothing may be left over: a reader that stops early would otherwise pass unnoticed if the
    // missed fields were not compared.
    EXPECT_TRUE(archive.AtEnd());
    // Writing the read record again compares all walked fields at once, without an equality
    // operator on Record.
    EXPECT_EQ(Written(read), bytes);
    EXPECT_TRUE(read.list.IsSorted());
    EXPECT_EQ(read.flags, (std::vector<bool>{true, false, true}));
  }
}

// The archive error a read of these bytes ends with.
int ReadError(const std::vector<std::uint8_t>& bytes, RecordLists lists,
              const std::function<void(RecordFields&)>& walk) {
  MemoryEntityArchive archive(bytes);
  RecordFields fields(archive, false, lists);
  // Only archive exceptions are turned into a number. An allocation failure from a huge or
  // negative count would escape and fail the test, and 0 means the walk ended without an
  // exception.
  try {
    walk(fields);
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  }
  return 0;
}

// Just the one integer with nothing behind it. The list test reads it as a count, the version test
// as a version.
std::vector<std::uint8_t> CountOnly(std::int32_t count) {
  MemoryEntityArchive archive;
  archive.WriteInt(count);
  return archive.bytes;
}

TEST(RecordFields, ACorruptCountIsRefusedBeforeSizingOrOnTheShortRead) {
  // Each walk reads into a fresh empty list, so no row depends on the one before.
  const std::vector<std::function<void(RecordFields&)>> lists = {
      [](RecordFields& f) { std::vector<std::int32_t> v; f.Ints(v); },
      [](RecordFields& f) { std::vector<double> v; f.Reals(v); },
      [](RecordFields& f) { std::vector<CEntityKey> v; f.Keys(v); },
      [](RecordFields& f) { std::vector<CVector3d> v; f.Points(v); },
      [](RecordFields& f) { std::vector<bool> v; f.Flags(v); },
      [](RecordFields& f) { std::vector<std::vector<double>> v; f.RealGrid(v); },
      [](RecordFields& f) { std::vector<std::vector<CEntityKey>> v; f.KeyGrid(v); },
  };
  for (std::size_t i = 0; i < lists.size(); ++i) {
    SCOPED_TRACE(i);
    // A count of 1000000 with no elements behind it tells the two modes apart: Sized rejects the
    // count itself, Grown starts reading elements and runs out of bytes. A count of -1 is rejected
    // as a count in both.
    EXPECT_EQ(ReadError(CountOnly(1000000), RecordLists::Sized, lists[i]), ToInt(MessageId::ArchiveNewerVersion));
    EXPECT_EQ(ReadError(CountOnly(1000000), RecordLists::Grown, lists[i]), ToInt(MessageId::ArchiveTooShort));
    for (const RecordLists sizing : {RecordLists::Sized, RecordLists::Grown})
      EXPECT_EQ(ReadError(CountOnly(-1), sizing, lists[i]), ToInt(MessageId::ArchiveNewerVersion));
  }
}

TEST(RecordFields, AVersionOutsideTheAcceptedOnesIsRefused) {
  // 0 and 4 lie just outside the list 1 to 3.
  for (const std::int32_t stored : {0, 1, 2, 3, 4}) {
    SCOPED_TRACE(stored);
    // Stays -1 when Version() throws, so it is compared only for the accepted values.
    std::int32_t version = -1;
    const int error = ReadError(CountOnly(stored), RecordLists::Sized,
                                [&](RecordFields& f) { version = f.Version(3, {1, 2, 3}); });
    if (stored >= 1 && stored <= 3) {
      EXPECT_EQ(error, 0);
      EXPECT_EQ(version, stored);
    } else {
      EXPECT_EQ(error, ToInt(MessageId::ArchiveNewerVersion));
    }
    // Without arguments Version() accepts 1 alone, so 2 and 3 pass above but fail here.
    EXPECT_EQ(ReadError(CountOnly(stored), RecordLists::Sized, [](RecordFields& f) { f.Version(); }),
              stored == 1 ? 0 : ToInt(MessageId::ArchiveNewerVersion));
  }
}

}  // namespace
