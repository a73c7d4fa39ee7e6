#pragma once
// "Image Adjustments": prepares a picture before it becomes a relief: resampled to a chosen size by a spline,
// cosine, cubic or Lanczos kernel, tone-corrected by gamma, brightness and contrast, optionally inverted, and
// turned grey. The grey preview is the dialog's result.

#include <QDialog>
#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <stdexcept>

class QLabel;
class QPushButton;
class QSlider;

enum class TResamplerKernel { Spline, Cosine, Cubic, Lanczos };

// The kernel's weight at distance x (in source pixels at scale 1) and the distance beyond which it is 0.
double KernelValue(TResamplerKernel kernel, double x);
double KernelWidth(TResamplerKernel kernel);
// The picture drawn into width × height pixels through the kernel, each channel separately.
QImage ResampleImage(const QImage& source, int width, int height, TResamplerKernel kernel);
// Entry v is the tone of grey level v after gamma, contrast and brightness (bar positions −100..100).
std::array<std::uint8_t, 256> ToneTable(int gamma, int brightness, int contrast);
// Grey by the Rec. 601 luminance weights, alpha 255.
QImage GreyImage(const QImage& image);

class EPictureError : public std::runtime_error {
public:
  explicit EPictureError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
  const QString& Message() const { return message_; }

private:
  QString message_;
};

class TImageResizer : public QDialog {
  Q_OBJECT
public:
  explicit TImageResizer(QWidget* parent = nullptr);

  const QString& ImageFile() const { return imageFile_; }
  // Loads the picture (EPictureError when it cannot be read) and, when the dialog is shown, the preview.
  void SetImageFile(const QString& file);
  void LoadImage(const QString& file);
  void UpdatePreview();
  void ResetFocusedBar();
  void ResetAll();

  const QImage& OriginalImage() const { return originalImage_; }
  // The grey, resampled, tone-corrected picture: what the relief is built from.
  const QImage& Result() const { return result_; }
  double BMPAspect() const { return bmpAspect_; }
  int MaxSize() const { return maxSize_; }
  TResamplerKernel Kernel() const { return kernel_; }
  QLabel* PixelCount() const { return pixelCount_; }
  QSlider* Gamma() const { return gamma_; }
  QSlider* Brightness() const { return brightness_; }
  QSlider* Contrast() const { return contrast_; }
  QSlider* Resampler() const { return resampler_; }
  QSlider* Quality() const { return quality_; }
  QPushButton* Invert() const { return invert_; }

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ResamplerChanged(int position);

  QImage originalImage_;
  QImage result_;
  double bmpAspect_ = 1;
  int bmpWidth_ = 0, bmpHeight_ = 0;
  int maxSize_ = 150;
  QString imageFile_;
  TResamplerKernel kernel_ = TResamplerKernel::Cubic;
  QLabel* preview_;
  QLabel* pixelCount_;
  QPushButton* invert_;
  QSlider* gamma_;
  QSlider* brightness_;
  QSlider* contrast_;
  QSlider* resampler_;
  QSlider* quality_;
};
