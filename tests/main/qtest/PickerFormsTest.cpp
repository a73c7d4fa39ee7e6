// The material and colour pickers and the capture viewer: what each button does to the chosen values and to
// the preview's material.
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "base/MillrookOptions.h"
#include "controls/PickerPreview.h"
#include "forms/CaptureView.h"
#include "forms/PickerColours.h"
#include "forms/PickerMaterial.h"

#include <cmath>

namespace {

// The format follows from the suffix in `name`, so the same helper writes both .jpg and .png. The
// 8 x 8 size is what the built-in texture test later looks for to tell a loaded picture from the
// default image.
QString WritePicture(const QDir& folder, const QString& name, QColor colour) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(colour);
  const QString path = folder.filePath(name);
  picture.save(path);
  return path;
}

// The lit colour of the preview sphere where its unit normal is n, worked out here from the lighting
// equation: scene ambient 0.2 times the material ambient, the diffuse by the cosine to the light, the specular
// by the cosine to the half-way vector raised to the shininess.
QColor LitColour(const TPreviewMaterial& m, const QVector3D& n) {
  // Points from the surface to the light, up and to the left of the viewer: about (-0.41, 0.41,
  // 0.82). A normal facing the camera therefore has a cosine of about 0.82, not 1.
  const QVector3D light = QVector3D(-1, 1, 2).normalized();
  // The viewer is taken to be along +Z for every point of the sphere, so one half-way vector
  // serves all normals.
  const QVector3D half = (light + QVector3D(0, 0, 1)).normalized();
  const double lambert = std::max(0.0, double(QVector3D::dotProduct(n, light)));
  // The specular is dropped where the diffuse cosine is zero. The half-way cosine can still be
  // positive on a surface just turned from the light, and would otherwise leave a shine there.
  const double shine = lambert > 0 ? std::pow(std::max(0.0, double(QVector3D::dotProduct(n, half))), m.Shininess) : 0;
  const auto channel = [&](double a, double d, double s) {
    // The sum can pass 1: with a white specular at the highlight the last term alone is about 1.
    // The clamp keeps it in the range setRgbF takes.
    return std::clamp(0.2 * a + d * lambert + s * shine, 0.0, 1.0);
  };
  // Alpha is left at opaque whatever the material's diffuse alpha is, so a test of blending has to
  // mix in the background itself.
  QColor c;
  c.setRgbF(channel(m.Ambient.redF(), m.Diffuse.redF(), m.Specular.redF()),
            channel(m.Ambient.greenF(), m.Diffuse.greenF(), m.Specular.greenF()),
            channel(m.Ambient.blueF(), m.Diffuse.blueF(), m.Specular.blueF()));
  return c;
}

// The pixel of a preview of `size` under which the sphere's normal is n (n.z > 0).
QPoint PixelOf(QSize size, const QVector3D& n) {
  // Image rows run downwards while the normal's y runs upwards, hence the minus on y. The floor
  // picks the pixel containing the point, so the result is exact only to within a pixel.
  const double r = PreviewSphereRadius(size);
  return {int(std::floor(size.width() / 2.0 + n.x() * r)), int(std::floor(size.height() / 2.0 - n.y() * r))};
}

// The sphere's normal under the centre of a pixel.
QVector3D NormalAt(QSize size, QPoint pixel) {
  // Goes back from a pixel to a normal, undoing PixelOf apart from its rounding. In a 200 x 160
  // preview the front normal gives pixel (100, 80), whose centre is half a pixel right of and
  // below the middle, so x is 0.5 / r and y is -0.5 / r.
  const double r = PreviewSphereRadius(size);
  const double x = (pixel.x() + 0.5 - size.width() / 2.0) / r, y = (size.height() / 2.0 - pixel.y() - 0.5) / r;
  // Outside the disc 1 - x² - y² is negative; taking it as 0 gives z = 0 instead of a NaN.
  return QVector3D(float(x), float(y), float(std::sqrt(std::max(0.0, 1 - x * x - y * y))));
}

// The tolerance applies to each channel separately and absorbs rounding between the two
// calculations. Alpha is not compared.
bool Near(QColor a, QColor b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Returns a QByteArray because that can be passed straight to QVERIFY2 as its message.
QByteArray Text(QColor c) { return QByteArray::number(c.red()) + "," + QByteArray::number(c.green()) + "," + QByteArray::number(c.blue()); }

}  // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without the ending. Each test builds its own picker or viewer and replaces
// the Choose... callbacks where a dialog would ask the user, so no test depends on another.
class PickerFormsTest : public QObject {
  Q_OBJECT
private slots:
  void SpherePreviewIsLitIn3D_data() {
    QTest::addColumn<QColor>("diffuse");
    QTest::addColumn<QColor>("specular");
    QTest::addColumn<QVector3D>("normal");
    const QVector3D front(0, 0, 1);
    // The same half-way vector as in LitColour; at this normal the specular term is at its full
    // strength.
    const QVector3D highlight = (QVector3D(-1, 1, 2).normalized() + QVector3D(0, 0, 1)).normalized();
    // Its dot product with (-1, 1, 2) is -0.7 - 0.7 + 0.28, which is negative, so neither diffuse
    // nor specular may show although the specular is white.
    const QVector3D away = QVector3D(0.7f, -0.7f, 0.14f).normalized();
    const QVector3D rim = QVector3D(-0.9f, 0.3f, 0.3f).normalized();
    QTest::newRow("matt, facing the camera") << QColor(Qt::red) << QColor(Qt::black) << front;
    QTest::newRow("matt, at the highlight") << QColor(Qt::red) << QColor(Qt::black) << highlight;
    QTest::newRow("gloss, at the highlight") << QColor(Qt::red) << QColor(Qt::white) << highlight;
    QTest::newRow("gloss, facing the camera") << QColor(0, 0, 200) << QColor(Qt::white) << front;
    QTest::newRow("turned from the light: ambient only") << QColor(Qt::green) << QColor(Qt::white) << away;
    QTest::newRow("near the rim, lit") << QColor(200, 100, 50) << QColor(Qt::black) << rim;
  }
  void SpherePreviewIsLitIn3D() {
    QFETCH(QColor, diffuse);
    QFETCH(QColor, specular);
    QFETCH(QVector3D, normal);
    TPreviewMaterial material;
    material.Diffuse = diffuse;
    material.Specular = specular;
    // Width and height differ so that a sphere stretched to fill the view would fail, since the
    // helpers use one radius for both axes.
    const QSize size(200, 160);
    const QImage image = RenderSpherePreview(material, size);
    const QPoint pixel = PixelOf(size, normal);
    const QColor shown = image.pixelColor(pixel);
    // The expected colour is taken at the centre of the pixel actually read, not at the row's
    // normal. Near the highlight or the rim the difference within one pixel could matter.
    const QColor expected = LitColour(material, NormalAt(size, pixel));
    QVERIFY2(Near(shown, expected), Text(shown) + " against " + Text(expected));
    // Two opposite corners lie outside the sphere and must keep the exact background colour,
    // without tolerance.
    QCOMPARE(image.pixelColor(2, 2), kPreviewBackground);
    QCOMPARE(image.pixelColor(size.width() - 3, size.height() - 3), kPreviewBackground);
  }

  void SpherePreviewTexturesAndBlends() {
    const QSize size(160, 160);
    const QVector3D front(0, 0, 1);
    TPreviewMaterial material;
    material.TextureEnabled = true;
    material.Texture = QImage(4, 4, QImage::Format_RGB32);
    material.Texture.fill(QColor(0, 128, 255));
    const QPoint centre = PixelOf(size, front);
    // LitColour knows nothing of textures, so this is the colour before the texture is applied.
    const QColor lit = LitColour(material, NormalAt(size, centre));
    // The texture modulates the lit colour.
    QColor shown = RenderSpherePreview(material, size).pixelColor(centre);
    // One channel of `lit` stands for all three, which relies on the untouched material being lit
    // grey. A level of 0.5 would give about (0, 64, 128) from the texture's (0, 128, 255).
    QVERIFY2(Near(shown, QColor(0, int(std::lround(lit.redF() * 128)), int(std::lround(lit.redF() * 255)))), Text(shown));
    // See-through: half the lit colour over half the background.
    material.TextureEnabled = false;
    material.Blending = true;
    material.Ambient = Qt::white;
    // Only the alpha changes, and LitColour ignores it, so `opaque` below is the colour before
    // blending.
    material.Diffuse.setAlphaF(0.5);
    const QColor opaque = LitColour(material, NormalAt(size, centre));
    shown = RenderSpherePreview(material, size).pixelColor(centre);
    // Worked in 0 to 1 and scaled back to bytes, with 0xC0 as the background grey. An opaque level
    // of 0.8 is 204, and half of 204 plus half of 192 gives 198.
    const int blended = int(std::lround((opaque.redF() * 0.5 + 0xC0 / 255.0 * 0.5) * 255));
    QVERIFY2(Near(shown, QColor(blended, blended, blended)), Text(shown));
  }

  void UserPlaneTextureRepeatsTenTimesAcross() {
    // Black on the left half of the picture, white on the right: s = t = 10 x puts ten pairs of stripes across
    // the unit sphere's width.
    TPreviewMaterial material;
    material.TextureEnabled = true;
    material.UserPlaneMapping = true;
    material.Texture = QImage(2, 1, QImage::Format_RGB32);
    material.Texture.setPixelColor(0, 0, Qt::black);
    material.Texture.setPixelColor(1, 0, Qt::white);
    const QSize size(400, 400);
    const QImage image = RenderSpherePreview(material, size);
    // The values stay at least 0.2 away from a stripe edge, so pixel rounding cannot move a sample
    // into the next stripe. Negative ones check that the pattern repeats to the left of the centre
    // too: -0.75 has the fraction 0.25, which is black.
    for (double s : {0.2, 0.3, 1.25, -0.75}) {  // frac(s) in the black half
      // One radius covers five repeats, so x is s / 5; s = 1.25 lands at x = 0.25. The z part
      // makes the normal unit length with y at 0.
      const QVector3D n(float(s / 5), 0, float(std::sqrt(1 - s * s / 25)));
      QVERIFY2(image.pixelColor(PixelOf(size, n)).red() < 8, QByteArray::number(s));
    }
    for (double s : {0.7, 0.8, 1.75, -0.25}) {  // and in the white half
      const QVector3D n(float(s / 5), 0, float(std::sqrt(1 - s * s / 25)));
      const QPoint pixel = PixelOf(size, n);
      // A white texel leaves the lit colour unchanged, so the plain lighting result is the
      // expected one.
      const QColor expected = LitColour(material, NormalAt(size, pixel));
      QVERIFY2(Near(image.pixelColor(pixel), expected), QByteArray::number(s));
    }
  }

  void MaterialPickerShowsTheRenderedSphere() {
    TMaterialPicker picker;
    picker.SetMaterialType(TMatType::mtPlastic);
    picker.SetMaterialColor(0x0000FF);
    picker.Initialise();
    picker.show();
    // The view must have its final laid-out size before it is grabbed, because the reference image
    // is rendered at that size.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    TSpherePreview* view = picker.PreviewView();
    // QImage counts images of different formats as unequal, so the grab is brought to RGB32 before
    // the pixel-by-pixel comparison.
    QCOMPARE(view->grab().toImage().convertToFormat(QImage::Format_RGB32),
             RenderSpherePreview(picker.Preview(), view->size()));
  }

  void MaterialDefaultIsGlossInTheDefaultColour() {
    TMaterialPicker picker;
    // Type and colour both start away from the defaults, so the checks below can pass only if
    // DefaultClick changes them.
    picker.SetMaterialType(TMatType::mtWood);
    picker.SetMaterialColor(0x123456);
    picker.Initialise();
    picker.DefaultClick();
    QCOMPARE(picker.MaterialType(), TMatType::mtPlastic);
    QVERIFY(picker.MaterialButton(TMatType::mtPlastic)->isChecked());
    // Stored colours keep red in the lowest byte and blue in the highest: 0xFE7AB3 is red B3,
    // green 7A, blue FE, as the preview's diffuse on the next line shows.
    QCOMPARE(picker.MaterialColor(), 0xFE7AB3);
    QCOMPARE(picker.Preview().Diffuse, QColor(0xB3, 0x7A, 0xFE));
    QVERIFY(!picker.Preview().TextureEnabled);
    QCOMPARE(picker.Preview().Specular, QColor(Qt::white));
    QVERIFY(!picker.UseDiffuseColorMode);
  }

  void BuiltInTexturesAndTheirMissingPicture_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("present");
    QTest::newRow("wood present") << int(TMatType::mtWood) << true;
    // No Marble picture is written to the folder below, so this row takes the fallback.
    QTest::newRow("marble missing") << int(TMatType::mtMarble) << false;
    QTest::newRow("metal present") << int(TMatType::mtMetal) << true;
  }
  void BuiltInTexturesAndTheirMissingPicture() {
    QFETCH(int, type);
    QFETCH(bool, present);
    QTemporaryDir folder;
    WritePicture(QDir(folder.path()), QStringLiteral("Wood.jpg"), Qt::red);
    WritePicture(QDir(folder.path()), QStringLiteral("Metal.jpg"), Qt::red);
    TMaterialPicker picker;
    picker.SetTextureDirectory(folder.path() + QLatin1Char('/'));
    picker.Initialise();
    picker.MaterialButton(static_cast<TMatType>(type))->click();
    QCOMPARE(picker.MaterialType(), static_cast<TMatType>(type));
    QVERIFY(picker.Preview().TextureEnabled);
    // A missing picture does not switch texturing off: the picker's default image takes its place
    // and the flag records that.
    QCOMPARE(picker.Preview().TextureIsDefault, !present);
    QCOMPARE(picker.Preview().Texture.size(), present ? QSize(8, 8) : picker.DefaultImage().size());
    QCOMPARE(picker.Preview().Diffuse, QColor(Qt::white));  // a texture shows its own colours
    QVERIFY(picker.UseDiffuseColorMode);
  }

  void CustomWithoutTextureAsksAndKeepsCustomWhenCancelled() {
    TMaterialPicker picker;
    int asked = 0;
    picker.ChooseTexture = [&](const QString&) {
      ++asked;
      // An empty name is how the callback reports that the user cancelled.
      return QString();
    };
    picker.Initialise();
    picker.MaterialButton(TMatType::mtCustom)->click();
    QCOMPARE(asked, 1);
    QCOMPARE(picker.MaterialType(), TMatType::mtCustom);
    QVERIFY(picker.Preview().TextureIsDefault);
    QVERIFY(picker.Preview().UserPlaneMapping);
  }

  void BrowsingPressesCustomButLeavesTheType() {
    QTemporaryDir folder;
    const QString file = WritePicture(QDir(folder.path()), QStringLiteral("mine.png"), Qt::green);
    TMaterialPicker picker;
    picker.ChooseTexture = [&](const QString&) { return file; };
    picker.SetMaterialType(TMatType::mtNormal);
    picker.Initialise();
    picker.BrowseTextureClick();
    QCOMPARE(picker.CustomTexture(), file);
    QVERIFY(picker.MaterialButton(TMatType::mtCustom)->isChecked());
    // Browsing checks the Custom button but does not change the type, so button and type differ at
    // this point.
    QCOMPARE(picker.MaterialType(), TMatType::mtNormal);
    // Initialising again takes the picture folder from the custom texture chosen above.
    picker.Initialise();
    QCOMPARE(picker.PictureFolder(), folder.path());
  }

  void CustomFileLineShortensLongPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    const QString longPath = QStringLiteral("/home/user/pictures/textures/for/the/billet/walnut.bmp");  // 54
    QTest::newRow("short") << "/tmp/oak.bmp" << "CUSTOM:/tmp/oak.bmp";
    QTest::newRow("long") << longPath << "CUSTOM:walnut.bmp";
    // 1 + 52 + 7 makes the sixty characters. Even with a single long folder name only the file
    // name is kept.
    QTest::newRow("sixty characters") << QStringLiteral("/") + QString(52, QLatin1Char('a')) + QStringLiteral("/ab.bmp")
                                      << "CUSTOM:ab.bmp";
  }
  void CustomFileLineShortensLongPaths() {
    QFETCH(QString, path);
    QFETCH(QString, line);
    TMaterialPicker picker;
    picker.SetCustomTexture(path);
    QCOMPARE(picker.CustomFileText(), line);
  }

  void ColourButtonTakesTheColourAndCloses() {
    TMaterialPicker picker;
    QColor started;
    picker.ChooseColour = [&](const QColor& start) -> std::optional<QColor> {
      started = start;
      return QColor(10, 20, 30);
    };
    picker.SetMaterialColor(0x0000FF);
    picker.SetMaterialType(TMatType::mtPlastic);
    picker.Initialise();
    picker.ColourClicked(true);
    // The chooser opens on the current colour: stored 0x0000FF is pure red. The answer (10, 20,
    // 30) is 0A, 14, 1E in hex and is stored in reverse as 0x1E140A.
    QCOMPARE(started, QColor(255, 0, 0));
    QCOMPARE(picker.MaterialColor(), 0x1E140A);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    int refreshed = 0;
    // Set only after the colour was taken, so the count covers the Apply click alone.
    picker.OnRefresh = [&] { ++refreshed; };
    for (QPushButton* button : picker.findChildren<QPushButton*>())
      if (button->text() == QLatin1String("&Apply")) button->click();
    QCOMPARE(refreshed, 1);
  }

  void ColourPickerDefaultsAreTheOptionDefaults() {
    TMainPicker picker;
    // All seven swatches get a marker colour first, so one that DefaultClick missed would still
    // show it.
    for (int tag = 0; tag < 7; ++tag) picker.SetSwatchColour(static_cast<TMainPicker::TSwatch>(tag), 0x010203);
    picker.DefaultClick();
    const TOptionValues defaults;
    QCOMPARE(picker.SwatchColour(TMainPicker::Model), defaults.ModelColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Linear), defaults.LinearColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Recalc), defaults.ReCalcColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Arc), defaults.ArcColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Rapid), defaults.RapidColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Background), defaults.BackgroundColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Billet), defaults.BilletColor);
    QCOMPARE(picker.Preview().Diffuse, QColor(0xEF, 0xC5, 0x32));
  }

  void SwatchesTakeTheChosenColour_data() {
    QTest::addColumn<int>("swatch");
    // True only for the model swatch: changing the other two must leave the preview's diffuse as
    // it was.
    QTest::addColumn<bool>("previewFollows");
    QTest::newRow("model") << int(TMainPicker::Model) << true;
    QTest::newRow("rapid") << int(TMainPicker::Rapid) << false;
    QTest::newRow("billet") << int(TMainPicker::Billet) << false;
  }
  void SwatchesTakeTheChosenColour() {
    QFETCH(int, swatch);
    QFETCH(bool, previewFollows);
    TMainPicker picker;
    picker.Initialise();
    const QColor before = picker.Preview().Diffuse;
    QColor started;
    picker.ChooseColour = [&](const QColor& start) -> std::optional<QColor> {
      started = start;
      return QColor(1, 2, 3);
    };
    const auto which = static_cast<TMainPicker::TSwatch>(swatch);
    const TColor old = picker.SwatchColour(which);
    picker.SwatchClicked(which);
    QCOMPARE(QColorToStoredColour(started), old);
    QCOMPARE(picker.SwatchColour(which), 0x030201);
    QCOMPARE(picker.Preview().Diffuse, previewFollows ? QColor(1, 2, 3) : before);
    // An empty optional means the chooser was cancelled; the swatch must then keep the colour from
    // the first click.
    picker.ChooseColour = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    picker.SwatchClicked(which);
    QCOMPARE(picker.SwatchColour(which), 0x030201);
  }

  void GlossAndMattSetTheSpecular() {
    TMainPicker picker;
    picker.MattButton()->click();
    QCOMPARE(picker.MaterialType(), TMatType::mtNormal);
    QCOMPARE(picker.Preview().Specular, QColor(Qt::black));
    QVERIFY(picker.UseDiffuseColorMode);
    picker.GlossButton()->click();
    QCOMPARE(picker.MaterialType(), TMatType::mtPlastic);
    QCOMPARE(picker.Preview().Specular, QColor(Qt::white));
    QVERIFY(!picker.UseDiffuseColorMode);
    // Setting the type from code must move the checked button as well, not only the other way
    // round.
    picker.SetMaterialType(TMatType::mtNormal);
    QVERIFY(picker.MattButton()->isChecked());
  }

  void TransparencyBelowAHundredBlends() {
    TMainPicker picker;
    // isHidden is used because the picker is never shown here: isVisible would be false for its
    // children in any case.
    QVERIFY(picker.Transparency()->isHidden());
    picker.ToggleTransparency();
    QVERIFY(!picker.Transparency()->isHidden());
    picker.Transparency()->setValue(40);
    QVERIFY(picker.Preview().Blending);
    // The slider counts in percent, so 40 becomes an alpha of 0.4. At 100 the material is opaque
    // again and blending goes off.
    QCOMPARE(picker.Preview().Diffuse.alphaF(), 0.4f);
    QCOMPARE(picker.Preview().Ambient, QColor(Qt::white));
    picker.Transparency()->setValue(100);
    QVERIFY(!picker.Preview().Blending);
    QCOMPARE(picker.Preview().Diffuse.alphaF(), 1.0f);
  }

  void CaptureViewerSavesInTheChosenFormat() {
    QTemporaryDir folder;
    TBMPOutputForm viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("BMPOutputForm"));
    QImage capture(16, 12, QImage::Format_RGB32);
    capture.fill(Qt::blue);
    viewer.SetPicture(capture);
    QString answer = folder.filePath(QStringLiteral("capture.png"));
    // `answer` is captured by reference, so assigning to it below changes what the next SaveClick
    // receives.
    viewer.ChooseSaveFile = [&] { return answer; };
    QVERIFY(viewer.SaveClick());
    QImage saved(answer);
    QCOMPARE(saved.size(), QSize(16, 12));
    QCOMPARE(saved.pixelColor(3, 3), QColor(Qt::blue));
    // A name without a suffix is saved under exactly that name as a bitmap, recognised by the "BM"
    // at its start.
    answer = folder.filePath(QStringLiteral("plain"));
    QVERIFY(viewer.SaveClick());
    QFile bitmap(answer);
    QVERIFY(bitmap.open(QIODevice::ReadOnly));
    QCOMPARE(bitmap.read(2), QByteArray("BM"));
    // An empty name stands for a cancelled dialog, and SaveClick reports it by returning false.
    answer.clear();
    QVERIFY(!viewer.SaveClick());
  }
};

// Creates the application object that the widgets need before it runs the slots. The .moc include
// after it is required because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(PickerFormsTest)
#include "PickerFormsTest.moc"
