// Image adjustments: output size and pixel count by quality, the tone table against its closed form, the
// resampling kernels, and the grey result.
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

#include "forms/ImageAdjust.h"

namespace {

// The file name is fixed, so a second call with the same folder replaces the first picture. The
// folder deletes its contents when it goes out of scope and must outlive the use of the path.
QString WritePicture(const QTemporaryDir& folder, QSize size, QColor colour) {
  QImage picture(size, QImage::Format_RGB32);
  picture.fill(colour);
  const QString path = folder.filePath(QStringLiteral("picture.png"));
  picture.save(path);
  return path;
}

}  // namespace

// Two kinds of test share this class. Some drive the dialog, loading a picture with
// SetImageFile(), moving its bars and reading Result(); the others call ToneTable(), KernelValue()
// and ResampleImage() directly, without a dialog. Expected values are worked out in the tests from
// the formulas, so a change to a formula has to be made here as well.
class ImageAdjustTest : public QObject {
  Q_OBJECT
private slots:
  void OutputSizeFollowsTheQuality() {
    QTemporaryDir folder;
    TImageResizer dialog;
    QCOMPARE(dialog.MaxSize(), 150);  // quality 1 at creation: 150 a step
    dialog.SetImageFile(WritePicture(folder, QSize(400, 200), Qt::gray));
    QCOMPARE(dialog.BMPAspect(), 2.0);
    // The longer side takes MaxSize and the other follows the aspect: 150 / 2.0 = 75, and 150 x 75
    // = 11,250 pixels.
    QCOMPARE(dialog.Result().size(), QSize(150, 75));
    QCOMPARE(dialog.PixelCount()->text(), QStringLiteral("Pixels: 11,250.00"));
    // A slider set to the value it already has reports no change, so the test goes to 2 and back
    // to 1 to make the dialog recalculate.
    dialog.Quality()->setValue(2);
    dialog.Quality()->setValue(1);  // after a change: 50 a step
    QCOMPARE(dialog.MaxSize(), 50);
    QCOMPARE(dialog.Result().size(), QSize(50, 25));
    QCOMPARE(dialog.PixelCount()->text(), QStringLiteral("Pixels: 1,250.00"));
  }

  // Enter accepts the adjusted picture as it is shown; it does not invert it.
  void EnterAcceptsThePicture() {
    QTemporaryDir folder;
    TImageResizer dialog;
    dialog.SetImageFile(WritePicture(folder, QSize(40, 20), QColor(60, 60, 60)));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shown = dialog.Result();
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter could click one
    // of them. An inverted picture would show 195 instead of 60 and fail the comparison below.
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.Result(), shown);
  }

  void TallPicturesTakeTheHeightFromMaxSize() {
    QTemporaryDir folder;
    TImageResizer dialog;
    dialog.SetImageFile(WritePicture(folder, QSize(100, 300), Qt::gray));
    // The aspect is 1/3, so the height takes 150 and the width becomes 50.
    QCOMPARE(dialog.Result().size(), QSize(50, 150));
  }

  // Pictures at the ends of the sizes taken: a large one loads (beyond the image library's own default limit),
  // a long thin one still gives a picture, one too large is refused naming its size.
  void LargeAndThinPicturesLoadAndHugeOnesSaySo() {
    QTemporaryDir folder;
    TImageResizer dialog;
    dialog.SetImageFile(WritePicture(folder, QSize(8000, 8000), Qt::gray));
    QCOMPARE(dialog.OriginalImage().size(), QSize(8000, 8000));
    QCOMPARE(dialog.Result().size(), QSize(150, 150));
    dialog.SetImageFile(WritePicture(folder, QSize(100000, 1), Qt::gray));
    // Scaled in proportion, the height would be 150 / 100,000, far below one pixel; it is held at
    // 1 so the result is not an empty image.
    QCOMPARE(dialog.Result().size(), QSize(150, 1));
    // A PNG header that claims 20,000 x 20,000 pixels is refused before anything is decoded.
    QImage header(QSize(20000, 20000), QImage::Format_Mono);
    // At one bit a pixel the 400 million pixels take about 50 MB here, which keeps the test itself
    // affordable.
    header.fill(0);
    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    QVERIFY(header.save(huge));
    try {
      dialog.SetImageFile(huge);
      QFAIL("a picture of 400 million pixels was taken");
    } catch (const EPictureError& error) {
      QCOMPARE(error.Message(), QStringLiteral("The picture %1 has 20000 x 20000 pixels: more than the 256 million a "
                                               "picture may have.")
                                    .arg(huge));
    }
  }

  void UnreadablePictureRaises() {
    TImageResizer dialog;
    QVERIFY_THROWS_EXCEPTION(EPictureError, dialog.SetImageFile(QStringLiteral("/no/such/picture.png")));
    // A failed load on a new dialog leaves no original image behind.
    QVERIFY(dialog.OriginalImage().isNull());
  }

  void ToneTableMatchesItsFormula_data() {
    QTest::addColumn<int>("gamma");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("contrast");
    QTest::newRow("identity") << 0 << 0 << 0;
    QTest::newRow("contrast 100") << 0 << 0 << 100;
    QTest::newRow("brightness 100") << 0 << 100 << 0;
    QTest::newRow("gamma -60, darker") << -60 << -20 << 30;
    QTest::newRow("gamma 100") << 100 << 0 << -50;
  }
  // Gamma bends the curve first, contrast then stretches it about the middle value 0.5, and
  // brightness shifts it last. Gamma 100 gives the exponent 10^-0.5, about 0.316, which lifts the
  // dark tones; gamma -60 gives 10^0.3, about 2, which lowers them.
  void ToneTableMatchesItsFormula() {
    QFETCH(int, gamma);
    QFETCH(int, brightness);
    QFETCH(int, contrast);
    const auto table = ToneTable(gamma, brightness, contrast);
    for (int v = 0; v < 256; ++v) {
      // In double precision; the single-precision table may differ by one only where the value lies on a half.
      const double x = (contrast / 100.0 + 1) * (std::pow(v / 255.0, std::pow(10.0, -gamma / 200.0)) - 0.5) + 0.5 +
                       brightness / 100.0;
      const double expected = std::clamp(x * 255, 0.0, 255.0);
      // The table holds whole numbers and the expected value is not rounded, so a correct entry
      // may lie up to a half away. The extra 0.001 covers single precision.
      QVERIFY2(std::fabs(table[v] - expected) <= 0.5 + 1e-3, qPrintable(QStringLiteral("%1: %2 vs %3").arg(v).arg(table[v]).arg(expected)));
    }
    if (gamma == 0 && brightness == 0 && contrast == 0)
      for (int v = 0; v < 256; ++v) QCOMPARE(int(table[v]), v);
    // Brightness 100 adds a full 1.0, so even black (0 - 0.5 + 0.5 + 1) reaches 255.
    if (brightness == 100)
      for (int v = 0; v < 256; ++v) QCOMPARE(int(table[v]), 255);
    if (contrast == 100) {
      QCOMPARE(int(table[50]), 0);  // twice as far below mid-grey: below black
      // 210 / 255 is 0.824, which is 0.324 above the middle; doubled, that gives 1.147, clamped to
      // 255.
      QCOMPARE(int(table[210]), 255);
    }
  }

  void KernelsPeakAtTheCentreAndVanishAtTheirWidth_data() {
    QTest::addColumn<int>("kernel");
    QTest::addColumn<double>("atCentre");
    // The spline is the one kernel here that does not reach 1 at its centre. The kernel is passed
    // as an int, a type the test table knows without registration.
    QTest::newRow("spline") << int(TResamplerKernel::Spline) << 2.0 / 3;
    QTest::newRow("cosine") << int(TResamplerKernel::Cosine) << 1.0;
    QTest::newRow("cubic") << int(TResamplerKernel::Cubic) << 1.0;
    QTest::newRow("lanczos") << int(TResamplerKernel::Lanczos) << 1.0;
  }
  void KernelsPeakAtTheCentreAndVanishAtTheirWidth() {
    QFETCH(int, kernel);
    QFETCH(double, atCentre);
    const auto k = static_cast<TResamplerKernel>(kernel);
    QCOMPARE(KernelValue(k, 0), atCentre);
    QVERIFY(std::fabs(KernelValue(k, KernelWidth(k))) < 1e-12);
    QCOMPARE(KernelValue(k, 0.3), KernelValue(k, -0.3));
    // Shifted copies of the kernel sum to a constant (so flat areas stay flat).
    double sum = 0;
    // The offsets run from -3.75 to 4.25 in whole steps, as the source pixels lie around a point a
    // quarter of the way between two of them.
    for (int i = -4; i <= 4; ++i) sum += KernelValue(k, i + 0.25);
    // Shifted Lanczos kernels do not add up to exactly 1, so it is left out here. The flat picture
    // test below still holds it to a constant result through ResampleImage().
    if (k != TResamplerKernel::Lanczos) QVERIFY2(std::fabs(sum - 1) < 1e-9, qPrintable(QString::number(sum)));
  }

  void FlatPicturesStayFlatWhateverTheKernel() {
    // The sizes are chosen so that no side scales by a whole factor, once shrinking and once
    // enlarging. Each pixel is compared, including those at the border, where a kernel reaches
    // past the picture.
    QImage flat(37, 23, QImage::Format_ARGB32);
    flat.fill(QColor(90, 140, 200));
    for (const auto kernel : {TResamplerKernel::Spline, TResamplerKernel::Cosine, TResamplerKernel::Cubic,
                              TResamplerKernel::Lanczos})
      for (const QSize size : {QSize(10, 7), QSize(80, 50)}) {
        const QImage out = ResampleImage(flat, size.width(), size.height(), kernel);
        QCOMPARE(out.size(), size);
        for (int y = 0; y < out.height(); ++y)
          for (int x = 0; x < out.width(); ++x) QCOMPARE(out.pixelColor(x, y), QColor(90, 140, 200));
      }
  }

  void ResultIsGreyAndInvertAndResetWork() {
    QTemporaryDir folder;
    TImageResizer dialog;
    dialog.SetImageFile(WritePicture(folder, QSize(60, 60), QColor(200, 100, 50)));
    // 59.8 + 58.7 + 5.7 = 124.2, so the grey level is 124.
    const int level = static_cast<int>(std::lround(0.299 * 200 + 0.587 * 100 + 0.114 * 50));
    QCOMPARE(dialog.Result().pixelColor(10, 10), QColor(level, level, level));
    dialog.Invert()->click();
    // Each channel is turned over before the weighting: 255 - 200 = 55, 155 and 205 give 130.8,
    // rounded to 131.
    const int inverted = static_cast<int>(std::lround(0.299 * 55 + 0.587 * 155 + 0.114 * 205));
    QCOMPARE(dialog.Result().pixelColor(10, 10), QColor(inverted, inverted, inverted));
    // Inverting must leave alpha alone, or an opaque pixel would become transparent.
    QCOMPARE(qAlpha(dialog.Result().pixel(10, 10)), 255);
    dialog.Brightness()->setValue(100);
    QCOMPARE(dialog.Result().pixelColor(10, 10), QColor(255, 255, 255));
    dialog.Gamma()->setValue(30);
    dialog.Contrast()->setValue(-40);
    dialog.ResetAll();
    QCOMPARE(dialog.Gamma()->value(), 0);
    QCOMPARE(dialog.Brightness()->value(), 0);
    QCOMPARE(dialog.Contrast()->value(), 0);
    // ResetAll() returns the three tone bars to 0 but keeps the inversion, so the level is 131
    // again and not 124.
    QCOMPARE(dialog.Result().pixelColor(10, 10), QColor(inverted, inverted, inverted));
  }

  void ResamplerBarChoosesTheKernel() {
    TImageResizer dialog;
    // The kernel can be read and changed with no picture loaded.
    QCOMPARE(dialog.Kernel(), TResamplerKernel::Cubic);
    dialog.Resampler()->setValue(0);
    QCOMPARE(dialog.Kernel(), TResamplerKernel::Spline);
    dialog.Resampler()->setValue(3);
    QCOMPARE(dialog.Kernel(), TResamplerKernel::Lanczos);
  }
};

QTEST_MAIN(ImageAdjustTest)
#include "ImageAdjustTest.moc"
