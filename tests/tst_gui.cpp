/*
 * Tests the panel's GUI layer from the creation of objects to the pixels, texts and scripts that
 * come out of it. The factory turns a type name into a GUI object with a QML item, either at once
 * or when it is first shown; the rendering tests then grab frames and look at single pixels. Tag
 * values travel from a tag through a subscription to the manager, which applies them on its next
 * update. Writes go the other way, from an input action through a script to the tag. The tests
 * share one engine, factory, window and temporary directory, which initTestCase() must set up
 * first.
 */
#include "ParserLogging.h"
#include "gui/input/AbstractKeyboard.h"
#include "gui/Animation.h"
#include "gui/Arc.h"
#include "gui/ClosedArc.h"
#include "gui/DateTime.h"
#include "gui/DynamicTag.h"
#include "gui/Ellipse.h"
#include "gui/input/GUIConstantValueAction.h"
#include "gui/GUIFactory.h"
#include "gui/GUIManager.h"
#include "gui/input/GUIVariableValueAction.h"
#include "gui/Group.h"
#include "gui/Image.h"
#include "gui/ImageProperties.h"
#include "gui/ImageProvider.h"
#include "gui/input/Keyboard.h"
#include "gui/input/Keypad.h"
#include "gui/Lamp.h"
#include "gui/Line.h"
#include "gui/MultiPage.h"
#include "gui/Page.h"
#include "gui/PanelLanguage.h"
#include "gui/PageManager.h"
#include "gui/PolyLine.h"
#include "gui/Popup.h"
#include "gui/Rectangle.h"
#include "gui/ShapePoint.h"
#include "gui/RoundArc.h"
#include "gui/RoundedRectangle.h"
#include "gui/input/ScriptLiteral.h"
#include "gui/Text.h"
#include "gui/TextFormatter.h"
#include "strings/StringTable.h"
#include "subscriptions/EntrySubscription.h"
#include "subscriptions/GUISubscription.h"
#include "subscriptions/GUISubscriptionManager.h"
#include "scripts/ScriptManager.h"
#include "tags/AnalogTag.h"
#include "tags/StringTag.h"
#include "tags/TagDataType.h"
#include "tags/TagManager.h"

#include <QImage>
#include <QJSEngine>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include <atomic>
#include <thread>

using namespace orvan;

// Qt Test calls initTestCase() before the other slots. The fixtures below live for the whole run,
// so objects put into the shared window are deleted by most tests that make them, and bitmaps in
// the directory need names of their own.
class tst_GUI : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void factoryCreatesRegisteredClass_data();
    void factoryCreatesRegisteredClass();
    void factoryRejectsUnknownType();
    void popupDialogAtItsPagePositionBelowItsTitle_data();
    void popupDialogAtItsPagePositionBelowItsTitle();
    void delayedContentMadeOnFirstShow();
    void delayedStandInFollowsItsObject();
    void renderedRectangleHasItsColours();
    void renderedShapes_data();
    void renderedShapes();
    void renderedPolylineStrokeOutsideItsBox_data();
    void renderedPolylineStrokeOutsideItsBox();

    void pageManagerShowsOneBasePage();
    void pageManagerStacksPopupsAboveBasePage();
    void pageManagerIgnoresUnknownPage();
    void pageIndexes();

    void guiManagerKeepsRepeatedNames();

    void transparentColourRemoved();
    void opaqueBitmapKeepsItsColours();
    void unusableBitmapGivesNoPixmap_data();
    void unusableBitmapGivesNoPixmap();
    void bitmapOutsideProjectNotOpened_data();
    void bitmapOutsideProjectNotOpened();
    void providerServesByRelativePath();
    void providerServesWhileItsPageIsDeleted();

    void subscriptionValueAppliedOnUpdate();
    void valueNotCurrentShowsItsAge();
    void ageText_data();
    void ageText();
    void subscriptionValuesCoalescedAcrossThreads();
    void destroyedSubscriptionIsNotApplied();

    void scriptLiterals_data();
    void scriptLiterals();
    void tagWritesTakeTheValueAsTyped_data();
    void tagWritesTakeTheValueAsTyped();
    void textFormatter_data();
    void textFormatter();
    void keypadRefusesEntriesOutsideItsLimits();
    void entryDialogsOpenWithTheTagValue();
    void keyboardTakesTheLengthOfItsTextTag();
    void panelLanguageFollowsTheSelector();
    void multiPageShowsOnePage();
    void lampShowsItsStateImageAndText();
    void pageBitmapIsReadWhenFirstDrawn();

private:
    QString writeBitmap(const QString& name, const QColor& background, const QColor& centre);

    // Declared first and so destroyed last, after the window and the factory that work with it.
    QQmlEngine engine;
    ImageProvider* provider = nullptr; // owned by the engine
    GUIFactory factory;
    QQuickWindow window;
    QTemporaryDir directory;
};

// Runs once before the tests. The factory cannot load a template without an engine, and lamp
// images are found only after the provider has been registered under its id.
void tst_GUI::initTestCase()
{
    QVERIFY(directory.isValid());
    // The templates are resources of the parser library; a call into it keeps it loaded.
    (void)orvan::XPGParser();
    factory.setEngine(&engine);
    provider = new ImageProvider;
    engine.addImageProvider(QLatin1String(ImageProvider::providerId), provider);
    // The row "as large as the window" of the popup test counts on this size of 400 by 300.
    window.resize(400, 300);
}

// Writes a 20 by 10 bitmap with a block of the centre colour at x 5 to 14 and y 3 to 6, and
// returns its absolute path. Tests therefore find the background at (0, 0) and (19, 9) and the
// centre at (10, 5). The name may contain folders, which are created. A bitmap that cannot be
// written ends the run, since the tests after it would fail for the wrong reason.
QString tst_GUI::writeBitmap(const QString& name, const QColor& background, const QColor& centre)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(background);
    for (int y = 3; y < 7; ++y)
        for (int x = 5; x < 15; ++x)
            image.setPixelColor(x, y, centre);
    const QString path = directory.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    if (!image.save(path, "BMP"))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_GUI::factoryCreatesRegisteredClass_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("templateName");

    // Type names do not map one to one: polyline and polygon share a class, a dynamic tag uses the
    // Text template, a group that of Rectangle and a multipage that of Page. Some names are
    // capitalised and others not, and both forms must be accepted.
    const QList<std::tuple<const char*, const char*, const char*>> rows = {
        {"page", "orvan::Page", "Page"},
        {"popup", "orvan::Popup", "Popup"},
        {"multipage", "orvan::MultiPage", "Page"},
        {"group", "orvan::Group", "Rectangle"},
        {"animation", "orvan::Animation", "Animation"},
        {"arc", "orvan::Arc", "Arc"},
        {"closedarc", "orvan::ClosedArc", "ClosedArc"},
        {"roundarc", "orvan::RoundArc", "RoundArc"},
        {"Rectangle", "orvan::Rectangle", "Rectangle"},
        {"roundedrectangle", "orvan::RoundedRectangle", "RoundedRectangle"},
        {"ellipse", "orvan::Ellipse", "Ellipse"},
        {"line", "orvan::Line", "Line"},
        {"polyline", "orvan::PolyLine", "Polyline"},
        {"polygon", "orvan::PolyLine", "Polyline"},
        {"Image", "orvan::Image", "Image"},
        {"Text", "orvan::Text", "Text"},
        {"datetime", "orvan::DateTime", "DateTime"},
        {"dynamictag", "orvan::DynamicTag", "Text"},
        {"textinput", "orvan::TextInput", "TextInput"},
        {"dataloggertable", "orvan::DataLoggerTable", "DataLoggerTable"},
        {"alarm", "orvan::AlarmSummary", "AlarmSummary"},
        {"lamp", "orvan::Lamp", "Lamp"},
    };
    for (const auto& [type, className, templateName] : rows)
        QTest::addRow("%s", type) << type << className << templateName;
}

void tst_GUI::factoryCreatesRegisteredClass()
{
    QFETCH(QString, type);
    QFETCH(QString, className);
    QFETCH(QString, templateName);

    QQuickItem parentItem(window.contentItem());
    // The last argument asks for delayed content. With false the template is loaded at once, so
    // the item can be inspected straight away.
    QObject* created = factory.create(type, &parentItem, false);
    auto* object = qobject_cast<GUIObject*>(created);
    QVERIFY(object);
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(GUIFactory::templateName(type), templateName);
    QCOMPARE(object->getTemplateUrl(), QUrl(QStringLiteral("qrc:/qml/") + templateName + QStringLiteral(".qml")));

    // Two items matter here: the content item is the root of the template, and getItem() is where
    // child objects go. They are the same for plain shapes and differ for pages and popups.
    QQuickItem* content = object->getContentItem();
    QVERIFY(content);
    // A page's objects go into its "placeholder", a popup's into its "childLocation".
    if (qobject_cast<Page*>(object) && type != QLatin1String("popup"))
        QCOMPARE(object->getItem(), content->findChild<QQuickItem*>(QStringLiteral("placeholder")));
    else if (type != QLatin1String("popup"))
        QCOMPARE(object->getItem(), content);
    QCOMPARE(content->parentItem(), &parentItem);
    // The templates reach their object through the context property "obj", so bindings in them
    // work only if it is this very object.
    QCOMPARE(qmlContext(content)->contextProperty(QStringLiteral("obj")).value<QObject*>(), object);

    // The item follows what the parsers set on the object.
    object->setWidth(123);
    if (type == QLatin1String("popup"))
        QCOMPARE(object->getItem()->objectName(), QStringLiteral("childLocation"));
    else if (type != QLatin1String("ellipse"))
        QCOMPARE(content->width(), 123.0);
}

void tst_GUI::factoryRejectsUnknownType()
{
    QQuickItem parentItem(window.contentItem());
    // An unknown type in a project gives a warning and a null pointer, so callers of create() have
    // to check the result.
    QTest::ignoreMessage(QtWarningMsg, "No GUI object type \"trend\"");
    QVERIFY(!factory.create(QStringLiteral("trend"), &parentItem, false));
}

// A popup page is a dialog of the page's size, placed at its position moved 4 px right and
// 20 px down, where the page's own content starts below the dialog's title.
void tst_GUI::popupDialogAtItsPagePositionBelowItsTitle_data()
{
    QTest::addColumn<QRect>("page");
    QTest::addColumn<QRectF>("dialog");

    // The expected rectangle is the page's position plus (4, 20) with its size unchanged: 150 + 4
    // = 154 and 80 + 20 = 100 in the row below this one. The last two rows show that a dialog
    // reaching past the window is neither moved back in nor made smaller.
    QTest::addRow("at the origin") << QRect(0, 0, 200, 100) << QRectF(4, 20, 200, 100);
    QTest::addRow("inside the window") << QRect(150, 80, 240, 160) << QRectF(154, 100, 240, 160);
    QTest::addRow("as large as the window") << QRect(0, 0, 400, 300) << QRectF(4, 20, 400, 300);
    QTest::addRow("left of and above the window") << QRect(-10, -30, 120, 60) << QRectF(-6, -10, 120, 60);
}

void tst_GUI::popupDialogAtItsPagePositionBelowItsTitle()
{
    QFETCH(QRect, page);
    QFETCH(QRectF, dialog);

    QQuickItem parentItem(window.contentItem());
    auto* popup = qobject_cast<Popup*>(factory.create(QStringLiteral("popup"), &parentItem, false));
    QVERIFY(popup);
    popup->setX(page.x());
    popup->setY(page.y());
    popup->setWidth(page.width());
    popup->setHeight(page.height());
    popup->setVisible(true);
    // The popup's own item is not the dialog, so the dialog is looked up by its object name within
    // the template.
    QObject* shown = popup->getContentItem()->findChild<QObject*>(QStringLiteral("dialog"));
    QVERIFY(shown);
    // The dialog becomes visible through the event loop, so its geometry is read only after this
    // wait.
    QTRY_VERIFY(shown->property("visible").toBool());
    const QRectF placed(shown->property("x").toReal(), shown->property("y").toReal(), shown->property("width").toReal(),
                        shown->property("height").toReal());
    QCOMPARE(placed, dialog);
}

void tst_GUI::delayedContentMadeOnFirstShow()
{
    // Created as delayed, yet a page has its content at once and merely starts hidden. It is the
    // objects inside it that wait for the first show.
    auto* page = qobject_cast<Page*>(factory.create(QStringLiteral("page"), window.contentItem(), true));
    QVERIFY(page);
    QVERIFY(page->getContentItem());
    QVERIFY(!page->isVisible());

    auto* text = qobject_cast<Text*>(factory.create(QStringLiteral("Text"), page->getItem(), true));
    QVERIFY(text);
    QVERIFY(text->isDelayed());
    QVERIFY(text->getItem());
    QCOMPARE(text->getItem()->property("url").toUrl(), QUrl(QStringLiteral("qrc:/qml/Text.qml")));
    QVERIFY(!text->getContentItem());

    // Showing the page is what makes the text load its template, and the content exists as soon as
    // the call returns.
    page->setVisible(true);
    QQuickItem* content = text->getContentItem();
    QVERIFY(content);
    text->setTextContent(QStringLiteral("shown"));
    QCOMPARE(content->property("text").toString(), QStringLiteral("shown"));

    page->setVisible(false);
    page->setVisible(true);
    // Hiding and showing again must not build the item a second time; the same pointer means that
    // its state is kept.
    QCOMPARE(text->getContentItem(), content);
    delete page;
}

void tst_GUI::delayedStandInFollowsItsObject()
{
    auto* page = qobject_cast<Page*>(factory.create(QStringLiteral("page"), window.contentItem(), true));
    QVERIFY(page);
    auto* text = qobject_cast<Text*>(factory.create(QStringLiteral("Text"), page->getItem(), true));
    QVERIFY(text);
    QQuickItem* standIn = text->getItem();

    // Hidden before its page is first shown: the page shows, the object's template waits.
    text->setVisible(false);
    QVERIFY(!standIn->isVisible());
    // Showing the page loads the content of the visible objects in it. This text was hidden
    // beforehand, so nothing is built for it yet.
    page->setVisible(true);
    QVERIFY(!text->getContentItem());

    text->setVisible(true);
    QVERIFY(standIn->isVisible());
    QQuickItem* content = text->getContentItem();
    QVERIFY(content);
    text->setVisible(false);
    QVERIFY(!standIn->isVisible());
    QCOMPARE(text->getContentItem(), content);
    delete page;
}

void tst_GUI::renderedRectangleHasItsColours()
{
    // Rendered offscreen through a render control, which the software scene graph can grab.
    QQuickRenderControl control;
    QQuickWindow view(&control);
    view.resize(100, 100);
    view.setColor(Qt::white);
    auto* object = qobject_cast<Rectangle*>(factory.create(QStringLiteral("Rectangle"), view.contentItem(), false));
    object->setX(10);
    object->setY(10);
    object->setWidth(40);
    object->setHeight(30);
    object->setBackgroundColor(QColor(QStringLiteral("#ff0000")));
    object->setBorderColor(QColor(QStringLiteral("#0000ff")));
    // The null context suits the software scene graph, which draws without OpenGL. The order
    // matters: initialise once, then polish, sync and grab for the frame.
    control.initialize(nullptr);
    control.polishItems();
    control.sync();
    const QImage shot = control.grab();
    QVERIFY(!shot.isNull());
    // The box covers x 10 to 49 and y 10 to 39. (30, 25) is its middle, (10, 25) lies on its left
    // edge, where the border is drawn inside the box, and (5, 5) is outside.
    QCOMPARE(shot.pixelColor(30, 25), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(10, 25), QColor(Qt::blue));
    QCOMPARE(shot.pixelColor(5, 5), QColor(Qt::white));
    // Frees the scene graph nodes of the items while they are still in the window.
    control.invalidate();
    delete object;
}

namespace {

// Grabs frames until the pixel at probe has the colour or 20 frames have passed: a canvas
// paints, and a layer is filled, on a later frame than the one that creates them.
QImage grabWhenPainted(QQuickRenderControl& control, const QPoint& probe, const QColor& colour)
{
    QImage shot;
    // Processing events lets the canvas paint before the next frame is grabbed. If the colour does
    // not come, the last frame is returned, and the caller's comparison then reports the colour it
    // really found.
    for (int frame = 0; frame < 20; ++frame) {
        QCoreApplication::processEvents();
        control.polishItems();
        control.sync();
        shot = control.grab();
        if (shot.pixelColor(probe) == colour)
            break;
        QTest::qWait(10);
    }
    return shot;
}

} // namespace

void tst_GUI::renderedShapes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // A 40 by 40 object at the origin, filled red on white. The quarter from the top right
    // to the bottom left corner curves around the top left one.
    QTest::addRow("closed arc: the segment beyond the chord") << "closedarc" << QPoint(25, 25) << QPoint(10, 10);
    // The arcs have their centre at (0, 0) and radius 40, and the chord runs along x + y = 40. For
    // the closed arc above, (25, 25) is 35.4 from the centre and beyond the chord, so it is
    // filled, while (10, 10) is short of the chord. The slice here does include (10, 10), and (36,
    // 36) is 50.9 away and outside.
    QTest::addRow("round arc: the slice through the centre") << "roundarc" << QPoint(10, 10) << QPoint(36, 36);
    // The circle has its centre at (20, 20) and radius 20; (3, 3) is about 24 away and stays
    // white.
    QTest::addRow("ellipse") << "ellipse" << QPoint(20, 20) << QPoint(3, 3);
    // With a radius of 15 the corner is rounded around (15, 15). (1, 1) is 19.8 away from there,
    // so it is cut off.
    QTest::addRow("rounded rectangle: the corner is cut") << "roundedrectangle" << QPoint(20, 20) << QPoint(1, 1);
    // The points form the triangle above the diagonal, where y is less than x: (30, 10) lies in it
    // and (10, 30) does not.
    QTest::addRow("polygon") << "polygon" << QPoint(30, 10) << QPoint(10, 30);
}

void tst_GUI::renderedShapes()
{
    QFETCH(QString, type);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);

    QQuickRenderControl control;
    QQuickWindow view(&control);
    view.resize(60, 60);
    view.setColor(Qt::white);
    auto* object = qobject_cast<GUIObject*>(factory.create(type, view.contentItem(), false));
    QVERIFY(object);
    object->setWidth(40);
    object->setHeight(40);
    object->setBackgroundColor(Qt::red);
    object->setBorderColor(Qt::red);
    // One body serves all the shapes, and the casts pick the extra geometry each needs. A RoundArc
    // is an Arc as well, so its connecting point, the centre of the slice, is set inside that
    // branch.
    if (auto* arc = qobject_cast<Arc*>(object)) {
        arc->setStartPoint(QPoint(40, 0));
        arc->setEndPoint(QPoint(0, 40));
        arc->setRadiusX(40);
        arc->setRadiusY(40);
        if (auto* round = qobject_cast<RoundArc*>(object))
            round->setConnectingPoint(QPoint(0, 0));
    }
    if (auto* rounded = qobject_cast<RoundedRectangle*>(object)) {
        rounded->setRadiusX(15);
        rounded->setRadiusY(15);
    }
    if (auto* polygon = qobject_cast<PolyLine*>(object)) {
        polygon->setStartPoint(ShapePoint(0, 0));
        // These points follow the start point, and the last one returns to it and closes the
        // triangle.
        polygon->setPoints({ShapePoint(40, 0), ShapePoint(40, 40), ShapePoint(0, 0)});
    }
    control.initialize(nullptr);
    // Waits on the inside pixel, because white at the outside one would look right before anything
    // has been painted.
    const QImage shot = grabWhenPainted(control, inside, Qt::red);
    QCOMPARE(shot.pixelColor(inside), QColor(Qt::red));
    QCOMPARE(shot.pixelColor(outside), QColor(Qt::white));
    // Frees the scene graph nodes of the items while they are still in the window.
    control.invalidate();
    delete object;
}

void tst_GUI::renderedPolylineStrokeOutsideItsBox_data()
{
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    // Start and end are relative to the object at (20, 20), the probe to the window. In the first
    // row the line runs at y 20, and half of the 6-pixel stroke reaches up to y 17, so (40, 18) is
    // red though above the box. In the second, x from -15 to -5 becomes 5 to 15, with (10, 40) in
    // the middle.
    QTest::addColumn<QPoint>("probe");

    // A 40 by 40 polyline at (20, 20) with a 6-pixel red stroke on white.
    QTest::addRow("stroke half above the top edge") << QPoint(0, 0) << QPoint(40, 0) << QPoint(40, 18);
    // A box written right to left puts the points left of the object's x.
    QTest::addRow("points left of the box") << QPoint(-15, 20) << QPoint(-5, 20) << QPoint(10, 40);
}

void tst_GUI::renderedPolylineStrokeOutsideItsBox()
{
    QFETCH(QPoint, start);
    QFETCH(QPoint, end);
    QFETCH(QPoint, probe);

    QQuickRenderControl control;
    QQuickWindow view(&control);
    view.resize(100, 100);
    view.setColor(Qt::white);
    auto* polyline = qobject_cast<PolyLine*>(factory.create(QStringLiteral("polyline"), view.contentItem(), false));
    QVERIFY(polyline);
    polyline->setX(20);
    polyline->setY(20);
    polyline->setWidth(40);
    polyline->setHeight(40);
    // Without a fill, red at the probe can come from the stroke alone.
    polyline->setBackgroundColor(Qt::transparent);
    polyline->setBorderColor(Qt::red);
    polyline->setLineWidth(6);
    polyline->setStartPoint(ShapePoint(start.x(), start.y()));
    polyline->setPoints({ShapePoint(end.x(), end.y())});
    control.initialize(nullptr);
    const QImage shot = grabWhenPainted(control, probe, Qt::red);
    QCOMPARE(shot.pixelColor(probe), QColor(Qt::red));
    control.invalidate();
    delete polyline;
}

namespace {

// Records the page signals in the order they come.
class PageLog : public QObject
{
public:
    // Popups are pages too and can be watched here. The log is the context of the connections, so
    // they end with it; the tests declare it after the pages, and it goes first.
    void watch(Page* page, const QString& name)
    {
        connect(page, &Page::opening, this, [this, name] { log << name + QStringLiteral(" opening"); });
        connect(page, &Page::opened, this, [this, name] { log << name + QStringLiteral(" opened"); });
        connect(page, &Page::closing, this, [this, name] { log << name + QStringLiteral(" closing"); });
    }
    // Logged in the same list, so a test can check where the manager's signal falls among those of
    // the pages. The popup test leaves it out and sees the page signals alone.
    void watch(PageManager& manager)
    {
        connect(&manager, &PageManager::pageChanged, this, [this] { log << QStringLiteral("pageChanged"); });
    }
    // Empties the log, so the next comparison covers just the signals that came after this one.
    QStringList take()
    {
        const QStringList taken = log;
        log.clear();
        return taken;
    }

private:
    QStringList log;
};

} // namespace

// Checks that opening a base page replaces the one before it, with signals in a fixed order that
// scripts and displays can count on.
void tst_GUI::pageManagerShowsOneBasePage()
{
    Page main;
    Page trends;
    PageManager manager;
    manager.registerPage(QStringLiteral("main"), &main);
    manager.registerPage(QStringLiteral("trends"), &trends);
    PageLog log;
    log.watch(&main, QStringLiteral("main"));
    log.watch(&trends, QStringLiteral("trends"));
    log.watch(manager);

    QVERIFY(!main.isVisible());
    // The page is registered as "main", so this also shows that the case of a name does not
    // matter.
    QVERIFY(manager.openPage(QStringLiteral("Main")));
    QCOMPARE(log.take(), QStringList({"main opening", "main opened", "pageChanged"}));
    QCOMPARE(manager.currentPage(), &main);
    QVERIFY(main.isVisible());

    QVERIFY(manager.openPage(QStringLiteral("main")));
    // Opening the page that is already open succeeds but sends nothing, so its opening handlers do
    // not run twice.
    QCOMPARE(log.take(), QStringList());

    QVERIFY(manager.openPage(QStringLiteral("trends")));
    // The old page is closed before the new one opens, and the manager reports the change after
    // both.
    QCOMPARE(log.take(), QStringList({"main closing", "trends opening", "trends opened", "pageChanged"}));
    QVERIFY(!main.isVisible());
    QVERIFY(trends.isVisible());
    QCOMPARE(manager.currentPageName(), QStringLiteral("trends"));

    QVERIFY(manager.closePage(QStringLiteral("trends")));
    QCOMPARE(log.take(), QStringList({"trends closing", "pageChanged"}));
    // Closing the base page brings no other one back; there is simply no current page. Closing it
    // a second time is then refused.
    QVERIFY(!manager.currentPage());
    QVERIFY(!trends.isVisible());
    QVERIFY(!manager.closePage(QStringLiteral("trends")));
}

void tst_GUI::pageManagerStacksPopupsAboveBasePage()
{
    Page main;
    Popup alarm;
    Popup login;
    PageManager manager;
    manager.registerPage(QStringLiteral("main"), &main);
    manager.registerPopupPage(QStringLiteral("alarm"), &alarm);
    manager.registerPopupPage(QStringLiteral("login"), &login);
    PageLog log;
    log.watch(&main, QStringLiteral("main"));
    log.watch(&alarm, QStringLiteral("alarm"));
    log.watch(&login, QStringLiteral("login"));

    manager.openPage(QStringLiteral("main"));
    log.take();
    QVERIFY(manager.openPage(QStringLiteral("alarm")));
    QVERIFY(manager.openPage(QStringLiteral("login")));
    QCOMPARE(log.take(), QStringList({"alarm opening", "alarm opened", "login opening", "login opened"}));
    QVERIFY(main.isVisible());
    QVERIFY(alarm.isVisible());
    // A popup does not become the current page: that stays the base page below it, still visible.
    QCOMPARE(manager.currentPage(), &main);
    // Each popup is raised above what was open before it, so the newest is on top, and
    // openPopups() lists them in the order of opening.
    QVERIFY(alarm.getZ() > main.getZ());
    QVERIFY(login.getZ() > alarm.getZ());
    QCOMPARE(manager.openPopups(), QStringList({"alarm", "login"}));

    // The lower popup is closed first, to show that a popup can leave the middle of the stack
    // without taking the one above with it.
    QVERIFY(manager.closePage(QStringLiteral("alarm")));
    QCOMPARE(log.take(), QStringList({"alarm closing"}));
    QVERIFY(!alarm.isVisible());
    QVERIFY(login.isVisible());
    QVERIFY(main.isVisible());
    QCOMPARE(manager.openPopups(), QStringList({"login"}));
}

void tst_GUI::pageManagerIgnoresUnknownPage()
{
    Page main;
    PageManager manager;
    manager.registerPage(QStringLiteral("main"), &main);
    manager.openPage(QStringLiteral("main"));
    // Created after main was opened, so a count of 0 means that the failed call sent nothing.
    QSignalSpy changed(&manager, &PageManager::pageChanged);
    QTest::ignoreMessage(QtWarningMsg, "No page named Nowhere");
    QVERIFY(!manager.openPage(QStringLiteral("Nowhere")));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(manager.currentPage(), &main);
}

void tst_GUI::pageIndexes()
{
    Page main;
    Popup alarm;
    PageManager manager;
    manager.registerPage(QStringLiteral("main"), &main);
    manager.registerPopupPage(QStringLiteral("alarm"), &alarm);
    // Base pages and popups are numbered separately, so both can have index 3, and each lookup has
    // to say which kind it means.
    manager.setPageIndex(3, QStringLiteral("Main"), Page::Base);
    manager.setPageIndex(3, QStringLiteral("alarm"), Page::Popup);
    // Set as "Main" but returned as "main": the answer is the name the page was registered under.
    QCOMPARE(manager.getPageName(3, Page::Base), QStringLiteral("main"));
    QCOMPARE(manager.getPageName(3, Page::Popup), QStringLiteral("alarm"));
    QCOMPARE(manager.getPageIndex(QStringLiteral("alarm"), Page::Popup), 3);
    // -1 stands for no index, here because alarm has one as a popup but none as a base page.
    QCOMPARE(manager.getPageIndex(QStringLiteral("alarm"), Page::Base), -1);
    QCOMPARE(manager.currentPageIndex(), -1);
    QVERIFY(manager.openPageByIndex(3, Page::Base));
    QCOMPARE(manager.currentPageIndex(), 3);
    QVERIFY(manager.openPageByIndex(3, Page::Popup));
    QVERIFY(manager.isPopupOpen(QStringLiteral("alarm")));
}

void tst_GUI::guiManagerKeepsRepeatedNames()
{
    GUIManager manager;
    Rectangle first;
    Rectangle second;
    Text unnamed;
    manager.addGUIObject(QStringLiteral("pump"), &first);
    manager.addGUIObject(QStringLiteral("pump"), &second);
    manager.addGUIObject(QString(), &unnamed);
    // Names in a project need not be unique. The list keeps all objects of a name in the order
    // they were added, and the single lookup gives the first of them. Objects without a name are
    // kept and counted too.
    QCOMPARE(manager.getGUIObjects(QStringLiteral("pump")), QList<GUIObject*>({&first, &second}));
    QCOMPARE(manager.getGUIObject(QStringLiteral("pump")), &first);
    QCOMPARE(manager.getGUIObjects(QString()), QList<GUIObject*>({&unnamed}));
    QCOMPARE(manager.count(), 3);
    QVERIFY(!manager.getGUIObject(QStringLiteral("valve")));
}

void tst_GUI::transparentColourRemoved()
{
    ImageProperties properties;
    // Magenta is both the colour to remove and the bitmap's background, so the background must end
    // up transparent and the green centre untouched.
    properties.setRemoveColor(QColor(QStringLiteral("#ff00ff")));
    properties.setAbsoluteImagePath(writeBitmap(QStringLiteral("img/Main/Logo_7.bmp"), QColor(0xff, 0x00, 0xff), Qt::green));
    properties.setRelativeImagePath(QStringLiteral("img/Main/Logo_7.bmp"));
    properties.setHasTransparentBackground(true);
    properties.setProjectDirectory(directory.path());
    // Comes last because it works from the paths, the colour and the flag set before it.
    properties.createPixmap();
    QVERIFY(properties.hasPixmap());
    // In ARGB32 the alpha of single pixels can be read, whatever format the pixmap uses inside.
    const QImage image = properties.getPixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(20, 10));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(19, 9)), 0);
    QCOMPARE(image.pixelColor(10, 5), QColor(Qt::green));
}

void tst_GUI::opaqueBitmapKeepsItsColours()
{
    ImageProperties properties;
    properties.setRemoveColor(QColor(QStringLiteral("#ff00ff")));
    properties.setAbsoluteImagePath(writeBitmap(QStringLiteral("opaque.bmp"), QColor(0xff, 0x00, 0xff), Qt::green));
    // The same remove colour is set as in the test above, but it has no effect while the
    // background is declared opaque: the corner stays magenta with an alpha of 255.
    properties.setHasTransparentBackground(false);
    properties.createPixmap();
    const QImage image = properties.getImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(0xff, 0x00, 0xff));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 255);
}

// Only the place is checked at load: the file is read the first time the picture is asked for,
// so it is the one on disk then, and a missing one warns only then.
void tst_GUI::pageBitmapIsReadWhenFirstDrawn()
{
    ImageProperties properties;
    const QString path = directory.filePath(QStringLiteral("img/Main/Later_3.bmp"));
    properties.setAbsoluteImagePath(path);
    properties.setRelativeImagePath(QStringLiteral("img/Main/Later_3.bmp"));
    properties.setProjectDirectory(directory.path());
    // Makes sure that no file is there when the bitmap is announced. It is written afterwards, and
    // its content must still be found.
    QFile::remove(path);
    properties.createPixmapWhenDrawn();
    QCOMPARE(writeBitmap(QStringLiteral("img/Main/Later_3.bmp"), Qt::blue, Qt::green), path);
    QVERIFY(properties.hasPixmap());
    QCOMPARE(properties.getImage().pixelColor(10, 5), QColor(Qt::green));

    ImageProperties missing;
    missing.setAbsoluteImagePath(directory.filePath(QStringLiteral("img/Main/Never_4.bmp")));
    missing.setProjectDirectory(directory.path());
    missing.createPixmapWhenDrawn();
    // Expected only now, after createPixmapWhenDrawn(). A warning from that call would have come
    // too early, this one would never follow, and the test would fail. It is hasPixmap() that
    // makes the file be read.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load image .*Never_4\\.bmp")));
    QVERIFY(!missing.hasPixmap());
    QVERIFY(missing.getPixmap().isNull());
}

void tst_GUI::unusableBitmapGivesNoPixmap_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("missing file") << "missing.bmp" << QByteArray();
    QTest::addRow("not an image") << "text.bmp" << QByteArray("this is no bitmap");
    // The length is given because the content has zero bytes in it, at which a plain string would
    // end.
    QTest::addRow("truncated bitmap") << "cut.bmp" << QByteArray("BM\x36\x03\x00\x00", 6);
}

void tst_GUI::unusableBitmapGivesNoPixmap()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    const QString path = directory.filePath(fileName);
    // Empty content stands for the missing file: nothing is written then. Otherwise the file is
    // closed at the end of this block, before the bitmap is loaded.
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ImageProperties properties;
    properties.setAbsoluteImagePath(path);
    properties.setRelativeImagePath(fileName);
    properties.setHasTransparentBackground(true);
    properties.setProjectDirectory(directory.path());
    // The path is escaped because the dots and other characters in it would have a meaning of
    // their own in the pattern.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load image ")
                                                          + QRegularExpression::escape(path)));
    properties.createPixmap();
    QVERIFY(!properties.hasPixmap());
    QVERIFY(properties.getPixmap().isNull());
}

void tst_GUI::bitmapOutsideProjectNotOpened_data()
{
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<bool>("viaLink");
    QTest::addRow("parent directory in the relative path") << "img/../../outside.bmp" << false;
    QTest::addRow("absolute relative path") << "/etc/outside.bmp" << false;
    QTest::addRow("symbolic link leading out") << "img/link.bmp" << true;
}

void tst_GUI::bitmapOutsideProjectNotOpened()
{
    QFETCH(QString, relativePath);
    QFETCH(bool, viaLink);
    QTemporaryDir outside;
    const QString outsideBitmap = QDir(outside.path()).filePath(QStringLiteral("outside.bmp"));
    // A real, loadable bitmap. It is refused because of its place, and the warning expected below
    // says so, unlike the one for an image that cannot be loaded.
    QImage(4, 4, QImage::Format_RGB32).save(outsideBitmap, "BMP");
    const QString project = directory.filePath(QStringLiteral("project"));
    QDir().mkpath(project + QStringLiteral("/img"));

    // The relative path decides which absolute path goes with it. An absolute one leads straight
    // to the outside bitmap, and one with ".." to a path that leaves its folders again and ends at
    // the same file. The link keeps a path inside the project and leads out only when followed.
    QString absolute = project + QLatin1Char('/') + relativePath;
    if (relativePath.startsWith(QLatin1Char('/')))
        absolute = outsideBitmap;
    if (relativePath.contains(QLatin1String("..")))
        absolute = QDir(outside.path()).filePath(QStringLiteral("a/b/../../outside.bmp"));
    if (viaLink) {
        // Creating a link fails if the name is already taken, so one left there earlier is removed
        // first.
        QFile::remove(absolute);
        QVERIFY(QFile::link(outsideBitmap, absolute));
    }

    ImageProperties properties;
    properties.setProjectDirectory(project);
    properties.setRelativeImagePath(relativePath);
    properties.setAbsoluteImagePath(absolute);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lies outside the project directory; not opened$")));
    properties.createPixmap();
    QVERIFY(!properties.hasPixmap());
}

void tst_GUI::providerServesByRelativePath()
{
    ImageProvider provider;
    ImageProperties properties;
    properties.setRemoveColor(Qt::white);
    properties.setAbsoluteImagePath(writeBitmap(QStringLiteral("served.bmp"), Qt::white, Qt::black));
    // The id a picture is requested by need not match its place on disk: here the file is
    // served.bmp and the id img/Main/Served_3.bmp.
    properties.setRelativeImagePath(QStringLiteral("img/Main/Served_3.bmp"));
    properties.setHasTransparentBackground(true);
    properties.createPixmap();
    provider.addImageProperties(properties.getRelativeImagePath(), properties);
    // The provider refers to the caller's object and not to a copy, so the object has to outlive
    // its use there, or leave the provider when it is deleted.
    QCOMPARE(provider.getImageProperties(QStringLiteral("img/Main/Served_3.bmp")), &properties);

    QSize size;
    // With no size requested the picture comes as it is, and size receives its 20 by 10. The
    // request further down for 40 by 20 gets it scaled.
    const QPixmap pixmap = provider.requestPixmap(QStringLiteral("img/Main/Served_3.bmp"), &size, QSize());
    QCOMPARE(size, QSize(20, 10));
    QCOMPARE(qAlpha(pixmap.toImage().pixel(0, 0)), 0);
    const QPixmap scaled = provider.requestPixmap(QStringLiteral("img/Main/Served_3.bmp"), &size, QSize(40, 20));
    QCOMPARE(scaled.size(), QSize(40, 20));

    QTest::ignoreMessage(QtWarningMsg, "No bitmap img/none.bmp");
    QVERIFY(provider.requestPixmap(QStringLiteral("img/none.bmp"), &size, QSize()).isNull());
}

void tst_GUI::providerServesWhileItsPageIsDeleted()
{
    // The image loading thread asks while the GUI thread deletes and rebuilds the page
    // owning the bitmap: each request gets the picture or nothing, never freed memory.
    ImageProvider provider;
    const QString bitmapPath = writeBitmap(QStringLiteral("rebuilt.bmp"), Qt::white, Qt::black);
    const QString id = QStringLiteral("img/Main/Rebuilt_1.bmp");
    // Both are shared between the threads: one tells the reader to stop, the other counts the
    // pictures it received.
    std::atomic<bool> done { false };
    std::atomic<int> served { 0 };
    // The reader asks in a tight loop and often finds nothing, and each miss would print a
    // warning. The handler applies to the whole process, so the earlier one is put back once the
    // thread has ended.
    QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::thread reader([&] {
        while (!done) {
            QSize size;
            if (!provider.requestPixmap(id, &size, QSize()).isNull() && size == QSize(20, 10))
                ++served;
        }
    });
    for (int round = 0; round < 300; ++round) {
        auto* page = new QObject;
        // A child of the page, so deleting the page deletes the bitmap's properties with it, as
        // happens when a page is rebuilt.
        auto* properties = new ImageProperties(page);
        properties->setAbsoluteImagePath(bitmapPath);
        properties->setRelativeImagePath(id);
        properties->createPixmapWhenDrawn();
        provider.addImageProperties(id, *properties);
        // Leaves the reader a moment in which the bitmap exists; with no pause it might never get
        // one.
        QThread::usleep(200);
        delete page;
    }
    done = true;
    reader.join();
    qInstallMessageHandler(previous);
    // Shows that requests really met a living bitmap, as otherwise the 300 rounds would have
    // tested nothing.
    QVERIFY(served > 0);
    // Deleting the properties also took their entry out of the provider, so no pointer to them is
    // left behind.
    QCOMPARE(provider.getImageProperties(id), nullptr);
    QTest::ignoreMessage(QtWarningMsg, "No bitmap img/Main/Rebuilt_1.bmp");
    QVERIFY(provider.requestPixmap(id, nullptr, QSize()).isNull());
}

namespace {

// A tag value display of one decimal, with its subscription to the analog tag "tank.level",
// not yet attached to the tag.
struct LevelDisplay
{
    // The manager's factory creates the subscription from the object type and the tag name. The
    // cast gives null if that is another class or nothing, so tests check the pointer before using
    // the fixture.
    LevelDisplay()
        : subscription(qobject_cast<GUISubscription*>(
            manager.getFactory().create(QStringLiteral("dynamictag"), QStringLiteral("tank.level"))))
    {
        formatter.setDecimalDigitNum(1);
        display.setTextFormatter(formatter);
        if (subscription)
            subscription->setGUIObject(display);
    }
    // The tag must forget the subscription before it is deleted, but only if attach() was called;
    // the flag keeps track of that.
    ~LevelDisplay()
    {
        if (subscription && attached)
            tag.removeSubscription(*subscription);
        delete subscription;
    }
    // Separate from the constructor, so that a test can choose what value the tag has at the
    // moment the display starts to follow it.
    void attach()
    {
        tag.addSubscription(*subscription);
        attached = true;
    }

    GUISubscriptionManager manager;
    GUISubscription* subscription;
    DynamicTag display;
    TextFormatter formatter;
    QVariant initial { 0.0 };
    AnalogTag tag { QStringLiteral("tank.level"), 15, initial, false, QString(), 0, 0, false, false, 1, 0 };
    bool attached = false;
};

} // namespace

void tst_GUI::subscriptionValueAppliedOnUpdate()
{
    LevelDisplay level;
    QVERIFY(level.subscription);
    DynamicTag& display = level.display;
    display.setTextContent(QStringLiteral("####"));
    // Set before attaching: the subscription is handed the value the tag already has and does not
    // wait for the next change.
    level.tag.setValue(12.34);
    level.attach();
    // Nothing reaches the object before the frame.
    QCOMPARE(display.getTextContent(), QStringLiteral("####"));
    QVERIFY(level.subscription->hasPendingValue());
    // Stands for a frame. Up to here the value was pending; now it is formatted with one decimal,
    // and 12.34 becomes 12.3.
    level.manager.updateSubscriptions();
    QCOMPARE(display.getTextContent(), QStringLiteral("12.3"));

    level.tag.setValue(7.0);
    level.manager.updateSubscriptions();
    QCOMPARE(display.getTextContent(), QStringLiteral("7.0"));
}

// A display whose device goes offline keeps its last value, with how long it has not been
// current, and shows the fresh value again once the device is back.
void tst_GUI::valueNotCurrentShowsItsAge()
{
    LevelDisplay level;
    QVERIFY(level.subscription);
    DynamicTag& display = level.display;
    level.tag.setValue(12.34);
    level.attach();
    level.manager.updateSubscriptions();
    QCOMPARE(display.getTextContent(), QStringLiteral("12.3"));

    // The tag is declared not valid but keeps its value. The display goes on showing 12.3 and adds
    // its age, starting at 0 s.
    level.tag.setValid(false);
    level.manager.updateSubscriptions();
    QCOMPARE(display.getTextContent(), QStringLiteral("12.3 (0 s)"));
    QVERIFY(!display.isTagCurrent());
    // No update is made here, so the age has to advance by itself while the event loop runs.
    QTRY_COMPARE_WITH_TIMEOUT(display.getTextContent(), QStringLiteral("12.3 (1 s)"), 2500);
    // A value that comes while not current is not shown as if it were.
    level.tag.setValue(50.0);
    level.manager.updateSubscriptions();
    // Compares the beginning only, because the age may have moved on to another second by now.
    QVERIFY(display.getTextContent().startsWith(QLatin1String("12.3 (")));

    // Becoming valid again brings up the latest value, 50.0, including one that arrived while the
    // tag was not current.
    level.tag.setValid(true);
    level.manager.updateSubscriptions();
    QCOMPARE(display.getTextContent(), QStringLiteral("50.0"));
    QVERIFY(display.isTagCurrent());
    // Longer than the one-second step of the age, so a timer still running would have put an age
    // behind the value again.
    QTest::qWait(1200);
    QCOMPARE(display.getTextContent(), QStringLiteral("50.0"));

    // Never had a value: dashes.
    DynamicTag fresh;
    fresh.setTextFormatter(level.formatter);
    fresh.setTagValid(false);
    QCOMPARE(fresh.getTextContent(), level.formatter.format(QVariant()));
}

void tst_GUI::ageText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("seconds") << qint64(59) << QStringLiteral("59 s");
    QTest::newRow("a minute") << qint64(60) << QStringLiteral("1 min");
    QTest::newRow("minutes, rounded down") << qint64(3599) << QStringLiteral("59 min");
    // 47 hours and 3599 seconds is one second short of 48 hours and still reads 47 h. One second
    // more is two days, the row below, so hours are used up to 47 and days from 48 on.
    QTest::newRow("hours") << qint64(3600 * 47 + 3599) << QStringLiteral("47 h");
    QTest::newRow("days") << qint64(86400 * 2) << QStringLiteral("2 d");
}

void tst_GUI::ageText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(DynamicTag::ageText(seconds), text);
}

namespace {

// Counts how often values are applied, and keeps the last one.
class CountingObject : public GUIObject
{
public:
    // Runs in the thread that calls updateSubscriptions(), which is the GUI thread in these tests,
    // so plain members are enough for the counters.
    void setTagValue(const QVariant& value) override
    {
        ++applied;
        last = value;
    }
    int applied = 0;
    QVariant last;
};

} // namespace

void tst_GUI::subscriptionValuesCoalescedAcrossThreads()
{
    GUISubscriptionManager manager;
    QVariant initial(0);
    AnalogTag tag(QStringLiteral("pump.speed"), 7, initial, false, QString(), 0, 0, false, false, 1, 0);
    GUISubscription subscription(QStringLiteral("pump.speed"), &manager);
    CountingObject object;
    subscription.setGUIObject(object);
    // Subscribing makes the current value pending, so the first update already applies one value.
    tag.addSubscription(subscription);
    manager.updateSubscriptions();
    QCOMPARE(object.applied, 1);

    // A worker writes while the GUI thread renders frames.
    QFuture<void> writer = QtConcurrent::run([&tag] {
        for (int i = 1; i <= 1000; ++i)
            tag.setValue(i);
    });
    while (!writer.isFinished())
        manager.updateSubscriptions();
    // The last value may have been written after the last pass of the loop, so one more update is
    // needed before 1000 can be expected.
    manager.updateSubscriptions();
    QCOMPARE(object.last.toInt(), 1000);
    // At most the first value and a thousand more; how many were merged depends on how the threads
    // ran.
    QVERIFY(object.applied <= 1001);

    // Values that arrive between two frames are applied once, the latest.
    const int before = object.applied;
    QFuture<void> burst = QtConcurrent::run([&tag] {
        for (int i = 1; i <= 100; ++i)
            tag.setValue(2000 + i);
    });
    // Waits without updating, so the hundred values meet no frame in between and leave one pending
    // subscription with the last of them, 2000 + 100.
    burst.waitForFinished();
    QCOMPARE(manager.pendingCount(), 1);
    manager.updateSubscriptions();
    QCOMPARE(object.applied, before + 1);
    QCOMPARE(object.last.toInt(), 2100);
    manager.updateSubscriptions();
    // A second update with nothing new must not apply the old value again.
    QCOMPARE(object.applied, before + 1);
    // Taken out here because the subscription is destroyed before the tag, which would otherwise
    // still refer to it.
    tag.removeSubscription(subscription);
}

void tst_GUI::destroyedSubscriptionIsNotApplied()
{
    GUISubscriptionManager manager;
    CountingObject object;
    auto* first = new GUISubscription(QStringLiteral("a"), &manager);
    GUISubscription second(QStringLiteral("b"), &manager);
    first->setGUIObject(object);
    second.setGUIObject(object);
    first->update(1);
    second.update(2);
    // Deleted while its value is pending. It has to leave the manager's list by itself, and the
    // next update then applies just the 2 of the other one.
    delete first;
    QCOMPARE(manager.pendingCount(), 1);
    manager.updateSubscriptions();
    QCOMPARE(object.applied, 1);
    QCOMPARE(object.last.toInt(), 2);
}

void tst_GUI::scriptLiterals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("plain") << "tank.level";
    QTest::addRow("quote that would end the literal") << "x'); system.runScript('evil";
    // Escaping the quote alone is not enough: the text a\'b would become a\\'b, where the
    // backslashes cancel out and the quote ends the literal.
    QTest::addRow("backslash before the quote") << "a\\'b";
    // U+2028 and U+2029 count as line ends in JavaScript and broke string literals before ES2019,
    // so they need escaping like \n and \r.
    QTest::addRow("line breaks and separators") << QStringLiteral("a\nb\r\u2028c\u2029");
    QTest::addRow("double quotes and control characters") << QStringLiteral("\"\x01\t");
}

void tst_GUI::scriptLiterals()
{
    QFETCH(QString, text);
    // Whatever the text, the literal evaluates back to exactly it.
    QJSEngine js;
    const QJSValue value = js.evaluate(scriptStringLiteral(text));
    QVERIFY2(!value.isError(), qPrintable(value.toString()));
    QCOMPARE(value.toString(), text);
}

void tst_GUI::tagWritesTakeTheValueAsTyped_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("written");
    // The value the tag starts with. A numeric row that expects it says that the write is refused.
    const QVariant untouched(-1.0);
    // Ten and not eight: digits with a leading zero would be octal if they were read as script
    // source.
    QTest::addRow("leading zeros to a number") << "C" << int(TagDataType::Int16) << "010" << QVariant(qint16(10));
    QTest::addRow("leading zeros, another") << "C" << int(TagDataType::Int16) << "007" << QVariant(qint16(7));
    QTest::addRow("leading zeros before a point") << "C" << int(TagDataType::Float) << "0012.5" << QVariant(12.5f);
    QTest::addRow("exponent") << "C" << int(TagDataType::Float) << "1e3" << QVariant(1000.0f);
    QTest::addRow("decimal comma where the locale has one") << "de_DE" << int(TagDataType::Double) << "12,5"
                                                            << QVariant(12.5);
    QTest::addRow("decimal point there too") << "de_DE" << int(TagDataType::Double) << "12.5" << QVariant(12.5);
    // Refused rather than guessed at, since 1.234 is one and a bit in one locale and more than a
    // thousand in another.
    QTest::addRow("a group separator is no number") << "de_DE" << int(TagDataType::Double) << "1.234,5"
                                                    << untouched;
    QTest::addRow("not a number") << "C" << int(TagDataType::Double) << "nan" << untouched;
    QTest::addRow("infinity") << "C" << int(TagDataType::Double) << "-inf" << untouched;
    QTest::addRow("script text is no number") << "C" << int(TagDataType::Double) << "1);tag.setTag('x',2" << untouched;
    QTest::addRow("a text tag keeps zeros") << "C" << int(TagDataType::String) << "010" << QVariant(QStringLiteral("010"));
    QTest::addRow("a text tag keeps the trailing zero") << "C" << int(TagDataType::String) << "1.50"
                                                        << QVariant(QStringLiteral("1.50"));
    QTest::addRow("a text tag keeps the exponent") << "C" << int(TagDataType::String) << "1e3"
                                                   << QVariant(QStringLiteral("1e3"));
    QTest::addRow("a text tag keeps quotes") << "C" << int(TagDataType::String) << "on');x('"
                                             << QVariant(QStringLiteral("on');x('"));
}

void tst_GUI::tagWritesTakeTheValueAsTyped()
{
    QFETCH(QString, locale);
    QFETCH(int, type);
    QFETCH(QString, typed);
    QFETCH(QVariant, written);
    const QLocale before;
    QLocale::setDefault(QLocale(locale));
    // Puts the default locale back however the test ends. A failed check returns at once and would
    // otherwise leave German number rules to the tests that follow.
    const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });

    const bool text = type == TagDataType::String;
    QVariant initial = text ? QVariant(QString()) : QVariant(-1.0);
    Tag* tag = text ? static_cast<Tag*>(new StringTag(QStringLiteral("t"), TagDataType::String, initial, false,
                                                      QString(), 0))
                    : new AnalogTag(QStringLiteral("t"), TagDataType::Code(type), initial, false, QString(), 0, 0,
                                    false, false, 1, 0);
    TagManager tags;
    tags.init({ tag });
    ScriptManager scripts;
    scripts.setTagManager(&tags);

    // A constant write (a file's value) and an entry (the operator's) both hand the text over
    // as it is; the tag reads it by its type.
    GUIConstantValueAction constant(QStringLiteral("t"), MomentaryWrite, QVariant(typed), QString());
    GUIVariableValueAction entry(QStringLiteral("t"), MomentaryWrite, QVariant(), QString());
    // The script must not contain what was typed. The text travels beside it as a value, so an
    // entry like 1);tag.setTag('x',2 is taken as a value and not run as code.
    QVERIFY(!constant.getScript().contains(typed));
    for (GUIScriptAction* action : { static_cast<GUIScriptAction*>(&constant), static_cast<GUIScriptAction*>(&entry) }) {
        // Connects both actions to the script manager the way a running panel would, handing on
        // script, condition and value. The script then runs in the pool lane, which is why the
        // test waits for idle before it looks at the tag.
        connect(action, &GUIScriptAction::runCmdWithValue, &scripts,
                [&scripts](const QString& script, const QString& condition, const QVariant& value) {
                    scripts.runInLane(ScriptManager::ThreadPool, script, condition, value);
                });
    }
    const bool refused = !text && written == QVariant(-1.0);
    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Tag t cannot take the value")));
    constant.trigger();
    QVERIFY(scripts.waitForIdle());
    // Comparing the variants covers the type as well where it matters, so the string 010 in a text
    // tag is not mistaken for the number.
    QCOMPARE(tag->getValue(), refused ? initial : written);
    // Back to the start, so the entry below has to do the write itself and cannot profit from the
    // constant one.
    QVERIFY(tag->setValue(initial));

    if (refused)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Tag t cannot take the value")));
    // For an entry, setting the value is already what triggers the write; there is no separate
    // trigger() as for the constant.
    entry.setTagValue(typed);
    QVERIFY(scripts.waitForIdle());
    QCOMPARE(tag->getValue(), refused ? initial : written);
}

void tst_GUI::textFormatter_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("hex");
    QTest::addColumn<bool>("zeroes");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addRow("decimals rounded") << 5 << 2 << false << false << false << QVariant(3.14159) << "3.14";
    QTest::addRow("no decimals") << 5 << 0 << false << false << false << QVariant(41.6) << "42";
    // Five digits in all, one of them a decimal, leave four for the integer part: 7.25 is rounded
    // to 7.3 and filled up to 0007.3.
    QTest::addRow("leading zeroes fill the integer digits") << 5 << 1 << false << true << false << QVariant(7.25) << "0007.3";
    QTest::addRow("thousands separator") << 9 << 0 << false << false << true << QVariant(1234567) << "1,234,567";
    // The sign is not counted among the digits, so four digits and a minus make five characters.
    QTest::addRow("negative with zeroes") << 4 << 0 << false << true << false << QVariant(-5) << "-0005";
    // -0.01 rounds to zero, and the minus sign must go with it, so no "-0.0" is shown.
    QTest::addRow("negative zero after rounding") << 3 << 1 << false << false << false << QVariant(-0.01) << "0.0";
    QTest::addRow("hexadecimal") << 4 << 0 << true << true << false << QVariant(255) << "00FF";
    QTest::addRow("text stays text") << 4 << 1 << false << false << false << QVariant(QStringLiteral("OFF")) << "OFF";
}

void tst_GUI::textFormatter()
{
    QFETCH(int, total);
    QFETCH(int, decimals);
    QFETCH(bool, hex);
    QFETCH(bool, zeroes);
    QFETCH(bool, thousands);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    TextFormatter formatter;
    formatter.setTotalDigitNum(total);
    formatter.setDecimalDigitNum(decimals);
    formatter.setShowHexadecimal(hex);
    formatter.setShowLeadingZeroes(zeroes);
    formatter.setShowThousandsSeparator(thousands);
    QCOMPARE(formatter.format(value), text);
}

void tst_GUI::keypadRefusesEntriesOutsideItsLimits()
{
    auto* keypad = qobject_cast<Keypad*>(factory.create(QStringLiteral("keypad"), window.contentItem(), true));
    QVERIFY(keypad);
    // The dialog exists only while shown.
    QVERIFY(!keypad->getItem());
    // The limits come as text but must be compared as numbers: as text, 99.5 would sort after 100
    // and be refused further down.
    keypad->setMin(QVariant(QStringLiteral("0")));
    keypad->setMax(QVariant(QStringLiteral("100")));
    keypad->setTagValue(50);
    QSignalSpy submitted(keypad, &AbstractKeyboard::submitted);
    QSignalSpy opened(keypad, &AbstractKeyboard::opened);
    keypad->open();
    QCOMPARE(opened.count(), 1);
    // Looked up only after open(), since there is no item to search before.
    QObject* dialog = keypad->getItem()->findChild<QObject*>(QStringLiteral("dialog"));
    QVERIFY(dialog);
    QCOMPARE(dialog->property("value").toString(), QStringLiteral("50"));

    QCOMPARE(keypad->getLimits(), QStringLiteral("0 to 100"));
    // Covers a number above the range, words that convert to NaN or infinity, and entries that are
    // no number at all. A comparison with NaN is false both ways, so it takes a check of its own
    // to refuse it.
    for (const QString& refused : { QStringLiteral("120"), QStringLiteral("nan"), QStringLiteral("inf"),
                                    QStringLiteral(""), QStringLiteral(".") }) {
        dialog->setProperty("value", refused);
        // A refused entry leaves the keypad open with a message, which is why the loop can go on
        // with the same dialog.
        QVERIFY(!keypad->submit());
        QCOMPARE(keypad->getRefusal(), QStringLiteral("Enter a value from 0 to 100"));
    }
    QCOMPARE(submitted.count(), 0);

    dialog->setProperty("value", QStringLiteral("99.5"));
    QVERIFY(keypad->submit());
    // The message of the last refusal is cleared once an entry is accepted.
    QCOMPARE(keypad->getRefusal(), QString());
    QCOMPARE(submitted.count(), 1);
    QCOMPARE(keypad->getEnteredText(), QStringLiteral("99.5"));
    keypad->close();
    // The dialog is removed later through the event loop and not within close().
    QTRY_VERIFY(!keypad->getItem());
    // Each opening makes its dialog anew; nothing of the last one stays behind.
    QTRY_COMPARE(keypad->findChildren<QQmlContext*>().size(), 0);
    keypad->open();
    QVERIFY(keypad->getItem());
    QCOMPARE(keypad->findChildren<QQmlContext*>().size(), 1);
    keypad->close();
    QTRY_VERIFY(!keypad->getItem());
    delete keypad;
}

void tst_GUI::entryDialogsOpenWithTheTagValue()
{
    Keypad keypad;
    TextFormatter formatter;
    formatter.setDecimalDigitNum(2);
    keypad.setTextFormatter(formatter);
    keypad.setTagValue(3.14159);
    // Opens with the value as the display shows it, two decimals, and not with all the digits the
    // tag holds.
    QCOMPARE(keypad.getCurrentValue(), QStringLiteral("3.14"));

    // A text tag's value is shown as it is, even when it looks like a number.
    Keyboard keyboard;
    keyboard.setTagValue(QStringLiteral("007"));
    QCOMPARE(keyboard.getCurrentValue(), QStringLiteral("007"));
}

void tst_GUI::keyboardTakesTheLengthOfItsTextTag()
{
    QVariant empty { QString() };
    QVariant zero(0);
    // The 8 is the length of the text tag. The keyboard has to learn it from the subscription, as
    // nothing else passes it on here.
    StringTag name(QStringLiteral("recipe.name"), TagDataType::String, empty, false, QString(), 8);
    AnalogTag level(QStringLiteral("tank.level"), TagDataType::Int16, zero, false, QString(), 0, 0, false, false, 1, 0);
    Keyboard forName;
    Keyboard forLevel;
    EntrySubscription nameEntry(QStringLiteral("recipe.name"), nullptr);
    EntrySubscription levelEntry(QStringLiteral("tank.level"), nullptr);
    nameEntry.setGUIObject(forName);
    levelEntry.setGUIObject(forLevel);
    name.addSubscription(nameEntry);
    level.addSubscription(levelEntry);
    // Waits because the length does not have to be there when addSubscription() returns. The
    // numeric tag has no text length, so its keyboard stays at 0.
    QTRY_COMPARE(forName.getMaxLength(), 8);
    QCOMPARE(forLevel.getMaxLength(), 0);
}

void tst_GUI::panelLanguageFollowsTheSelector()
{
    PanelLanguage language(&engine);
    QVERIFY(language.setLocale(QLocale(QLocale::English)));
    // An untranslated language is refused and the one before it stays in use.
    QVERIFY(!language.setLocale(QLocale(QLocale::Japanese)));
    QCOMPARE(language.language(), QLocale::English);
    // A string table column may be named in English, in its own language or by its code, so the
    // three have to lead to the same locale.
    for (const QString& name : { QStringLiteral("German"), QStringLiteral("deutsch"), QStringLiteral("de") }) {
        QLocale locale;
        QVERIFY2(PanelLanguage::languageForName(name, &locale), qPrintable(name));
        QCOMPARE(locale.language(), QLocale::German);
    }
    QLocale unknown;
    QVERIFY(!PanelLanguage::languageForName(QStringLiteral("Klingon"), &unknown));

    StringTable strings;
    // The number of a column is the value the selector tag takes for it: 0 English, 1 German, and
    // 2 a name that belongs to no known language.
    strings.insertColumnName(QStringLiteral("English"), 0);
    strings.insertColumnName(QStringLiteral("Deutsch"), 1);
    strings.insertColumnName(QStringLiteral("Klingon"), 2);
    QVariant english(0);
    AnalogTag selector(QStringLiteral("lang"), TagDataType::Int16, english, false, QString(), 0, 0, false, false, 1, 0);
    // Takes over the selector's current value as well, here 0, so the language is right before the
    // first change.
    language.followSelector(selector, strings);
    QCOMPARE(language.language(), QLocale::English);

    auto* keypad = qobject_cast<Keypad*>(factory.create(QStringLiteral("keypad"), window.contentItem(), false));
    keypad->setObjectParentItem(window.contentItem());
    keypad->setMin(QStringLiteral("0"));
    keypad->setMax(QStringLiteral("100"));
    keypad->open();
    // The object name stays the same in every language, so the key can be found by it while its
    // text changes.
    QObject* enter = keypad->getItem()->findChild<QObject*>(QStringLiteral("key Enter"));
    QVERIFY(enter);
    QCOMPARE(enter->property("text").toString(), QStringLiteral("Enter"));

    // The selector picks the column named Deutsch: the open keypad speaks German at once.
    QVERIFY(selector.setValue(1));
    QTRY_COMPARE(language.language(), QLocale::German);
    QTRY_COMPARE(enter->property("text").toString(), QStringLiteral("Eingabe"));
    // The submit is refused, and that produces a message whose wording can be checked in German,
    // with both limits filled in.
    QVERIFY(!keypad->submit());
    QCOMPARE(keypad->getRefusal(), QStringLiteral("Geben Sie einen Wert von 0 bis 100 ein"));
    // A column in a language without a translation keeps the last one.
    QVERIFY(selector.setValue(2));
    // Gives the change time to be delivered; without it, the unchanged language would prove
    // nothing.
    QTest::qWait(10);
    QCOMPARE(language.language(), QLocale::German);
    QVERIFY(selector.setValue(0));
    QTRY_COMPARE(enter->property("text").toString(), QStringLiteral("Enter"));
    keypad->close();
    QTRY_VERIFY(!keypad->getItem());
    delete keypad;
}

void tst_GUI::multiPageShowsOnePage()
{
    MultiPage multi;
    Page first;
    Page second;
    // The numbers are the tag values that select the pages and not positions counted from 0. The
    // first page shows before any value has arrived.
    multi.insertPage(1, first);
    multi.insertPage(2, second);
    QVERIFY(first.isVisible());
    QVERIFY(!second.isVisible());
    multi.setTagValue(2);
    QVERIFY(!first.isVisible());
    QVERIFY(second.isVisible());
    // A value without a page hides them all instead of keeping the last one on screen.
    multi.setTagValue(9);
    QVERIFY(!first.isVisible());
    QVERIFY(!second.isVisible());
}

void tst_GUI::lampShowsItsStateImageAndText()
{
    auto* lamp = qobject_cast<Lamp*>(factory.create(QStringLiteral("lamp"), window.contentItem(), false));
    QVERIFY(lamp);
    ImageProperties on;
    on.setRelativeImagePath(QStringLiteral("lamps/on.bmp"));
    on.setAbsoluteImagePath(writeBitmap(QStringLiteral("lamps/on.bmp"), Qt::white, Qt::green));
    on.setHasTransparentBackground(true);
    on.createPixmap();
    // The shared provider is used, because the item loads its picture from the engine by an
    // address made of the provider's id and this relative path.
    provider->addImageProperties(on.getRelativeImagePath(), on);
    int onState = 1;
    // State 1 alone has a picture, while both states have a text. The lamp starts in state 0 and
    // must therefore show OFF and hide the image.
    lamp->addImageProperties(onState, on);
    lamp->addText(0, QStringLiteral("OFF"));
    lamp->addText(1, QStringLiteral("ON"));
    lamp->addTextColor(1, Qt::green);
    lamp->addBold(1, true);

    QQuickItem* item = lamp->getContentItem();
    auto* text = item->findChild<QQuickItem*>(QStringLiteral("stateText"));
    auto* image = item->findChild<QQuickItem*>(QStringLiteral("stateImage"));
    QCOMPARE(text->property("text").toString(), QStringLiteral("OFF"));
    QVERIFY(!image->isVisible());

    lamp->setState(1);
    QCOMPARE(text->property("text").toString(), QStringLiteral("ON"));
    QCOMPARE(text->property("color").value<QColor>(), QColor(Qt::green));
    QCOMPARE(image->property("source").toUrl(), QUrl(QStringLiteral("image://bitmaps/lamps/on.bmp")));

    // Takes the picture away although state 1 still has one registered.
    lamp->setEmptyImage(true);
    QCOMPARE(lamp->getStateImageSource(), QString());
    // Deleted while the bitmap properties it was given still exist; those end with this function.
    delete lamp;
}

// Windows and Qt Quick items need a GUI application, unlike the tag server's test, which runs
// without one.
QTEST_MAIN(tst_GUI)

#include "tst_gui.moc"
