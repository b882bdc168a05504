// Shape, bitmap and animation objects of a page: colours, radii, arc quarters, line and
// polygon points, image paths and frames, on a real page built offscreen.

#include "XPGTestHarness.h"

#include "gui/Animation.h"
#include "gui/Arc.h"
#include "gui/ClosedArc.h"
#include "gui/Ellipse.h"
#include "gui/Image.h"
#include "gui/Line.h"
#include "gui/PolyLine.h"
#include "gui/Rectangle.h"
#include "gui/RoundArc.h"
#include "gui/RoundedRectangle.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace orvan;

// Lets a corner be stored in a test table column and fetched again. The macro specialises a Qt
// template, so it stands outside any namespace and before the first use of the type in a table.
Q_DECLARE_METATYPE(orvan::Arc::Corner)

namespace {

// The objects of shapes.XPG.xml, parsed once for all tests.
XPGTestHarness* shapes = nullptr;

// The coordinates must match exactly, the ratios only nearly. qFuzzyCompare() compares relative to
// the size of its arguments and is of no use when one of them is 0, so 1 is added to both sides: a
// ratio of 0.0 is compared as 1.0.
bool samePoint(const ShapePoint& point, int x, int y, double xRatio, double yRatio)
{
    return point.x() == x && point.y() == y && qFuzzyCompare(1 + point.xRatio(), 1 + xRatio)
        && qFuzzyCompare(1 + point.yRatio(), 1 + yRatio);
}

// A page "Broken" holding one object, index 1, with the given details element.
QString writeOneObjectPage(const QTemporaryDir& dir, const QString& details)
{
    // The file name gives the page its name, which is why the messages expected in
    // missingAttribute() start with "Broken:".
    const QString path = dir.filePath(QStringLiteral("Broken.XPG.xml"));
    QFile file(path);
    // On failure the path stays empty for the caller to check. An existing file is emptied first,
    // so a shorter page leaves no rest of a longer one behind.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    // The header of the object is complete, so a parse error can come only from the details put
    // in. Its text "Broken" would be registered as "broken".
    file.write(QStringLiteral("<ZolmetPageFile><FileInformation X1=\"0\" Y1=\"0\" X2=\"100\" Y2=\"100\" "
                              "PageType=\"Base\" PageColor=\"#808080\" OpenCommandIndex=\"-1\" "
                              "CloseCommandIndex=\"-1\" Level=\"0\"/><NumberOfObjectBase>"
                              "<ObjectBase index=\"1\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"40\" "
                              "ObjectY2=\"20\" ObjectText=\"Broken\">%1</ObjectBase>"
                              "</NumberOfObjectBase></ZolmetPageFile>")
                   .arg(details)
                   .toUtf8());
    return path;
}

} // namespace

// Tests that only read objects of shapes.XPG.xml share one parsed page. Those that parse another
// page, or draw one, build a harness of their own and leave the shared one unchanged.
class tst_XPGShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void filledShapes_data();
    void filledShapes();
    void roundedRectangleRadius_data();
    void roundedRectangleRadius();
    void arcQuarters_data();
    void arcQuarters();
    void arcWithOtherAngleMakesNothing();
    void roundArcConnectingCorner_data();
    void roundArcConnectingCorner();
    void lineInGroup();
    void polygonAndPolyline();
    void bitmap();
    void bitmapOutsideProjectIsNotOpened();
    void animation();
    void imageOutsideProjectIsNeverShown_data();
    void imageOutsideProjectIsNeverShown();
    void extremeCoordinatesDoNotOverflow();
    void missingAttribute_data();
    void missingAttribute();
    void rendered();
};

void tst_XPGShapes::initTestCase()
{
    // Set once for the whole class, as no test here turns validation off.
    QCoreApplication::instance()->setProperty("skip-validation", false);
    // Created here and not as a global object, because globals are built before the application
    // object exists.
    shapes = new XPGTestHarness;
    // If this fails, Qt Test runs none of the test functions, so they can use the shared pointer
    // without checking it.
    QCOMPARE(shapes->parseError(QStringLiteral("shapes.XPG.xml")), QString());
}

void tst_XPGShapes::cleanupTestCase()
{
    // Done while the application object still exists, which a global with its own destructor could
    // not count on.
    delete shapes;
    shapes = nullptr;
}

void tst_XPGShapes::filledShapes_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("border");

    QTest::addRow("filled rectangle") << 1 << "orvan::Rectangle" << QColor("#445566") << QColor("#112233");
    // In the transparent rows only the background gives way; the border keeps the colour from the
    // file.
    QTest::addRow("transparent rectangle") << 2 << "orvan::Rectangle" << QColor(Qt::transparent) << QColor("#112233");
    QTest::addRow("ellipse") << 3 << "orvan::Ellipse" << QColor("#00ff00") << QColor("#ff0000");
    QTest::addRow("rounded rectangle") << 4 << "orvan::RoundedRectangle" << QColor("#ffffff") << QColor("#000000");
    QTest::addRow("transparent closed arc") << 12 << "orvan::ClosedArc" << QColor(Qt::transparent) << QColor("#0000ff");
    QTest::addRow("filled closed arc") << 13 << "orvan::ClosedArc" << QColor("#00ffff") << QColor("#0000ff");
    QTest::addRow("filled round arc") << 20 << "orvan::RoundArc" << QColor("#ff00ff") << QColor("#0000ff");
    QTest::addRow("transparent round arc") << 23 << "orvan::RoundArc" << QColor(Qt::transparent) << QColor("#0000ff");
    QTest::addRow("filled polygon") << 40 << "orvan::PolyLine" << QColor("#abcdef") << QColor("#000000");
    QTest::addRow("a polyline is never filled") << 41 << "orvan::PolyLine" << QColor(Qt::transparent)
                                                << QColor("#000000");
}

void tst_XPGShapes::filledShapes()
{
    QFETCH(int, index);
    QFETCH(QString, className);
    QFETCH(QColor, background);
    QFETCH(QColor, border);

    GUIObject* object = shapes->object(index);
    QVERIFY(object);
    // The exact class name is compared, since a cast to a base class such as Arc would also accept
    // a ClosedArc.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(object->getBackgroundColor(), background);
    QCOMPARE(object->getBorderColor(), border);
}

void tst_XPGShapes::roundedRectangleRadius_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("radiusX");
    QTest::addColumn<int>("radiusY");

    // 20 by 40 with RoundX 50, RoundY 30: half of 50 exceeds half the width.
    QTest::addRow("radius clamped to half the side") << 4 << 10 << 15;
    // 200 by 100 with RoundX 31, RoundY 9: halves truncate.
    QTest::addRow("odd rounding halves truncate") << 5 << 15 << 4;
}

void tst_XPGShapes::roundedRectangleRadius()
{
    QFETCH(int, index);
    QFETCH(int, radiusX);
    QFETCH(int, radiusY);

    // Each radius is half the rounding value, cut to half the side. For index 4, 50 / 2 = 25 is
    // cut to 20 / 2 = 10, while 30 / 2 = 15 stays below 40 / 2 = 20. For index 5, 31 / 2 gives 15
    // and 9 / 2 gives 4, both far below their limits.
    auto* rectangle = shapes->object<RoundedRectangle>(index);
    QVERIFY(rectangle);
    QCOMPARE(rectangle->getRadiusX(), radiusX);
    QCOMPARE(rectangle->getRadiusY(), radiusY);
}

void tst_XPGShapes::arcQuarters_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Arc::Corner>("startCorner");
    QTest::addColumn<Arc::Corner>("endCorner");
    QTest::addColumn<QPoint>("startPoint");
    QTest::addColumn<QPoint>("endPoint");

    // Start and end are opposite corners of the 60 by 30 box. Each further 90 degrees moves both
    // of them one corner clockwise, so the start goes from top right to bottom right, bottom left
    // and top left.
    QTest::addRow("0 degrees") << 10 << Arc::TopRight << Arc::BottomLeft << QPoint(60, 0) << QPoint(0, 30);
    QTest::addRow("90 degrees") << 11 << Arc::BottomRight << Arc::TopLeft << QPoint(60, 30) << QPoint(0, 0);
    QTest::addRow("180 degrees") << 12 << Arc::BottomLeft << Arc::TopRight << QPoint(0, 30) << QPoint(60, 0);
    QTest::addRow("270 degrees") << 13 << Arc::TopLeft << Arc::BottomRight << QPoint(0, 0) << QPoint(60, 30);
}

void tst_XPGShapes::arcQuarters()
{
    QFETCH(int, index);
    QFETCH(Arc::Corner, startCorner);
    QFETCH(Arc::Corner, endCorner);
    QFETCH(QPoint, startPoint);
    QFETCH(QPoint, endPoint);

    // Indexes 12 and 13 are closed arcs. They are fetched as Arc too, because a ClosedArc is an
    // Arc and follows the same rules for its corners.
    Arc* arc = shapes->object<Arc>(index);
    QVERIFY(arc);
    // The arc takes "HalfX" by "HalfY" as its size, not the header's 100 by 100.
    QCOMPARE(QRect(arc->getX(), arc->getY(), arc->getWidth(), arc->getHeight()), QRect(0, 200, 60, 30));
    QCOMPARE(arc->getStartCorner(), startCorner);
    QCOMPARE(arc->getEndCorner(), endCorner);
    QCOMPARE(arc->getStartPoint(), startPoint);
    QCOMPARE(arc->getEndPoint(), endPoint);
    // The radii are the full width and height of the box, not half of them, because the box holds
    // just a quarter of the ellipse.
    QCOMPARE(arc->getRadiusX(), 60);
    QCOMPARE(arc->getRadiusY(), 30);
}

void tst_XPGShapes::arcWithOtherAngleMakesNothing()
{
    // The shared page parsed without an error, so an angle other than the four quarters is skipped
    // silently: nothing is registered by index or by name, and the rest of the page is still
    // built.
    QCOMPARE(shapes->object(14), nullptr);
    QCOMPARE(shapes->guiManager.getGUIObject(QStringLiteral("slanted")), nullptr);
}

void tst_XPGShapes::roundArcConnectingCorner_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Arc::Corner>("corner");
    QTest::addColumn<QPoint>("point");

    // The connecting corner also moves clockwise by one for each 90 degrees. Its point is that
    // corner of the 60 by 30 box, so bottom right gives (60, 30).
    QTest::addRow("0 degrees") << 20 << Arc::TopLeft << QPoint(0, 0);
    QTest::addRow("90 degrees") << 21 << Arc::TopRight << QPoint(60, 0);
    QTest::addRow("180 degrees") << 22 << Arc::BottomRight << QPoint(60, 30);
    QTest::addRow("270 degrees") << 23 << Arc::BottomLeft << QPoint(0, 30);
}

void tst_XPGShapes::roundArcConnectingCorner()
{
    QFETCH(int, index);
    QFETCH(Arc::Corner, corner);
    QFETCH(QPoint, point);

    auto* arc = shapes->object<RoundArc>(index);
    QVERIFY(arc);
    QCOMPARE(arc->getConnectingCorner(), corner);
    QCOMPARE(arc->getConnectingPoint(), point);
}

void tst_XPGShapes::lineInGroup()
{
    // The line is a member of a group, so two origins are involved: the line's position counts
    // from the group's corner, its points count from the line's own corner.
    Line* line = shapes->object<Line>(31);
    QVERIFY(line);
    // Placed relative to its group at (100, 100) ...
    QCOMPARE(QRect(line->getX(), line->getY(), line->getWidth(), line->getHeight()), QRect(50, 20, 100, 50));
    // ... its points relative to its own corner (150, 120) in page coordinates.
    QVERIFY(samePoint(line->getStartPoint(), 0, 50, 0.0, 1.0));
    // The end is at the top right of the box and the start at the bottom left, so the line rises.
    // The ratios are the coordinate divided by the side: 100 / 100 = 1.0 across and 0 / 50 = 0.0
    // down.
    QVERIFY(samePoint(line->getEndPoint(), 100, 0, 1.0, 0.0));
    QCOMPARE(line->getLineWidth(), 3);
    QCOMPARE(line->getBorderColor(), QColor("#ff8800"));
}

void tst_XPGShapes::polygonAndPolyline()
{
    auto* polygon = shapes->object<PolyLine>(40);
    auto* polyline = shapes->object<PolyLine>(41);
    QVERIFY(polygon && polyline);

    // The start point is kept apart from the list, so getPoints() holds only the points drawn to
    // after it.
    QVERIFY(samePoint(polygon->getStartPoint(), 0, 0, 0.0, 0.0));
    const QList<ShapePoint> closed = polygon->getPoints();
    QCOMPARE(closed.size(), 3);
    QVERIFY(samePoint(closed.at(0), 100, 0, 1.0, 0.0));
    // The ratios are taken from the 100 by 100 box: 50 / 100 = 0.5 and 100 / 100 = 1.0.
    QVERIFY(samePoint(closed.at(1), 50, 100, 0.5, 1.0));
    QVERIFY(samePoint(closed.at(2), 0, 0, 0.0, 0.0)); // closed back to the start
    QCOMPARE(polygon->getLineWidth(), 2);

    QVERIFY(samePoint(polyline->getStartPoint(), 0, 0, 0.0, 0.0));
    const QList<ShapePoint> open = polyline->getPoints();
    // Same corners as the polygon, but one point fewer, because a polyline is not led back to its
    // start.
    QCOMPARE(open.size(), 2);
    QVERIFY(samePoint(open.at(1), 50, 100, 0.5, 1.0));
}

void tst_XPGShapes::bitmap()
{
    Image* image = shapes->object<Image>(7);
    QVERIFY(image);
    ImageProperties* properties = image->getImageProperties();
    QVERIFY(properties);
    // The path is made of the page name as folder, then the object's text and its index, here
    // "Logo" and 7. The text keeps its case, unlike the name under which the object is registered.
    QCOMPARE(properties->getRelativeImagePath(), QStringLiteral("img/shapes/Logo_7.bmp"));
    QCOMPARE(properties->getAbsoluteImagePath(), xpgFixture(QStringLiteral("img/shapes/Logo_7.bmp")));
    // Pointers are compared: the provider hands out the very object the image uses, not an equal
    // copy.
    QCOMPARE(shapes->imageProvider->getImageProperties(QStringLiteral("img/shapes/Logo_7.bmp")), properties);
    // This is the size the image is drawn at. The picture read below keeps its own, smaller pixel
    // size, which is why column 3 is already in its right, blue half.
    QCOMPARE(properties->getWidth(), 40);
    QCOMPARE(properties->getHeight(), 20);
    QVERIFY(properties->getHasTransparentBackground());
    QCOMPARE(properties->getRemoveColor(), QColor("#ffffff"));

    // The white half is made transparent, the blue half stays.
    QVERIFY(properties->hasPixmap());
    const QImage picture = properties->getImage();
    // The removed colour is turned into zero alpha in the picture itself, so whatever shows the
    // picture needs no colour key of its own.
    QCOMPARE(qAlpha(picture.pixel(0, 0)), 0);
    QCOMPARE(QColor(picture.pixel(3, 0)), QColor(Qt::blue));
}

void tst_XPGShapes::bitmapOutsideProjectIsNotOpened()
{
    XPGTestHarness harness;
    // The path leads to a file that exists and that bitmap() loads, so the missing pixmap can only
    // come from the directory check. The warning repeats the path as built, with its ".." steps
    // unresolved.
    const QString outside = xpgFixture(QStringLiteral("outside/img/escape/../../../img/shapes/Logo_7.bmp"));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Image %1 lies outside the project directory; not opened")
                                                      .arg(outside)));
    QCOMPARE(harness.parseError(QStringLiteral("outside/escape.XPG.xml")), QString());
    Image* image = harness.object<Image>(7);
    // The image object and its properties are still made and the parse reports no error; only the
    // picture is left out.
    QVERIFY(image);
    QVERIFY(image->getImageProperties());
    QVERIFY(!image->getImageProperties()->hasPixmap());
}

namespace {

// A page of one bitmap (index 7) or one animation of one frame (index 8), named "page".
QByteArray pageWithImage(const QString& objectText, bool animation)
{
    // The one frame needs TransColor0, as each frame reads a numbered colour of its own.
    const QString details = animation
        ? QStringLiteral("<AnimationDetails UseTransMode=\"false\" Interval100ms=\"1\" NumberOfImages=\"1\" "
                         "RunCount=\"0\" TransColor0=\"#ffffff\"/>")
        : QStringLiteral("<BitmapDetails UseTransMode=\"false\" TransColor=\"#ffffff\"/>");
    // The index is filled in first, the text and the details together in one call, so a percent
    // sign in either is not taken for a marker.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ZolmetPageFile>\n"
               "<FileInformation FileName=\"page\" X1=\"0\" Y1=\"0\" X2=\"100\" Y2=\"100\" PageType=\"Base\" "
               "PageColor=\"#ffffff\" OpenCommandIndex=\"-1\" CloseCommandIndex=\"-1\" Level=\"0\"/>\n"
               "<NumberOfObjectBase><ObjectBase index=\"%1\" ObjectX1=\"0\" ObjectY1=\"0\" ObjectX2=\"4\" "
               "ObjectY2=\"4\" ObjectText=\"%2\">%3</ObjectBase></NumberOfObjectBase>\n</ZolmetPageFile>\n")
        .arg(animation ? 8 : 7).arg(objectText, details).toUtf8();
}

bool writeBitmap(const QString& path)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // The folder is made first, because saving an image does not create missing folders. If that
    // fails, nothing is saved and the result is false.
    return QDir().mkpath(QFileInfo(path).path()) && picture.save(path, "BMP");
}

} // namespace

void tst_XPGShapes::imageOutsideProjectIsNeverShown_data()
{
    QTest::addColumn<QString>("objectText");
    QTest::addColumn<bool>("animation");
    // Project path -> target below the temporary directory; a target "" writes a bitmap there.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("shown");

    QTest::addRow("bitmap inside is served")
        << "Logo" << false << QStringList{"project/img/page/Logo_7.bmp", ""} << true;
    // Built into project/img/page/, the three ".." steps climb out of the project and reach
    // outside/Evil_7.bmp, which the test has written.
    QTest::addRow("name climbing out") << "../../../outside/Evil" << false << QStringList{} << false;
    QTest::addRow("symlinked bitmap")
        << "Logo" << false << QStringList{"project/img/page/Logo_7.bmp", "outside/Evil_7.bmp"} << false;
    // Here the file name is harmless and the folder itself is the link, so a check of only the
    // last path element would miss it.
    QTest::addRow("symlinked page folder")
        << "Logo" << false << QStringList{"project/img/page", "outside/page"} << false;
    // Frame files are named by text, frame number and index, so frame 0 of object 8 is
    // Spin_0_8.bmp.
    QTest::addRow("symlinked animation frame")
        << "Spin" << true << QStringList{"project/img/page/Spin_0_8.bmp", "outside/Evil_7.bmp"} << false;
}

// Qt Quick opens what a template names: a file: URL went past the directory check. Every
// image now comes from the provider, which holds only pictures that passed it.
void tst_XPGShapes::imageOutsideProjectIsNeverShown()
{
    QFETCH(QString, objectText);
    QFETCH(bool, animation);
    QFETCH(QStringList, links);
    QFETCH(bool, shown);

    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    // The files outside are real, readable bitmaps. Were they missing, an empty result would not
    // show that the location was the reason.
    QVERIFY(writeBitmap(temp.filePath(QStringLiteral("outside/Evil_7.bmp"))));
    QVERIFY(writeBitmap(temp.filePath(QStringLiteral("outside/page/Logo_7.bmp"))));
    // Only project/img is made, not its "page" folder, because one row needs that name free for a
    // link.
    QVERIFY(QDir(temp.path()).mkpath(QStringLiteral("project/img")));
    // The list is read in pairs of link and target. An empty list gives no rounds, and a last
    // entry without a partner would be ignored.
    for (int i = 0; i + 1 < links.size(); i += 2) {
        const QString link = temp.filePath(links.at(i));
        if (links.at(i + 1).isEmpty()) {
            QVERIFY(writeBitmap(link));
            continue;
        }
        QVERIFY(QDir().mkpath(QFileInfo(link).path()));
        // QFile::link() takes the existing target first and the name of the new link second.
        QVERIFY(QFile::link(temp.filePath(links.at(i + 1)), link));
    }
    QFile page(temp.filePath(QStringLiteral("project/page.XPG.xml")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write(pageWithImage(objectText, animation));
    // Closed before parsing, so that everything written is on disk when the parser opens the file
    // by name.
    page.close();

    // Expected only for refused pictures, since an announced warning that never comes would fail
    // the row that is served.
    if (!shown)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lies outside the project directory; not opened")));
    XPGTestHarness harness;
    QCOMPARE(harness.parseErrorAt(page.fileName()), QString());
    const QString expected = shown ? QStringLiteral("image://bitmaps/img/page/Logo_7.bmp") : QString();
    if (animation) {
        auto* object = harness.object<Animation>(8);
        QVERIFY(object);
        // A refused frame keeps its place as an empty name, so the list has one entry and is not
        // itself empty.
        QCOMPARE(object->getFileNames(), QStringList{expected});
    } else {
        auto* object = harness.object<Image>(7);
        QVERIFY(object && object->getItem());
        // Both ends are checked: the address the properties give out and the source the visible
        // item really received from it.
        QCOMPARE(object->getImageProperties()->getSourceUrl(), expected);
        QCOMPARE(object->getItem()->property("source").toString(), expected);
    }
}

void tst_XPGShapes::animation()
{
    auto* spinner = shapes->object<Animation>(8);
    QVERIFY(spinner);
    QCOMPARE(spinner->getInterval(), 300);
    QCOMPARE(spinner->getMaxRepeatCount(), -1); // "RunCount" 0 repeats without end
    const QList<ImageProperties*> frames = spinner->getImageProperties();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames.at(0)->getRelativeImagePath(), QStringLiteral("img/shapes/Spinner_0_8.bmp"));
    QCOMPARE(frames.at(1)->getRelativeImagePath(), QStringLiteral("img/shapes/Spinner_1_8.bmp"));
    // Each frame has its own colour to remove, so the two must not be mixed up or shared.
    QCOMPARE(frames.at(0)->getRemoveColor(), QColor("#ff0000"));
    QCOMPARE(frames.at(1)->getRemoveColor(), QColor("#00ff00"));
    QCOMPARE(frames.at(1)->getWidth(), 32);
    // The colour is stored even though transparency is off, so a stored colour does not mean that
    // it is applied.
    QVERIFY(!frames.at(0)->getHasTransparentBackground());
    QVERIFY(frames.at(1)->hasPixmap());
    QCOMPARE(shapes->imageProvider->getImageProperties(QStringLiteral("img/shapes/Spinner_1_8.bmp")), frames.at(1));

    // No frames, so no "TransColor" attribute is needed; a run count other than 0 stays.
    auto* idle = shapes->object<Animation>(9);
    QVERIFY(idle);
    QVERIFY(idle->getImageProperties().isEmpty());
    QCOMPARE(idle->getMaxRepeatCount(), 2);
    QCOMPARE(idle->getInterval(), 1000);
}

// Differences of corners at the ends of the int range are clamped to it, never wrapped; an
// object is drawn no larger than the largest page.
void tst_XPGShapes::extremeCoordinatesDoNotOverflow()
{
    const int max = std::numeric_limits<int>::max();
    XPGTestHarness harness;
    // Two objects exceed the limit and each gives its own warning, worded exactly like this and
    // announced before the parse.
    for (const char* object : { "Wide (index 1)", "Group (index 2)" })
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("extreme-coordinates: object %1 is 2147483647 x 2147483647 "
                                                       "pixels, larger than its page; drawn 16384 x 16384")
                                            .arg(QLatin1String(object))));
    QCOMPARE(harness.parseError(QStringLiteral("extreme-coordinates.XPG.xml")), QString());
    // The page itself keeps the clamped size of 2147483647; the limit of 16384 applies to the
    // objects on it.
    QCOMPARE(harness.page()->getWidth(), max);
    QCOMPARE(harness.page()->getHeight(), max);

    auto* wide = harness.object<PolyLine>(1);
    QVERIFY(wide);
    QCOMPARE(wide->getWidth(), 16384);
    QCOMPARE(wide->getHeight(), 16384);
    QCOMPARE(wide->getStartPoint().x(), max);
    // Points are not cut to the drawn size, so a ratio can be above 1. Code that uses the ratios
    // must not assume a range from 0 to 1.
    QVERIFY(wide->getStartPoint().xRatio() > 1.9);
    QVERIFY(samePoint(wide->getPoints().at(0), 0, 0, 0.0, 0.0));

    // A member's place in its group: 2147483647 - (-2147483648).
    GUIObject* far = harness.object(3);
    QVERIFY(far);
    // The true difference is 4294967295, which does not fit an int. Wrapped around it would be -1;
    // clamped it is 2147483647.
    QCOMPARE(far->getX(), max);
    QCOMPARE(far->getY(), max);

    auto* slow = harness.object<Animation>(4);
    QVERIFY(slow);
    // The interval is held to the same upper end of the int range instead of turning negative.
    QCOMPARE(slow->getInterval(), max);
}

void tst_XPGShapes::missingAttribute_data()
{
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("objectMade");

    // Handlers that read their attributes first make nothing when one is missing; those that
    // create the object first leave it on the page, where parsing stopped.
    QTest::addRow("rounded rectangle without RoundY")
        << "<RoundRectDetails PenColor=\"#000000\" BackgroundColor=\"#ffffff\" BackgroundMode=\"fill\" RoundX=\"4\"/>"
        << "Broken:RoundRectDetails:RoundY is NULL" << false;
    QTest::addRow("rectangle without BackgroundMode")
        << "<RectDetails PenColor=\"#000000\" BackgroundColor=\"#ffffff\"/>"
        << "Broken:RectDetails:BackgroundMode is NULL" << false;
    QTest::addRow("line without Y2")
        << "<LineDetails PenColor=\"#000000\" PenWidth=\"1\" X1=\"0\" Y1=\"0\" X2=\"40\"/>"
        << "Broken:LineDetails:Y2 is NULL" << false;
    // The message alone does not show how far the handler got, so the last column records whether
    // an object is left behind.
    QTest::addRow("bitmap without TransColor") << "<BitmapDetails UseTransMode=\"false\"/>"
                                               << "Broken:BitmapDetails:TransColor is NULL" << true;
    QTest::addRow("animation without its frame colour")
        << "<AnimationDetails UseTransMode=\"false\" Interval100ms=\"1\" NumberOfImages=\"1\" RunCount=\"0\"/>"
        << "Broken:AnimationDetails:TransColor0 is NULL" << true;
}

void tst_XPGShapes::missingAttribute()
{
    QFETCH(QString, details);
    QFETCH(QString, message);
    QFETCH(bool, objectMade);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = writeOneObjectPage(dir, details);
    QVERIFY(!path.isEmpty());

    XPGTestHarness harness;
    // The missing attribute ends the parse with a message, yet the page made before it stays and
    // can be inspected below.
    QCOMPARE(harness.parseErrorAt(path), message);
    QVERIFY(harness.page() && harness.page()->getItem());
    // An object left by a stopped parse is not registered by name, so it is looked for among the
    // children of the page's item.
    const QList<GUIObject*> made = harness.page()->getItem()->findChildren<GUIObject*>();
    QCOMPARE(made.size(), objectMade ? 1 : 0);
    // Parsing stopped before the object was registered by name.
    QCOMPARE(harness.guiManager.getGUIObject(QStringLiteral("broken")), nullptr);
}

void tst_XPGShapes::rendered()
{
    XPGTestHarness harness;
    QCOMPARE(harness.parseError(QStringLiteral("shapes.XPG.xml")), QString());
    // Grabbed at the page's own size, so the points below are page coordinates without any
    // scaling.
    const QImage screen = harness.grabPage(QSize(800, 480));
    QVERIFY(!screen.isNull());

    // Points clear of the triangle drawn over the top-left corner.
    QCOMPARE(screen.pixelColor(12, 38), QColor("#445566"));  // filled rectangle
    // The sample lies inside the transparent rectangle, so the page colour shows that the
    // rectangle draws no fill there.
    QCOMPARE(screen.pixelColor(12, 75), QColor("#808080"));  // transparent rectangle: the page
    QCOMPARE(screen.pixelColor(112, 25), QColor("#00ff00")); // ellipse
    QCOMPARE(screen.pixelColor(60, 40), QColor("#abcdef"));  // polygon
    // The bitmap, scaled: its white half removed shows the page, its blue half stays.
    QCOMPARE(screen.pixelColor(402, 20), QColor("#808080"));
    // The two samples are 35 pixels apart in a bitmap drawn 40 wide, so each is near an outer edge
    // and clear of the middle, where scaling may blend the two halves.
    QCOMPARE(screen.pixelColor(437, 20), QColor(Qt::blue));
}

// Creates the application object before initTestCase() runs, which both the property set there and
// the shared harness need.
QTEST_MAIN(tst_XPGShapes)
#include "tst_xpgshapes.moc"
