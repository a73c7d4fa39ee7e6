#pragma once
// The named objects of the 3D view that the wizard shows and hides, as one set of flags, and the groups they sit
// in: an object is drawn only while it and every group above it are visible.

#include <cstdint>

enum class TSceneObject : std::uint8_t {
  BMPModel, AxesArrows, DummyLoadedModel, LoadedModel, DummyDisplayModel, DisplayModel, CutModelBase,
  CuttingPlane, ToolTip, SimGrid, SolidBillet, TheBillet, ToolPathDirect, BilletOutline, CuttingArrow,
  CarCentreArrow, DatumSymbol, CutModelBounds, CustomBounds, Count
};

using TSceneObjects = std::uint32_t;

constexpr TSceneObjects SceneBit(TSceneObject object) { return TSceneObjects{1} << static_cast<unsigned>(object); }

template <class... Objects>
constexpr TSceneObjects SceneSet(Objects... objects) {
  return (TSceneObjects{0} | ... | SceneBit(objects));
}

// The group an object is drawn in, or Count for the scene itself.
constexpr TSceneObject SceneParent(TSceneObject object) {
  switch (object) {
    case TSceneObject::LoadedModel: return TSceneObject::DummyLoadedModel;
    case TSceneObject::DisplayModel:
    case TSceneObject::CutModelBase: return TSceneObject::DummyDisplayModel;
    case TSceneObject::TheBillet:
    case TSceneObject::ToolPathDirect: return TSceneObject::SolidBillet;
    default: return TSceneObject::Count;
  }
}

// Whether `object` is drawn when the objects in `visible` are visible.
constexpr bool SceneObjectDrawn(TSceneObjects visible, TSceneObject object) {
  for (TSceneObject o = object; o != TSceneObject::Count; o = SceneParent(o))
    if (!(visible & SceneBit(o))) return false;
  return true;
}
