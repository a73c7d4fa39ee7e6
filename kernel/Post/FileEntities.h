#pragma once
// The output files of post-processor scripts as entities of the run's database, so that a script holds an
// open file by its key: the tape file (9010, text lines) and the CL-data file (9011, binary records). Nothing
// of the file is archived; an entity read back holds a closed file.

#include <cstdint>

#include "Macro/ResourceEntity.h"
#include "Post/CLDataFile.h"
#include "Post/TapeFile.h"

class CTapeFileEntity : public CResourceEntity {
public:
  static constexpr std::int32_t kTypeNumber = 9010;
  CTapeFileEntity() : CResourceEntity(kTypeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool Close() override { return file.Close(); }
  void GiveUp() noexcept override { file.GiveUp(); }

  CTapeFile file;
};

class CCLDFileEntity : public CResourceEntity {
public:
  static constexpr std::int32_t kTypeNumber = 9011;
  CCLDFileEntity() : CResourceEntity(kTypeNumber) {}
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool Close() override { return file.Close(); }
  void GiveUp() noexcept override { file.GiveUp(); }
  [[nodiscard]] bool Open(const CString& path) { return file.Open(path); }
  bool WriteTextRecord(const CString& text) { return file.WriteTextRecord(text); }
  bool WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1, std::int32_t reserved2,
                         std::span<const double> coordinates) {
    return file.WriteMotionRecord(type, subtype, reserved1, reserved2, coordinates);
  }

  CLDataFile file;
};

void RegisterPostFileEntities();
