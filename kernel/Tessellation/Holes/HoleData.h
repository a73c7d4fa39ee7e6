#pragma once
// Holes found in a model: a cylindrical hole (top centre, unit axis out of the hole, diameter, depth, through
// or blind), a conical one with its bottom diameter, and a stepped hole of coaxial frustum sections.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Tessellation/Entities/TessBase.h"

class CHoleData : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5055;
  static constexpr std::int32_t kClassVersion = 1;
  explicit CHoleData(std::int32_t typeNumber = kTypeNumber) : CTessGeometryBase(typeNumber) {}
  ~CHoleData() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The diameter at the bottom: a cylinder's own diameter.
  virtual double GetBottomDiameter() const { return diameter_; }

  // The axis is divided by its length; a zero axis is stored as given.
  void Set(const CVector3d& topCentre, const CVector3d& axis, double diameter, double depth, bool through);
  const CVector3d& GetTopCentre() const { return topCentre_; }
  const CVector3d& GetAxis() const { return axis_; }
  double GetDiameter() const { return diameter_; }
  double GetDepth() const { return depth_; }
  bool IsThrough() const { return through_; }
  CVector3d GetBottomCentre() const { return topCentre_ - axis_ * depth_; }

private:
  CVector3d topCentre_;
  CVector3d axis_;
  double diameter_ = -1.0;
  double depth_ = -1.0;
  bool through_ = false;
};

class CConicalHoleData : public CHoleData {
public:
  static constexpr std::int32_t kTypeNumber = 5056;
  static constexpr std::int32_t kClassVersion = 1;
  CConicalHoleData() : CHoleData(kTypeNumber) {}
  ~CConicalHoleData() override = default;
  // Its own version word, then the whole plain hole record, then the bottom diameter.
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  double GetBottomDiameter() const override { return bottomDiameter_; }

  void Set(const CVector3d& topCentre, const CVector3d& axis, double diameter, double bottomDiameter, double depth,
           bool through);

private:
  double bottomDiameter_ = -1.0;
};

class CCompositeHoleData : public CTessGeometryBase {
public:
  static constexpr std::int32_t kTypeNumber = 5057;
  static constexpr std::int32_t kClassVersion = 1;
  explicit CCompositeHoleData(std::int32_t typeNumber = kTypeNumber) : CTessGeometryBase(typeNumber) {}
  ~CCompositeHoleData() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  // Section i runs from point 2i to point 2i+1; point 0 is the opening.
  void AddSection(const CVector3d& start, const CVector3d& end, double startDiameter, double endDiameter);
  std::int32_t GetSectionCount() const { return sectionCount_; }
  const CVector3d& GetPoint(int i) const { return points_[static_cast<std::size_t>(i)]; }
  double GetSectionDiameter(int i) const { return diameters_[static_cast<std::size_t>(i)]; }
  // (0, 0, 0) and 0 for a hole without sections.
  CVector3d GetFirstPoint() const;
  CVector3d GetLastPoint() const;
  double GetTotalLength() const;
  bool IsThrough() const { return through_; }
  void SetThrough(bool through) { through_ = through; }

private:
  std::int32_t sectionCount_ = 0;
  std::vector<CVector3d> points_;
  std::vector<double> diameters_;
  bool through_ = false;
};
