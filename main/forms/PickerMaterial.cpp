/*
 * Lets the user pick the look of the simulated billet and shows it on a preview sphere. A button's
 * tag doubles as its TMatType value, so buttons_, the captions, the texture names and the switch
 * in UpdatePreview must agree on one order. Clicks change materialType_, customTexture_ or
 * dialogColour_ and then call UpdatePreview, which derives the material from them and commits
 * dialogColour_ to materialColor_. State given through the setters reaches the sphere when
 * Initialise runs, at each show.
 */
#include "forms/PickerMaterial.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {

// The picture shown when a texture file is missing.
QImage MissingTexturePicture() {
  // A new QImage holds undefined pixels; the 8 × 8 squares of 8 pixels cover all 64 × 64 of them.
  // Square (0, 0) is white, (1, 0) grey.
  QImage image(64, 64, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) painter.fillRect(x * 8, y * 8, 8, 8, (x + y) % 2 ? QColor(200, 200, 200) : Qt::white);
  return image;
}

const char* const kTextureFiles[] = {"Wood.jpg", "Foam.jpg", "Marble.jpg", "Metal.jpg"};

}  // namespace

TMaterialPicker::TMaterialPicker(QWidget* parent)
    : QDialog(parent),
      group_(new QButtonGroup(this)),
      colorIndicator_(new QFrame(this)),
      customFile_(new QLabel(this)),
      preview_(new TSpherePreview(this)),
      defaultImage_(MissingTexturePicture()) {
  setWindowTitle(QStringLiteral("Simulation Material Selector"));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  static const char* const kCaptions[] = {"  Wood", "   Foam", "Marble", "   Metal", "Custom", "Gloss", "Matt"};
  auto* layout = new QGridLayout(this);
  for (int tag = 0; tag < 7; ++tag) {
    auto* button = new QToolButton(this);
    button->setText(QString::fromLatin1(kCaptions[tag]));
    button->setCheckable(true);
    // The group is exclusive, so Press needs only to check one button and the one that was down is
    // released.
    group_->addButton(button, tag);
    buttons_[static_cast<std::size_t>(tag)] = button;
    connect(button, &QToolButton::clicked, this, [this, tag] { MaterialButtonClicked(tag); });
    layout->addWidget(button, tag, 0);
  }
  auto* browse = new QToolButton(this);
  browse->setText(QStringLiteral(">"));
  browse->setToolTip(QStringLiteral("Browse for new texture (Bitmap)"));
  connect(browse, &QToolButton::clicked, this, &TMaterialPicker::BrowseTextureClick);
  layout->addWidget(browse, 4, 1);
  colorIndicator_->setFixedSize(40, 20);
  colorIndicator_->setAutoFillBackground(true);
  colorIndicator_->installEventFilter(this);
  layout->addWidget(colorIndicator_, 7, 0);
  auto* colour = new QPushButton(QStringLiteral("Colour . . ."), this);
  colour->setObjectName(QStringLiteral("ColourButton"));
  colour->installEventFilter(this);
  layout->addWidget(colour, 7, 1);
  layout->addWidget(preview_, 0, 2, 7, 1);
  layout->addWidget(customFile_, 8, 0, 1, 3);
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
  auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(defaults, &QPushButton::clicked, this, &TMaterialPicker::DefaultClick);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (OnRefresh) OnRefresh();
  });
  layout->addWidget(ok, 9, 0);
  layout->addWidget(defaults, 9, 1);
  layout->addWidget(apply, 9, 2);

  ChooseColour = [this](const QColor& start) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(start, this);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
  };
  ChooseTexture = [this](const QString& folder) {
    return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png)"));
  };
}

void TMaterialPicker::SetMaterialType(TMatType type) {
  materialType_ = type;
  Press(type);
}

void TMaterialPicker::Press(TMatType type) { buttons_[static_cast<std::size_t>(type)]->setChecked(true); }

// The copy must come first: UpdatePreview writes dialogColour_ into materialColor_, so without it
// a colour given to SetMaterialColor would be lost. In turn, a colour given to SetDialogColour
// before the dialog is shown is replaced here.
void TMaterialPicker::Initialise() {
  dialogColour_ = materialColor_;
  UpdatePreview();
  UpdateCustomFileLine();
  pictureFolder_ = QFileInfo::exists(customTexture_) ? QFileInfo(customTexture_).absolutePath() : textureDirectory_;
}

void TMaterialPicker::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Initialise();
}

// Browsing comes before the type changes, so its own preview update still uses the old type and
// the one at the end is needed. If the user cancels, the type becomes custom all the same and the
// sphere shows the chequered default picture.
void TMaterialPicker::MaterialButtonClicked(int tag) {
  if (tag == static_cast<int>(TMatType::mtCustom) && customTexture_.isEmpty()) BrowseTextureClick();
  materialType_ = static_cast<TMatType>(tag);
  Press(materialType_);
  UpdatePreview();
}

void TMaterialPicker::BrowseTextureClick() {
  const QString file = ChooseTexture(pictureFolder_);
  if (file.isEmpty()) return;
  customTexture_ = file;
  Press(TMatType::mtCustom);  // the type itself changes only by a material button
  UpdateCustomFileLine();
  UpdatePreview();
}

// With closeAfter the dialog is accepted even when the colour choice was cancelled; the colour
// then stays as it was.
void TMaterialPicker::ColourClicked(bool closeAfter) {
  const std::optional<QColor> chosen = ChooseColour(StoredColourToQColor(dialogColour_));
  if (chosen) {
    dialogColour_ = QColorToStoredColour(*chosen);
    UpdatePreview();
  }
  if (closeAfter) accept();  // the colour button carries the OK result
}

void TMaterialPicker::DefaultClick() {
  Press(TMatType::mtPlastic);
  materialType_ = TMatType::mtPlastic;
  dialogColour_ = kDefaultColour;
  UpdatePreview();
}

bool TMaterialPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == colorIndicator_) {
      ColourClicked(false);
      return true;
    }
    if (watched->objectName() == QLatin1String("ColourButton")) {
      ColourClicked(true);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// A path of 49 characters is shown whole, one of 50 or more as its file name only.
QString TMaterialPicker::CustomFileText() const {
  return QStringLiteral("CUSTOM:") + (customTexture_.size() >= 50 ? QFileInfo(customTexture_).fileName() : customTexture_);
}

void TMaterialPicker::UpdateCustomFileLine() { customFile_->setText(CustomFileText()); }

void TMaterialPicker::UpdatePreview() {
  TPreviewMaterial& material = preview_->Material;
  materialColor_ = dialogColour_;
  QPalette swatch = colorIndicator_->palette();
  swatch.setColor(QPalette::Window, StoredColourToQColor(materialColor_));
  colorIndicator_->setPalette(swatch);
  material.Diffuse = StoredColourToQColor(materialColor_);
  UseDiffuseColorMode = true;
  bool missing = false;
  // Reads into a local picture, so a failed load leaves the material's texture untouched until the
  // default replaces it below. The texture is enabled either way, because the default picture is
  // drawn as a texture too.
  const auto load = [&](const QString& file) {
    QImage picture;
    if (QFileInfo::exists(file) && picture.load(file)) {
      material.Texture = picture;
      material.TextureIsDefault = false;
    } else {
      missing = true;
    }
    material.TextureEnabled = true;
  };
  // The material outlives each call, so this must be cleared; only the custom case sets it.
  material.UserPlaneMapping = false;
  switch (materialType_) {
    case TMatType::mtWood:
    case TMatType::mtFoam:
    case TMatType::mtMarble:
    case TMatType::mtMetal:
      // Folder and name are joined as they stand, so textureDirectory_ must end in a separator:
      // "Textures/" gives "Textures/Wood.jpg".
      load(textureDirectory_ + QString::fromLatin1(kTextureFiles[static_cast<int>(materialType_)]));
      break;
    case TMatType::mtCustom:
      load(customTexture_);
      material.UserPlaneMapping = true;
      break;
    case TMatType::mtPlastic:
      UseDiffuseColorMode = false;
      material.TextureEnabled = false;
      material.Specular = Qt::white;
      break;
    case TMatType::mtNormal:
      material.TextureEnabled = false;
      material.Specular = Qt::black;
      break;
  }
  if (missing) {
    material.Texture = defaultImage_;
    material.TextureIsDefault = true;
  }
  // The buttons are read here, not materialType_, so Press must run before UpdatePreview. With
  // Wood pressed and chosen, the mode is on and no plain button is down, so Diffuse turns white;
  // with Matt the mode is on too, but its button is down and the colour stays.
  const bool plainPressed = buttons_[static_cast<std::size_t>(TMatType::mtPlastic)]->isChecked() ||
                            buttons_[static_cast<std::size_t>(TMatType::mtNormal)]->isChecked();
  if (UseDiffuseColorMode && !plainPressed) material.Diffuse = Qt::white;  // a texture shows its own colours
  preview_->update();
}
