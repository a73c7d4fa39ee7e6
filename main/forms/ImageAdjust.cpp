/*
 * Loads a picture, resamples it, adjusts its tones and turns it into a grey image. Taps
 * precomputes filter weights for one axis, and ResampleImage uses them for a horizontal and then a
 * vertical pass. In the dialog, UpdatePreview runs the whole chain from originalImage_ to result_
 * at each change, so adjustments never build up on one another. LoadImage must have succeeded
 * before there is a result.
 */
#include "forms/ImageAdjust.h"

#include <QAction>
#include <QApplication>
#include <QImageReader>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "controls/SpinSliderEdit.h"

namespace {

// 256 million pixels: a 16,000 x 16,000 picture loads, and its two copies of four bytes a pixel fit the limit.
constexpr qint64 kMaxPicturePixels = 256000000;
// A picture of 256 million pixels at four bytes each takes 1,024,000,000 bytes, about 977 units of
// 1,048,576 bytes, and so stays below this limit.
constexpr int kPictureAllocationMegabytes = 1100;

// The quotient has no value at 0, so its limit of 1 is returned there.
double Sinc(double x) {
  if (x == 0) return 1;
  const double px = std::numbers::pi * x;
  return std::sin(px) / px;
}

// One source pixel's share in a destination pixel. The same source can occur several times in a
// row of taps, near the picture's edges.
struct Tap {
  int source;
  double weight;
};

// For every destination pixel the source pixels and their normalised weights; a shrinking kernel is widened
// by the shrink factor so that every source pixel contributes.
std::vector<std::vector<Tap>> Taps(int sourceLength, int destinationLength, TResamplerKernel kernel) {
  // Shrinking 400 pixels to 100 gives scale 0.25 and widen 4, so a kernel of width 2 reaches 8
  // source pixels to each side. When enlarging, widen stays 1.
  const double scale = static_cast<double>(destinationLength) / sourceLength;
  const double widen = scale < 1 ? 1 / scale : 1;
  const double radius = KernelWidth(kernel) * widen;
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(destinationLength));
  for (int d = 0; d < destinationLength; ++d) {
    // Pixel centres lie at half positions, hence the two halves. With scale 0.25, destination
    // pixel 0 is centred at 0.5 / 0.25 - 0.5 = 1.5, the middle of source pixels 0 to 3.
    const double centre = (d + 0.5) / scale - 0.5;
    double sum = 0;
    auto& row = taps[static_cast<std::size_t>(d)];
    for (int s = static_cast<int>(std::floor(centre - radius)); s <= static_cast<int>(std::ceil(centre + radius)); ++s) {
      const double weight = KernelValue(kernel, (s - centre) / widen);
      if (weight == 0) continue;
      // Positions outside the picture count towards the nearest edge pixel, which continues the
      // edge outwards. The weight is still that of the unclamped position.
      row.push_back({std::clamp(s, 0, sourceLength - 1), weight});
      sum += weight;
    }
    // With no usable weight the nearest source pixel is taken whole, which also avoids dividing by
    // zero below.
    if (row.empty() || sum == 0) {
      row = {{std::clamp(static_cast<int>(std::lround(centre)), 0, sourceLength - 1), 1.0}};
      continue;
    }
    // Weights that add up to 1 keep an evenly coloured area at its own value.
    for (Tap& tap : row) tap.weight /= sum;
  }
  return taps;
}

// The clamp is needed before the cast, because the Cubic and Lanczos weights can be negative and
// carry a sum below 0 or above 255.
std::uint8_t ToByte(double value) {
  return static_cast<std::uint8_t>(std::clamp(std::nearbyint(value), 0.0, 255.0));
}

}  // namespace

// The distance from the centre at which the kernel ends. It must agree with the ranges in
// KernelValue: a smaller number here would cut the kernel off, a larger one only adds zero
// weights.
double KernelWidth(TResamplerKernel kernel) {
  switch (kernel) {
    case TResamplerKernel::Cosine: return 1;
    case TResamplerKernel::Lanczos: return 3;
    default: return 2;
  }
}

// The kernels are symmetrical, so only the distance counts. Cosine, Cubic and Lanczos give 1 at 0
// and in effect 0 at other whole numbers, so a picture resampled at its own size stays as it is.
// Spline gives 2/3 at 0 and 1/6 at 1, and therefore softens even then.
double KernelValue(TResamplerKernel kernel, double x) {
  x = std::fabs(x);
  switch (kernel) {
    case TResamplerKernel::Spline:  // the cubic B-spline
      if (x < 1) return 2.0 / 3 - x * x + x * x * x / 2;
      if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
      return 0;
    case TResamplerKernel::Cosine:
      return x < 1 ? (std::cos(std::numbers::pi * x) + 1) / 2 : 0;
    case TResamplerKernel::Cubic: {  // Keys' cubic convolution, a = -0.5
      const double a = -0.5;
      if (x < 1) return (a + 2) * x * x * x - (a + 3) * x * x + 1;
      if (x < 2) return a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a;
      return 0;
    }
    case TResamplerKernel::Lanczos:
      return x < 3 ? Sinc(x) * Sinc(x / 3) : 0;
  }
  return 0;
}

// Filtering the two axes one after the other costs the sum of the two tap counts for a pixel
// instead of their product. The result is a null image for a null source or a size that is not
// positive.
QImage ResampleImage(const QImage& source, int width, int height, TResamplerKernel kernel) {
  if (source.isNull() || width <= 0 || height <= 0) return {};
  // The passes read each line as QRgb, which needs a 32-bit format.
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int sw = image.width(), sh = image.height();
  const auto across = Taps(sw, width, kernel);
  const auto down = Taps(sh, height, kernel);
  // Rows first into a buffer of width × source height, four channels each.
  std::vector<double> rows(static_cast<std::size_t>(width) * sh * 4);
  for (int y = 0; y < sh; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      double c[4] = {0, 0, 0, 0};
      for (const Tap& tap : across[static_cast<std::size_t>(x)]) {
        const QRgb p = line[tap.source];
        c[0] += tap.weight * qRed(p);
        c[1] += tap.weight * qGreen(p);
        c[2] += tap.weight * qBlue(p);
        c[3] += tap.weight * qAlpha(p);
      }
      // Channel k of pixel (x, y) lies at (y * width + x) * 4 + k, the index the second pass
      // reads. The values stay unrounded and unclamped, so rounding happens once, at the end.
      std::copy(c, c + 4, rows.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
    }
  }
  QImage result(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
    for (int x = 0; x < width; ++x) {
      double c[4] = {0, 0, 0, 0};
      for (const Tap& tap : down[static_cast<std::size_t>(y)])
        for (int k = 0; k < 4; ++k) c[k] += tap.weight * rows[(static_cast<std::size_t>(tap.source) * width + x) * 4 + k];
      line[x] = qRgba(ToByte(c[0]), ToByte(c[1]), ToByte(c[2]), ToByte(c[3]));
    }
  }
  return result;
}

// Builds the lookup from old to new level, applying gamma, contrast and brightness in that order
// on a scale of 0 to 1. With all three at 0 each level maps to itself.
std::array<std::uint8_t, 256> ToneTable(int gamma, int brightness, int contrast) {
  std::array<std::uint8_t, 256> table{};
  // Gamma 100 gives the exponent 10^-0.5, about 0.316, which brightens: level 64 becomes 165.
  // Gamma -100 gives about 3.16 and darkens. Levels 0 and 255 stay put.
  const float g = std::pow(10.0f, -static_cast<float>(gamma) / 200.0f);
  const float c = static_cast<float>(contrast) / 100.0f;
  const float b = static_cast<float>(brightness) / 100.0f;
  for (int v = 0; v < 256; ++v) {
    float x = std::pow(static_cast<float>(v) / 255.0f, g);
    // Contrast stretches around the middle, 0.5. At 50 the slope is 1.5, so level 64 (0.251)
    // becomes 0.126, or 32; at -100 the slope is 0 and every level meets in the middle.
    x = (c + 1) * (x - 0.5f) + 0.5f;
    x = x + b;
    const float entry = std::nearbyint(x * 255.0f);  // halves to even
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp(entry, 0.0f, 255.0f));
  }
  return table;
}

// The image must have 32-bit pixels, since its lines are read as QRgb. Alpha is ignored and the
// result is opaque.
QImage GreyImage(const QImage& image) {
  QImage grey(image.size(), QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(grey.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The three weights add up to 1, so white stays 255 and a grey pixel keeps its level. Pure
      // red gives 76.
      const int level = static_cast<int>(std::lround(0.299 * qRed(in[x]) + 0.587 * qGreen(in[x]) + 0.114 * qBlue(in[x])));
      out[x] = qRgba(level, level, level, 255);
    }
  }
  return grey;
}

// ---------------------------------------------------------------------------------------------------------------

TImageResizer::TImageResizer(QWidget* parent)
    : QDialog(parent),
      preview_(new QLabel(this)),
      pixelCount_(new QLabel(QStringLiteral("Pixels: "), this)),
      invert_(new QPushButton(QStringLiteral("Invert"), this)),
      gamma_(new QSlider(Qt::Horizontal, this)),
      brightness_(new QSlider(Qt::Horizontal, this)),
      contrast_(new QSlider(Qt::Horizontal, this)),
      resampler_(new QSlider(Qt::Horizontal, this)),
      quality_(new QSlider(Qt::Horizontal, this)) {
  setWindowTitle(QStringLiteral("Image Adjustments"));
  setMinimumWidth(710);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setMinimumSize(320, 240);
  pixelCount_->setToolTip(QStringLiteral("Warning! High pixel counts will take a long time to process"));
  invert_->setCheckable(true);
  auto* reset = new QAction(QStringLiteral("Reset"), this);
  auto* resetAll = new QAction(QStringLiteral("Reset All"), this);
  connect(reset, &QAction::triggered, this, &TImageResizer::ResetFocusedBar);
  connect(resetAll, &QAction::triggered, this, &TImageResizer::ResetAll);
  for (QSlider* bar : {gamma_, brightness_, contrast_}) {
    bar->setRange(-100, 100);
    bar->setValue(0);
    bar->setPageStep(10);
    // ResetFocusedBar finds its bar by the focus, so the bars must take it from the mouse as well
    // as from the Tab key.
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setContextMenuPolicy(Qt::ActionsContextMenu);
    bar->addAction(reset);
    bar->addAction(resetAll);
    connect(bar, &QSlider::valueChanged, this, &TImageResizer::UpdatePreview);
  }
  resampler_->setRange(0, 3);
  // Position 2 is the Cubic kernel in ResamplerChanged. The value is set before the signal is
  // connected, so no preview is computed during construction.
  resampler_->setValue(2);
  connect(resampler_, &QSlider::valueChanged, this, &TImageResizer::ResamplerChanged);
  quality_->setRange(1, 20);
  quality_->setValue(1);
  connect(quality_, &QSlider::valueChanged, this, [this](int position) {
    // The positions 1 to 20 give the picture's longer side 50 to 1000 pixels.
    maxSize_ = position * 50;
    UpdatePreview();
  });
  connect(invert_, &QPushButton::clicked, this, &TImageResizer::UpdatePreview);
  maxSize_ = quality_->value() * 150;

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  // Enter accepts the picture; it never toggles the inversion, the dialog's first button.
  invert_->setAutoDefault(false);
  cancel->setAutoDefault(false);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* layout = new QGridLayout(this);
  layout->addWidget(preview_, 0, 0, 1, 4);
  layout->addWidget(pixelCount_, 1, 0, 1, 2);
  layout->addWidget(invert_, 1, 3);
  int row = 2;
  for (const auto& [caption, bar] : {std::pair{"Gamma", gamma_}, std::pair{"Brightness", brightness_},
                                     std::pair{"Contrast", contrast_}}) {
    layout->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
    layout->addWidget(bar, row++, 1, 1, 3);
  }
  layout->addWidget(new QLabel(QStringLiteral("Smooth"), this), row, 0);
  layout->addWidget(resampler_, row, 1, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("Crisp"), this), row++, 3);
  layout->addWidget(new QLabel(QStringLiteral("Low"), this), row, 0);
  layout->addWidget(quality_, row, 1, 1, 2);
  layout->addWidget(new QLabel(QStringLiteral("High"), this), row++, 3);
  layout->addWidget(ok, row, 2);
  layout->addWidget(cancel, row, 3);
}

void TImageResizer::SetImageFile(const QString& file) {
  imageFile_ = file;
  LoadImage(file);
  if (isVisible()) UpdatePreview();
}

// Throws EPictureError when the picture is too large or cannot be read, so callers must be ready
// for it.
void TImageResizer::LoadImage(const QString& file) {
  // Emptied first, so that after a failed load UpdatePreview gives a null result and not the
  // earlier picture.
  originalImage_ = QImage();
  QImageReader reader(file);
  // Asked for before decoding, so an oversized picture is refused without reading its pixels. Some
  // formats do not tell their size; the check is then skipped and only the allocation limit
  // applies.
  const QSize size = reader.size();
  // The picture is held twice while it is converted, four bytes a pixel each time.
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaxPicturePixels)
    throw EPictureError(QStringLiteral("The picture %1 has %2 x %3 pixels: more than the %4 million a picture may have.")
                            .arg(file)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(kMaxPicturePixels / 1000000));
  // Must precede the read, as Qt's default limit would refuse large pictures that pass the check
  // above. The setting is static in QImageReader and so holds for the whole process.
  reader.setAllocationLimit(kPictureAllocationMegabytes);
  QImage picture;
  if (!reader.read(&picture)) throw EPictureError(QStringLiteral("Cannot load the picture ") + file);
  originalImage_ = picture.convertToFormat(QImage::Format_ARGB32);
  // Brings kernel_ into line with the slider, whose starting value sent no signal.
  ResamplerChanged(resampler_->value());
  bmpWidth_ = originalImage_.width();
  bmpHeight_ = originalImage_.height();
  bmpAspect_ = static_cast<double>(bmpWidth_) / bmpHeight_;
  // Needed after the size fields are set: the update made through ResamplerChanged still used
  // their earlier values.
  UpdatePreview();
}

void TImageResizer::ResamplerChanged(int position) {
  static constexpr TResamplerKernel kKernels[] = {TResamplerKernel::Spline, TResamplerKernel::Cosine,
                                                  TResamplerKernel::Cubic, TResamplerKernel::Lanczos};
  kernel_ = kKernels[std::clamp(position, 0, 3)];
  UpdatePreview();
}

// The longer side becomes maxSize_ and the other follows from the aspect ratio. A 400 x 100
// picture at maxSize_ 150 gives 150 x 37.5: the label counts 5625 pixels, while the image is built
// with the rounded height of 38.
void TImageResizer::UpdatePreview() {
  double width, height;
  if (bmpHeight_ < bmpWidth_) {
    width = maxSize_;
    height = maxSize_ / bmpAspect_;
  } else {
    height = maxSize_;
    width = maxSize_ * bmpAspect_;
  }
  pixelCount_->setText(QStringLiteral("Pixels: ") + FormatFloatPattern(QStringLiteral("#,##0.00"), width * height));
  if (originalImage_.isNull()) {
    result_ = QImage();
    return;
  }
  // A very long, thin picture still gives a row or a column of pixels.
  QImage adjusted = ResampleImage(originalImage_, std::max(1, static_cast<int>(std::nearbyint(width))),
                                  std::max(1, static_cast<int>(std::nearbyint(height))), kernel_);
  if (adjusted.isNull()) {
    result_ = QImage();
    return;
  }
  const auto table = ToneTable(gamma_->value(), brightness_->value(), contrast_->value());
  const bool invert = invert_->isChecked();
  for (int y = 0; y < adjusted.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(adjusted.scanLine(y));
    for (int x = 0; x < adjusted.width(); ++x) {
      QRgb p = line[x];
      // Inversion comes before the tone table, so the sliders act on the inverted picture: level
      // 64 is looked up as 191. The inverted alpha has no effect, because the next line sets every
      // pixel opaque.
      if (invert) p = qRgba(255 - qRed(p), 255 - qGreen(p), 255 - qBlue(p), 255 - qAlpha(p));
      line[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], 255);
    }
  }
  result_ = GreyImage(adjusted);
  // Only the pixmap is scaled to fit the label; result_ keeps the size chosen by the quality bar.
  preview_->setPixmap(QPixmap::fromImage(result_).scaled(preview_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// No update call is needed: a changed value sends valueChanged, which runs UpdatePreview.
void TImageResizer::ResetFocusedBar() {
  for (QSlider* bar : {gamma_, brightness_, contrast_})
    if (bar->hasFocus()) bar->setValue(0);
}

void TImageResizer::ResetAll() {
  for (QSlider* bar : {gamma_, brightness_, contrast_}) bar->setValue(0);
  // Each bar that moved has already updated the preview; this call also covers the case where all
  // were at 0.
  UpdatePreview();
}

void TImageResizer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The pixmap was scaled to the label's earlier size, which the layout may change when the dialog
  // is shown.
  UpdatePreview();
}
