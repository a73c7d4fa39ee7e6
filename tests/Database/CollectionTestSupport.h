#pragma once
// What the collection and archive tests share: a quiet database on a private folder, an in-memory archive for
// single records, and stand-ins for the member kinds of higher subsystems (tessellated geometry with points,
// a stock model, a whole boundary that splits into fragments, fragments with an index and a length).

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "Database/CollectionMemberServices.h"
#include "Database/CollectionRegistration.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityBase.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Database/MeasureVectorRange.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Templates/DtbObjectPtr.h"
#include "support/MemoryEntityArchive.h"
#include "support/TempFolder.h"

namespace collection_testing {

constexpr std::int32_t kPointsType = 7301;
constexpr std::int32_t kStockModelType = 5105;
constexpr std::int32_t kWholeBoundaryType = 7302;
constexpr std::int32_t kFragmentType = 5087;

// Tessellated geometry reduced to its points.
class CPointsEntity : public CEntityBase {
public:
  CPointsEntity() : CEntityBase(kPointsType) {}
  void Write(EntityArchive& archive) const override {
    WriteEntityKey(archive, 1);
    WriteBase(archive);
    archive.WriteInt(static_cast<std::int32_t>(points.size()));
    for (const CVector3f& p : points) archive.WriteFloat(p.x).WriteFloat(p.y).WriteFloat(p.z);
  }
  // Must take the fields in the order Write puts them: version, base, count, then three floats per
  // point. The version is read only to move past it.
  void Read(EntityArchive& archive) override {
    CEntityKey version;
    ReadEntityKey(archive, version);
    ReadBase(archive);
    const std::int32_t count = archive.ReadInt();
    // Checked before the old points are cleared, so a refused record leaves them as they were.
    if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
    points.clear();
    for (std::int32_t i = 0; i < count; ++i) {
      CVector3f p;
      archive.ReadFloat(p.x).ReadFloat(p.y).ReadFloat(p.z);
      points.push_back(p);
    }
  }
  CBox3f Box() const {
    CBox3f box;
    for (const CVector3f& p : points) box.AddPoint(p);
    return box;
  }
  std::vector<CVector3f> points;
};

class CStockModelStandIn : public CEntityBase {
public:
  CStockModelStandIn() : CEntityBase(kStockModelType) {}
  CRotationAngles angles;
};

// A whole boundary that knows the fragments it is cut into.
class CWholeBoundary : public CEntityBase {
public:
  CWholeBoundary() : CEntityBase(kWholeBoundaryType) {}
  std::vector<CEntityKey> fragments;
};

class CFragmentStandIn : public CEntityBase {
public:
  CFragmentStandIn() : CEntityBase(kFragmentType) {}
  int index = -1;
  double length = 0.0;
};

class CStandInServices : public CCollectionMemberServices {
public:
  bool GetTessellatedBox(const CEntityBase& member, CBox3f& box) const override {
    const auto* points = dynamic_cast<const CPointsEntity*>(&member);
    // For any other kind the answer is false and the caller's box stays untouched.
    if (!points) return false;
    box = points->Box();
    return true;
  }
  void MeasureMember(CEntityDatabase& database, CEntityKey key,
                     std::span<CMeasureVectorRange* const> measures) const override {
    CDtbObjectPtrR<CEntityBase> member = database.OpenForRead(key, true);
    const auto* points = dynamic_cast<const CPointsEntity*>(member.get());
    if (!points) throw CEntityArchiveException(MessageId::EntityWrongTypeInEvaluator);
    // Every measure receives every point of the member, added to whatever it has gathered before.
    for (CMeasureVectorRange* measure : measures)
      for (const CVector3f& p : points->points) measure->AddPoint(p);
  }
  void CreateFragments(CEntityDatabase& database, CEntityKey key, bool toolUnset,
                       EntityList& fragments) const override {
    // Noted before the kind is checked, so it is set even when the call then throws. The member is
    // mutable because the service methods are const.
    lastToolUnset = toolUnset;
    CDtbObjectPtrR<CEntityBase> member = database.OpenForRead(key, true);
    const auto* boundary = dynamic_cast<const CWholeBoundary*>(member.get());
    if (!boundary) ThrowArchiveException(MessageId::RecordNotOfExpectedType);
    // Appends in the order the boundary lists them and leaves entries already in the caller's list
    // in place.
    for (CEntityKey fragment : boundary->fragments) fragments.Append(fragment);
  }
  bool GetStockModelAngles(const CEntityBase& member, CRotationAngles& angles) const override {
    const auto* stock = dynamic_cast<const CStockModelStandIn*>(&member);
    if (!stock) return false;
    angles = stock->angles;
    return true;
  }
  void GetFragmentIndexAndLength(CEntityDatabase& database, CEntityKey key, int& index,
                                 double& length) const override {
    CDtbObjectPtrR<CEntityBase> member = database.OpenForRead(key, true);
    const auto* fragment = dynamic_cast<const CFragmentStandIn*>(member.get());
    if (!fragment) throw CEntityArchiveException(MessageId::EntityWrongTypeInEvaluator);
    index = fragment->index;
    length = fragment->length;
  }
  mutable bool lastToolUnset = false;
};

// Runs for each fixture built, so the same types are registered repeatedly in one test program. It
// has to come before entities of these types are created.
inline void RegisterStandIns() {
  RegisterCollectionClasses();
  RegisterEntityClass(kPointsType, [](std::int32_t) -> CEntityBase* { return new CPointsEntity(); });
  RegisterEntityClass(kStockModelType, [](std::int32_t) -> CEntityBase* { return new CStockModelStandIn(); });
  RegisterEntityClass(kWholeBoundaryType, [](std::int32_t) -> CEntityBase* { return new CWholeBoundary(); });
  RegisterEntityClass(kFragmentType, [](std::int32_t) -> CEntityBase* { return new CFragmentStandIn(); });
}

inline CEntityDatabaseOptions QuietOptions(const TempFolder& folder) {
  CEntityDatabaseOptions options;
  // One hour is far longer than a test, so the periodic archiver and pager work stays out of its
  // way.
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  options.pageFileFolder = folder.path().string() + "/";
  return options;
}

// Makes an entity of the type and hands it, opened for writing, to `fill`.
template <class T, class Fill>
CEntityKey MakeEntity(CEntityDatabase& database, std::int32_t typeNumber, Fill fill) {
  CEntityKey key;
  // When creation fails, fill is not called and a default key is returned. Otherwise the write
  // handle is released on return, so the caller can open the key again. T must be the class
  // registered for typeNumber.
  if (!database.CreateEntity(typeNumber, key)) return CEntityKey();
  CDtbObjectPtrW<CEntityBase> entity = database.OpenForWrite(key, true);
  fill(*dynamic_cast<T*>(entity.get()));
  return key;
}

inline CEntityKey MakePoints(CEntityDatabase& database, std::vector<CVector3f> points) {
  return MakeEntity<CPointsEntity>(database, kPointsType, [&](CPointsEntity& e) { e.points = std::move(points); });
}

// Single records to and from memory; references are raw keys.
using CMemoryArchive = MemoryEntityArchive;

inline std::int32_t GetIntAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::int32_t value = 0;
  // Copying avoids an unaligned read and takes the bytes in the host's order. The caller must keep
  // offset + 4 within the vector.
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// The message id of the archive exception `action` raises, 0 when it raises none.
template <class Action>
int ArchiveErrorOf(Action action) {
  // Only these two exception classes become a number; any other exception passes through to the
  // test.
  try {
    action();
  } catch (const CEntityArchiveException& error) {
    return error.MessageId();
  } catch (const CExceptionSourceLocation& error) {
    return error.MessageId();
  }
  return 0;
}

// Keeps every log line of a database.
class CLineCollector : public CLogLineReceiver {
public:
  void ReceiveLogLine(int, CString line) override { lines.push_back(std::move(line)); }
  // How many lines carry the text.
  int Count(const CString& text) const {
    int count = 0;
    // Counts lines and not occurrences: a line holding the text twice adds 1. A match at position
    // 0 counts as well.
    for (const CString& line : lines) count += line.Find(text) >= 0 ? 1 : 0;
    return count;
  }
  std::vector<CString> lines;
};

// A database with the stand-ins registered and installed for its lifetime, its log lines collected.
class CollectionTestBase {
protected:
  CollectionTestBase() {
    RegisterStandIns();
    // Installed before the database exists, so the services are in place for everything it does.
    SetCollectionMemberServices(services);
    database = std::make_unique<CEntityDatabase>(QuietOptions(folder));
    database->SetLogSink(std::make_unique<CLogSink>());
    // The sink must be set first, as the receiver is attached to it. The receiver is given by
    // address, so log has to live longer than the database.
    database->GetLogSink()->AttachReceiver(&log);
  }
  ~CollectionTestBase() {
    // The database goes first, while the services, the log and its page-file folder still exist.
    // Only then are the services taken out, so that the next test starts without them.
    database.reset();
    SetCollectionMemberServices(nullptr);
  }

  TempFolder folder;
  CLineCollector log;
  // Kept here as well as installed, so that a test can look at lastToolUnset after a read.
  std::shared_ptr<CStandInServices> services = std::make_shared<CStandInServices>();
  std::unique_ptr<CEntityDatabase> database;
};

}  // namespace collection_testing
