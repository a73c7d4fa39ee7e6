#pragma once
// The "Viewer Colour Selector": the model's material (gloss or matt in a colour, optionally see-through) and the
// colours of the tool paths, the background and the billet.

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

#include "controls/GridColumn.h"
#include "controls/PickerPreview.h"
#include "model/CutterTypes.h"

class QFrame;
class QLabel;
class QSlider;
class QToolButton;

class TMainPicker : public QDialog {
  Q_OBJECT
public:
  // The swatches by tag: 0 the model, 1 linear, 2 need updating, 3 arc, 4 rapid, 5 background, 6 billet.
  enum TSwatch { Model, Linear, Recalc, Arc, Rapid, Background, Billet };
  static constexpr std::array<TColor, 7> kDefaultColours = {0x32C5EF, 0xFFF0F1, 0xFF00FF, 0xFF0080,
                                                            0x0000FF, 0x000000, 0x0080FF};

  explicit TMainPicker(QWidget* parent = nullptr);

  TMatType MaterialType() const { return materialType_; }
  void SetMaterialType(TMatType type);
  TColor SwatchColour(TSwatch swatch) const { return colours_[swatch]; }
  void SetSwatchColour(TSwatch swatch, TColor colour);
  bool UseDiffuseColorMode = false;
  std::function<void()> OnRefresh;
  std::function<std::optional<QColor>(const QColor& start)> ChooseColour;

  void Initialise();
  // A mouse-down on a swatch or its button.
  void SwatchClicked(TSwatch swatch);
  void PlainClicked(TMatType type);
  void DefaultClick();
  void ToggleTransparency();
  QSlider* Transparency() const { return transparency_; }
  QToolButton* GlossButton() const { return gloss_; }
  QToolButton* MattButton() const { return matt_; }
  const TPreviewMaterial& Preview() const { return preview_->Material; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdatePreview();
  void TransparencyChanged(int position);
  void ShowSwatch(TSwatch swatch);

  TMatType materialType_ = TMatType::mtPlastic;
  std::array<TColor, 7> colours_ = kDefaultColours;
  std::array<QFrame*, 7> swatches_{};
  QToolButton* gloss_;
  QToolButton* matt_;
  QSlider* transparency_;
  QLabel* transparencyLabel_;
  QLabel* header_;
  TSpherePreview* preview_;
};
