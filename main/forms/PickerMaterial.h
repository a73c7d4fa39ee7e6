#pragma once
// The "Simulation Material Selector": the look of the simulated billet, a built-in texture (wood, foam, marble,
// metal), a custom picture, or a plain gloss or matt colour, shown on a preview sphere.

#include <QDialog>
#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <optional>

#include "controls/GridColumn.h"
#include "controls/PickerPreview.h"
#include "model/CutterTypes.h"

class QLabel;
class QToolButton;
class QButtonGroup;
class QFrame;

class TMaterialPicker : public QDialog {
  Q_OBJECT
public:
  static constexpr TColor kDefaultColour = 16677555;  // 0xFE7AB3

  explicit TMaterialPicker(QWidget* parent = nullptr);

  void SetTextureDirectory(const QString& folder) { textureDirectory_ = folder; }
  const QString& CustomTexture() const { return customTexture_; }
  void SetCustomTexture(const QString& file) { customTexture_ = file; }
  TMatType MaterialType() const { return materialType_; }
  void SetMaterialType(TMatType type);
  TColor MaterialColor() const { return materialColor_; }
  // The colour the colour dialog starts from; the preview takes it as the material's colour.
  TColor DialogColour() const { return dialogColour_; }
  void SetDialogColour(TColor colour) { dialogColour_ = colour; }
  void SetMaterialColor(TColor colour) { materialColor_ = colour; }
  bool UseDiffuseColorMode = false;
  std::function<void()> OnRefresh;

  // The dialogs, replaceable in tests: a colour from a start colour, a picture file from a start folder.
  std::function<std::optional<QColor>(const QColor& start)> ChooseColour;
  std::function<QString(const QString& folder)> ChooseTexture;

  void Initialise();
  void MaterialButtonClicked(int tag);
  void BrowseTextureClick();
  void ColourClicked(bool closeAfter);
  void DefaultClick();
  QToolButton* MaterialButton(TMatType type) const { return buttons_[static_cast<std::size_t>(type)]; }
  QString CustomFileText() const;
  const QString& PictureFolder() const { return pictureFolder_; }
  const TPreviewMaterial& Preview() const { return preview_->Material; }
  TSpherePreview* PreviewView() const { return preview_; }
  const QImage& DefaultImage() const { return defaultImage_; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void UpdatePreview();
  void UpdateCustomFileLine();
  void Press(TMatType type);

  QString textureDirectory_;
  QString customTexture_;
  QString pictureFolder_;
  TMatType materialType_ = TMatType::mtPlastic;
  TColor materialColor_ = kDefaultColour;
  TColor dialogColour_ = kDefaultColour;
  std::array<QToolButton*, 7> buttons_{};
  QButtonGroup* group_;
  QFrame* colorIndicator_;
  QLabel* customFile_;
  TSpherePreview* preview_;
  QImage defaultImage_;
};
