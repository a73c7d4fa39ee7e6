/*
 * Keeps seven viewer colours and a gloss or matt choice, and turns them into the material of a
 * hidden preview sphere. One tag number from 0 to 6 ties a swatch to its button, caption, heading,
 * stored colour and default. Mouse presses arrive through eventFilter, which calls SwatchClicked;
 * the material buttons go through PlainClicked. The transparency slider writes to the same
 * material, so UpdatePreview has to carry its alpha over. The public setters change state and
 * controls but leave the material as it was until the next UpdatePreview, which each show runs.
 */
#include "forms/PickerColours.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

namespace {

const char* const kSwatchButtons[] = {"Model . . .", "Linear . . .", "Need updating . . .", "Arc . . .",
                                      "Rapid . . .", "Background . . .", "Billet . . ."};
// Equal neighbours share one bold heading, so these seven entries give three headings; entries of
// one panel must stay adjacent, or its heading would appear twice.
const char* const kSwatchPanels[] = {"3D Model", "ToolPaths", "ToolPaths", "ToolPaths", "ToolPaths", "General",
                                     "General"};

}  // namespace

TMainPicker::TMainPicker(QWidget* parent)
    : QDialog(parent),
      gloss_(new QToolButton(this)),
      matt_(new QToolButton(this)),
      transparency_(new QSlider(Qt::Horizontal, this)),
      transparencyLabel_(new QLabel(QStringLiteral("Transparency"), this)),
      header_(new QLabel(this)),
      preview_(new TSpherePreview(this)) {
  setWindowTitle(QStringLiteral("Viewer Colour Selector"));
  auto* layout = new QGridLayout(this);
  header_->setText(QStringLiteral("Viewer Colour Selector"));
  header_->installEventFilter(this);
  layout->addWidget(header_, 0, 0, 1, 3);
  int row = 1;
  QString panel;
  for (int tag = 0; tag < 7; ++tag) {
    if (panel != QLatin1String(kSwatchPanels[tag])) {
      panel = QString::fromLatin1(kSwatchPanels[tag]);
      layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(panel), this), row++, 0, 1, 3);
    }
    auto* swatch = new QFrame(this);
    swatch->setFixedSize(40, 20);
    swatch->setFrameShape(QFrame::Box);
    swatch->setAutoFillBackground(true);
    swatch->setProperty("tag", tag);
    swatch->installEventFilter(this);
    auto* button = new QPushButton(QString::fromLatin1(kSwatchButtons[tag]), this);
    button->setProperty("tag", tag);
    button->installEventFilter(this);
    layout->addWidget(swatch, row, 0);
    layout->addWidget(button, row++, 1);
    swatches_[static_cast<std::size_t>(tag)] = swatch;
    // ShowSwatch looks the frame up in swatches_, so it must be stored first.
    ShowSwatch(static_cast<TSwatch>(tag));
  }
  gloss_->setText(QStringLiteral("Gloss"));
  matt_->setText(QStringLiteral("Matt"));
  // The group is exclusive: checking one button releases the other, which SetMaterialType relies
  // on.
  auto* group = new QButtonGroup(this);
  for (QToolButton* button : {gloss_, matt_}) {
    button->setCheckable(true);
    group->addButton(button);
  }
  gloss_->setChecked(true);
  // clicked comes from the user, not from setChecked, so SetMaterialType can press a button
  // without running PlainClicked.
  connect(gloss_, &QToolButton::clicked, this, [this] { PlainClicked(TMatType::mtPlastic); });
  connect(matt_, &QToolButton::clicked, this, [this] { PlainClicked(TMatType::mtNormal); });
  layout->addWidget(gloss_, 2, 2);
  layout->addWidget(matt_, 3, 2);
  transparency_->setRange(0, 100);
  // Set before the connect below, so the starting position does not run TransparencyChanged.
  transparency_->setValue(100);
  transparency_->hide();
  transparencyLabel_->hide();
  connect(transparency_, &QSlider::valueChanged, this, &TMainPicker::TransparencyChanged);
  layout->addWidget(transparencyLabel_, row, 0);
  layout->addWidget(transparency_, row++, 1, 1, 2);
  preview_->hide();  // its material is what the main window gives to the model
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
  auto* apply = new QPushButton(QStringLiteral("&Apply"), this);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(defaults, &QPushButton::clicked, this, &TMainPicker::DefaultClick);
  connect(apply, &QPushButton::clicked, this, [this] {
    if (OnRefresh) OnRefresh();
  });
  layout->addWidget(ok, row, 0);
  layout->addWidget(defaults, row, 1);
  layout->addWidget(apply, row, 2);

  // A cancelled QColorDialog returns an invalid colour; nullopt passes that on, and SwatchClicked
  // then keeps the old colour.
  ChooseColour = [this](const QColor& start) -> std::optional<QColor> {
    const QColor chosen = QColorDialog::getColor(start, this);
    return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
  };
}

void TMainPicker::SetMaterialType(TMatType type) {
  materialType_ = type;
  if (type == TMatType::mtPlastic) gloss_->setChecked(true);
  else if (type == TMatType::mtNormal) matt_->setChecked(true);
}

void TMainPicker::SetSwatchColour(TSwatch swatch, TColor colour) {
  colours_[swatch] = colour;
  ShowSwatch(swatch);
}

void TMainPicker::ShowSwatch(TSwatch swatch) {
  QFrame* frame = swatches_[swatch];
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, StoredColourToQColor(colours_[swatch]));
  frame->setPalette(palette);
}

void TMainPicker::Initialise() { UpdatePreview(); }

void TMainPicker::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Initialise();
}

void TMainPicker::SwatchClicked(TSwatch swatch) {
  const std::optional<QColor> chosen = ChooseColour(StoredColourToQColor(colours_[swatch]));
  if (!chosen) return;
  SetSwatchColour(swatch, QColorToStoredColour(*chosen));
  if (swatch == Model) UpdatePreview();  // the tool path and scene colours show only in their swatches
}

void TMainPicker::PlainClicked(TMatType type) {
  materialType_ = type;
  UpdatePreview();
}

// Resets the colours only: the gloss or matt choice and the slider's transparency stay.
void TMainPicker::DefaultClick() {
  for (int tag = 0; tag < 7; ++tag) SetSwatchColour(static_cast<TSwatch>(tag), kDefaultColours[static_cast<std::size_t>(tag)]);
  UpdatePreview();
}

void TMainPicker::ToggleTransparency() {
  // isHidden tells whether the slider itself was hidden, so the toggle also works while the dialog
  // is not on screen; isVisible would be false then in either state.
  const bool show = transparency_->isHidden();
  transparency_->setVisible(show);
  transparencyLabel_->setVisible(show);
}

// Position 100 is opaque and turns blending off; 40 gives an alpha of 0.4 with blending on.
void TMainPicker::TransparencyChanged(int position) {
  TPreviewMaterial& material = preview_->Material;
  if (position >= 100) {
    material.Blending = false;
    material.Diffuse.setAlphaF(1);
  } else {
    material.Ambient = Qt::white;
    material.Blending = true;
    material.Diffuse.setAlphaF(position / 100.0);
  }
  preview_->update();
}

void TMainPicker::UpdatePreview() {
  TPreviewMaterial& material = preview_->Material;
  // Diffuse is replaced as a whole below, so the slider's alpha is saved here and put back at the
  // end; otherwise choosing a colour would undo it.
  const float alpha = material.Diffuse.alphaF();
  material.Ambient = Qt::white;
  material.Diffuse = StoredColourToQColor(colours_[Model]);
  UseDiffuseColorMode = true;
  if (materialType_ == TMatType::mtPlastic) {
    UseDiffuseColorMode = false;
    material.TextureEnabled = false;
    material.Specular = Qt::white;
  } else if (materialType_ == TMatType::mtNormal) {
    material.TextureEnabled = false;
    material.Specular = Qt::black;
  }
  if (UseDiffuseColorMode && !gloss_->isChecked() && !matt_->isChecked()) material.Diffuse = Qt::white;
  material.Diffuse.setAlphaF(alpha);
  preview_->update();
}

// Returning true swallows the press, so a tagged button never sees it and its own clicked signal
// plays no part. An unset property reads as an invalid QVariant, so presses on untagged widgets
// fall through to QDialog.
bool TMainPicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && watched == header_) {
    ToggleTransparency();
    return true;
  }
  if (event->type() == QEvent::MouseButtonPress && watched->property("tag").isValid()) {
    SwatchClicked(static_cast<TSwatch>(watched->property("tag").toInt()));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
