/*
 * Runs the GLB parser on libraries placed in a temporary project directory and checks the images
 * it hands out. A test first puts its bitmaps and library file in place, then parses, then takes
 * the map of images into an owner that deletes them. The order matters, because the bitmaps are
 * expected to be loaded once parse has returned. Tests of failures compare the text of the thrown
 * exception and look at what the map holds afterwards. Validation is switched off through a
 * property of the application object, which cleanup removes again.
 */
#include "LegacyGLBParser.h"
#include "gui/ImageProperties.h"

#include "ParserTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvan;

namespace {

QString fixture(const QString& name)
{
    return fixturePath("glb", name);
}

// A 4×4 image: the left half in the first colour, the right half in the second.
void writeImage(const QString& path, const QColor& left, const QColor& right)
{
    // RGB32 has no alpha channel, so a pixel with alpha 0 in a parsed image got it from the parser
    // and not from the file. Columns 0 and 1 take the first colour, 2 and 3 the second.
    QImage image(4, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x)
            image.setPixelColor(x, y, x < 2 ? left : right);
    }
    QVERIFY(image.save(path, "PNG"));
}

// Frees the images the parser handed out.
struct ImagesOwner
{
    // Keyed by the index of the Object element. The values are plain pointers, so one map must
    // have one owner; a copy of this struct would delete the same images twice.
    QHash<int, ImageProperties*> images;
    ~ImagesOwner() { qDeleteAll(images); }
};
} // namespace

class tst_GLBParser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void imagesByNumberWithTransparency();
    void backslashPathTakenAsWritten();
    void missingOrBrokenBitmapHasNoPicture_data();
    void missingOrBrokenBitmapHasNoPicture();
    void imageOutsideProjectIsNotOpened_data();
    void imageOutsideProjectIsNotOpened();
    void emptyLibrary();
    void missingChildThrows_data();
    void missingChildThrows();
    void capitalTrueIsFalseWhenNotValidated();
    void invalidFileThrows_data();
    void invalidFileThrows();

private:
    // Copies the fixture into a fresh project directory and returns its path there.
    QString copyIntoProject(const QString& name);

    // The project is a subdirectory of root, which leaves room beside it for files that are
    // outside the project yet still vanish with the temporary directory.
    QScopedPointer<QTemporaryDir> root;
    QString project;
};

void tst_GLBParser::init()
{
    // Qt Test calls init before each test function and each data row. Replacing the pointer
    // deletes the previous directory with its files, so no bitmap carries over.
    root.reset(new QTemporaryDir);
    QVERIFY(root->isValid());
    project = root->filePath("project");
    QVERIFY(QDir().mkpath(project));
}

void tst_GLBParser::cleanup()
{
    // An invalid QVariant removes the dynamic property. This belongs here because cleanup also
    // runs after a test that returned early on a failed check, so the next test validates again.
    QCoreApplication::instance()->setProperty("skip-validation", QVariant());
}

QString tst_GLBParser::copyIntoProject(const QString& name)
{
    const QString target = project + "/SwitchLamp.GLB.xml";
    QFile::remove(target);
    if (!QFile::copy(fixture(name), target))
        qWarning() << "cannot copy fixture" << name;
    return target;
}

void tst_GLBParser::imagesByNumberWithTransparency()
{
    writeImage(project + "/lamp_off.png", Qt::black, Qt::red);
    QVERIFY(QDir().mkpath(project + "/lamps"));
    writeImage(project + "/lamps/on.png", QColor("#ff00ff"), Qt::blue);
    writeImage(project + "/lamp_red.png", Qt::green, Qt::red);
    const QString library = copyIntoProject("lamps.GLB.xml");

    LegacyGLBParser parser;
    parser.parse(library);
    ImagesOwner owner { parser.getImagePropertiesMap() };

    // Number 3 appears twice: the later entry is the one kept.
    QCOMPARE(owner.images.size(), 2);
    const ImageProperties* red = owner.images.value(3);
    QVERIFY(red);
    QCOMPARE(red->getRelativeImagePath(), QStringLiteral("lamp_red.png"));
    QCOMPARE(red->getAbsoluteImagePath(), project + "/lamp_red.png");
    QVERIFY(red->getHasTransparentBackground());
    QCOMPARE(red->getRemoveColor(), QColor(Qt::green));
    QVERIFY(red->hasPixmap());
    // The remove colour is gone, the other colour kept.
    QCOMPARE(red->getImage().pixelColor(0, 0).alpha(), 0);
    QCOMPARE(red->getImage().pixelColor(3, 0), QColor(Qt::red));

    const ImageProperties* on = owner.images.value(7);
    QVERIFY(on);
    QCOMPARE(on->getRelativeImagePath(), QStringLiteral("lamps/on.png"));
    QCOMPARE(on->getAbsoluteImagePath(), project + "/lamps/on.png");
    QCOMPARE(on->getRemoveColor(), QColor("#ff00ff"));
    QVERIFY(on->hasPixmap());
    QCOMPARE(on->getImage().pixelColor(0, 3).alpha(), 0);
    QCOMPARE(on->getImage().pixelColor(3, 3), QColor(Qt::blue));
}

void tst_GLBParser::backslashPathTakenAsWritten()
{
    // Qt's validator refuses a backslash in an anyURI (libxml2 accepts it), so such a library
    // is only read with validation skipped; the path is then used unconverted.
    QFile library(project + "/SwitchLamp.GLB.xml");
    QVERIFY(library.open(QIODevice::WriteOnly));
    library.write("<ZolmetSwitchLampBmp><ObjectLists><Object index=\"0\"><ObjectBase img=\"lamp\\on.png\">"
                  "<BitmapDetails UseTransMode=\"false\" TransColor=\"#000000\"/>"
                  "</ObjectBase></Object></ObjectLists></ZolmetSwitchLampBmp>");
    library.close();
    // Where a backslash is an ordinary character in file names, as on Linux, this writes one file
    // directly in the project directory; no lamp directory is needed.
    writeImage(project + "/lamp\\on.png", Qt::black, Qt::white);

    QCoreApplication::instance()->setProperty("skip-validation", true);
    LegacyGLBParser parser;
    parser.parse(library.fileName());
    ImagesOwner owner { parser.getImagePropertiesMap() };
    QVERIFY(owner.images.value(0));
    QCOMPARE(owner.images.value(0)->getRelativeImagePath(), QStringLiteral("lamp\\on.png"));
    QCOMPARE(owner.images.value(0)->getAbsoluteImagePath(), project + "/lamp\\on.png");
    QVERIFY(owner.images.value(0)->hasPixmap());
}

void tst_GLBParser::missingOrBrokenBitmapHasNoPicture_data()
{
    QTest::addColumn<bool>("present");
    QTest::addRow("missing") << false;
    QTest::addRow("not an image") << true;
}

void tst_GLBParser::missingOrBrokenBitmapHasNoPicture()
{
    QFETCH(bool, present);
    if (present) {
        QFile broken(project + "/a.png");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
    }
    // Only the first object is complete; the library fails at the second, after the first image.
    const QString library = copyIntoProject("no-bitmap-details.GLB.xml");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Cannot load image .*/a\\.png"));
    LegacyGLBParser parser;
    QCOMPARE(thrownMessage([&] { parser.parse(library); }), QStringLiteral("UseTransMode is NULL"));
    // The exception does not empty the map: the image built before the throw is still there and
    // still has to be freed.
    ImagesOwner owner { parser.getImagePropertiesMap() };
    QCOMPARE(owner.images.size(), 1);
    QVERIFY(owner.images.value(0));
    QVERIFY(!owner.images.value(0)->hasPixmap());
}

void tst_GLBParser::imageOutsideProjectIsNotOpened_data()
{
    QTest::addColumn<QString>("image");
    QTest::addRow("up out of the directory") << "../outside.png";
    // The first .. cancels lamps and the second leaves the project, so this names the same file as
    // the row above.
    QTest::addRow("up and down again") << "lamps/../../outside.png";
    // A marker the test replaces: the data function runs before init has made the directory, so
    // the real path is not known yet.
    QTest::addRow("absolute path") << "ABSOLUTE";
    // The path text stays within the project; only following the link shows that the target is
    // outside.
    QTest::addRow("link inside pointing outside") << "link.png";
}

void tst_GLBParser::imageOutsideProjectIsNotOpened()
{
    QFETCH(QString, image);
    const QString outside = root->filePath("outside.png");
    writeImage(outside, Qt::red, Qt::red);
    writeImage(project + "/inside.png", Qt::blue, Qt::blue);
    QVERIFY(QFile::link(outside, project + "/link.png"));
    if (image == "ABSOLUTE")
        image = outside;

    const QString library = copyIntoProject("outside.GLB.xml");
    QFile file(library);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The fixture contains ../outside.png as the text to swap; for the first row it is replaced by
    // itself.
    const QByteArray text = file.readAll().replace("../outside.png", image.toUtf8());
    // Reading left the position at the end. Cutting the file to nothing moves it back to the start
    // and leaves no tail of the old text.
    QVERIFY(file.resize(0));
    file.write(text);
    file.close();

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lies outside the project directory; not opened"));
    LegacyGLBParser parser;
    parser.parse(library);
    ImagesOwner owner { parser.getImagePropertiesMap() };
    QCOMPARE(owner.images.size(), 2);
    // A refused image keeps its entry and its path as written; only the picture is absent, and the
    // other object still loads.
    QCOMPARE(owner.images.value(1)->getRelativeImagePath(), image);
    QVERIFY(!owner.images.value(1)->hasPixmap());
    QVERIFY(owner.images.value(2)->hasPixmap());
}

void tst_GLBParser::emptyLibrary()
{
    LegacyGLBParser parser;
    parser.parse(copyIntoProject("empty.GLB.xml"));
    QVERIFY(parser.getImagePropertiesMap().isEmpty());
}

void tst_GLBParser::missingChildThrows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // The file passes validation, so the message is the parser's own: the missing element shows up
    // as its missing img attribute.
    QTest::addRow("object without object base") << "no-object-base.GLB.xml" << "img is NULL";
}

void tst_GLBParser::missingChildThrows()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    LegacyGLBParser parser;
    QCOMPARE(thrownMessage([&] { parser.parse(copyIntoProject(file)); }), message);
    QVERIFY(parser.getImagePropertiesMap().isEmpty());
}

void tst_GLBParser::capitalTrueIsFalseWhenNotValidated()
{
    // With validation on, the same fixture is rejected, as invalidFileThrows checks. Read without
    // it, True counts as false.
    QCoreApplication::instance()->setProperty("skip-validation", true);
    writeImage(project + "/a.png", Qt::white, Qt::black);
    LegacyGLBParser parser;
    parser.parse(copyIntoProject("invalid-capital-true.GLB.xml"));
    ImagesOwner owner { parser.getImagePropertiesMap() };
    QVERIFY(owner.images.value(0));
    QVERIFY(!owner.images.value(0)->getHasTransparentBackground());
    // Without transparency the remove colour stays opaque.
    QCOMPARE(owner.images.value(0)->getImage().pixelColor(0, 0), QColor(Qt::white));
}

void tst_GLBParser::invalidFileThrows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addRow("short colour") << "invalid-color-short.GLB.xml";
    QTest::addRow("True with a capital") << "invalid-capital-true.GLB.xml";
    QTest::addRow("attribute on bitmap details") << "invalid-extra-attribute-on-details.GLB.xml";
    QTest::addRow("not XML") << "hostile-not-xml.GLB.xml";
}

void tst_GLBParser::invalidFileThrows()
{
    QFETCH(QString, file);
    const QString library = copyIntoProject(file);
    LegacyGLBParser parser;
    QCOMPARE(thrownMessage([&] { parser.parse(library); }), library + " is not valid");
    QVERIFY(parser.getImagePropertiesMap().isEmpty());
}

QTEST_MAIN(tst_GLBParser)
#include "tst_glbparser.moc"
