// Shapes painted by shape layers against the same shapes drawn each by its own template: the
// same pixels for every kind and state, the order with other objects, touch and blinking.
#include "gui/GUIFactory.h"
#include "gui/Line.h"
#include "gui/PaintedShape.h"
#include "gui/PolyLine.h"
#include "gui/ShapeLayer.h"
#include "gui/ShapeLayerSet.h"
#include "gui/Text.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickRenderControl>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace orvan;

namespace {

using Setup = std::function<void(GUIObject&)>;

// One scene of objects made by one factory, rendered offscreen.
class Scene
{
public:
    // The control is passed to the window in the initializer list, which is sound only because
    // control is declared before window: members are built in declaration order, whatever the list
    // says. A window driven by a render control is never shown; it paints when render() asks for
    // it.
    explicit Scene(bool shapeLayers)
        : window(&control)
    {
        factory.setEngine(&engine);
        factory.setShapeLayers(shapeLayers);
        window.resize(160, 120);
        // A grey ground shows through transparent and translucent shapes, so a shape painted twice
        // or left out changes pixels.
        window.setColor(QColor("#808080"));
        container.setParentItem(window.contentItem());
        // No OpenGL context is passed, which suits a scene graph backend that paints without one,
        // such as the software renderer.
        control.initialize(nullptr);
    }

    ~Scene()
    {
        // The objects are deleted here, while the container, factory, engine and window all still
        // exist; the members go only after this body, the window first and the container last.
        qDeleteAll(objects);
        control.invalidate();
    }

    // Creates an object under the container and then applies setup to it, so the setters act on an
    // object that already has its parent. The type has to be one for which the factory makes a
    // GUIObject. Objects are kept in the order of the calls, so objects.at(i) is the one from call
    // i.
    GUIObject* add(const QString& type, const Setup& setup, bool delayLoading = false)
    {
        auto* object = qobject_cast<GUIObject*>(factory.create(type, &container, delayLoading));
        Q_ASSERT(object);
        setup(*object);
        objects.append(object);
        return object;
    }

    QImage render()
    {
        QImage image;
        // Enough turns for the layers to be grouped and the changed area painted again.
        for (int frame = 0; frame < 6; ++frame) {
            // Delivers queued events first, so that work posted by setters or by the previous
            // round is done before this round polishes and syncs.
            QCoreApplication::processEvents();
            control.polishItems();
            control.sync();
            image = control.grab();
        }
        // One fixed format for both scenes: QImage's comparison also looks at the format, and
        // difference() reads the pixels with their alpha.
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    QQuickItem container;
    // Owned by the scene and deleted in its destructor.
    QList<GUIObject*> objects;

private:
    // The order of these four matters: the factory uses the engine and the window uses the
    // control, and destruction runs the other way round.
    QQmlEngine engine;
    GUIFactory factory;
    QQuickRenderControl control;
    QQuickWindow window;
};

void place(GUIObject& object, const QRect& box)
{
    object.setWidth(box.width());
    object.setHeight(box.height());
    object.setX(box.x());
    object.setY(box.y());
}

// Gives a point in pixels of the box together with its share of the box's size. In a box of 60 by
// 40, point(30, 0) gets the ratios 0.5 and 0. Points outside the box are allowed and get ratios
// below 0 or above 1; the size must not be zero in either direction.
ShapePoint point(int x, int y, const QSize& size)
{
    ShapePoint made(x, y);
    made.setXRatio(double(x) / size.width());
    made.setYRatio(double(y) / size.height());
    return made;
}

// Where two images differ, for the failure message.
QString difference(const QImage& expected, const QImage& actual)
{
    if (expected.size() != actual.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QPoint first(-1, -1);
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                // The counter is raised for each differing pixel, but only the first one, in row
                // order, is remembered. The caller comes here only with unequal images, so for
                // equal sizes such a pixel exists.
                if (!count++)
                    first = QPoint(x, y);
            }
        }
    }
    return QStringLiteral("%1 pixels differ, the first at (%2, %3): %4 instead of %5")
        .arg(count)
        .arg(first.x())
        .arg(first.y())
        .arg(QColor::fromRgba(actual.pixel(first)).name(QColor::HexArgb))
        .arg(QColor::fromRgba(expected.pixel(first)).name(QColor::HexArgb));
}

// The shapes painted by layers, changed after a first frame, against the same shapes drawn
// by their templates in their final state.
void compareScenes(const std::function<void(Scene&)>& build, const std::function<void(Scene&)>& change = {})
{
    // Both scenes are filled by the same functions; only the factory's setting differs. So build
    // and change must find their objects through the scene they are given and not keep pointers
    // from an earlier call.
    Scene templates(false);
    Scene layers(true);
    build(templates);
    build(layers);
    if (change) {
        // This scene has not been rendered yet, so even its first frame shows the final state and
        // can hold nothing left over from the old one.
        change(templates);
        // What the shape covered before the change is painted again.
        layers.render();
        change(layers);
    }
    const QImage expected = templates.render();
    const QImage actual = layers.render();
    // QFAIL returns from this helper only: the test that called it is marked as failed but runs
    // on.
    if (expected != actual)
        QFAIL(qPrintable(difference(expected, actual)));
}

} // namespace

class tst_ShapeLayers : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsTemplates_data();
    void samePixelsAsTemplates();
    void keepsOrderWithOtherObjects();
    void delayLoadedShapesJoinTheirLayer();
    void touchReachesTheShape();
};

// Lets QTest store a std::function in a data column and QFETCH read it back by type. It has to
// stand outside any namespace.
Q_DECLARE_METATYPE(Setup)

void tst_ShapeLayers::samePixelsAsTemplates_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<Setup>("setup");
    // May be an empty function; then the row compares the state set up at the start, with no frame
    // before it.
    QTest::addColumn<Setup>("change");

    const QRect box(20, 15, 60, 40);
    // Returns a setup that holds copies of the box and colours, because the rows run after this
    // function has returned and its locals are gone.
    const auto shape = [box](const QColor& fill, const QColor& pen) {
        return Setup([=](GUIObject& object) {
            place(object, box);
            object.setBackgroundColor(fill);
            object.setBorderColor(pen);
        });
    };
    const auto line = [box](int width, const QPoint& from, const QPoint& to) {
        return Setup([=](GUIObject& object) {
            place(object, box);
            object.setBorderColor(QColor("#123456"));
            // The cast is unchecked, so this setup belongs only in rows whose type makes a Line;
            // the same goes for PolyLine below.
            auto& made = static_cast<Line&>(object);
            made.setLineWidth(width);
            made.setStartPoint(point(from.x(), from.y(), box.size()));
            made.setEndPoint(point(to.x(), to.y(), box.size()));
        });
    };
    const auto polyline = [box](const QColor& fill, int width) {
        return Setup([=](GUIObject& object) {
            place(object, box);
            object.setBackgroundColor(fill);
            object.setBorderColor(QColor("#aa2200"));
            auto& made = static_cast<PolyLine&>(object);
            made.setLineWidth(width);
            made.setStartPoint(point(0, 40, box.size()));
            // The last point equals the start point, which closes the triangle with its tip at the
            // middle of the top edge.
            made.setPoints({point(30, 0, box.size()), point(60, 40, box.size()), point(0, 40, box.size())});
        });
    };
    const Setup none;
    // The box covers rows 15 to 54 and then 45 to 84, so rows 15 to 44 must show the ground again.
    const Setup moved = [](GUIObject& object) { object.setY(object.getY() + 30); };
    // From 60 by 40 to 35 by 50: one direction shrinks and the other grows, so a strip on the
    // right must be cleared while new rows are painted at the bottom.
    const Setup resized = [](GUIObject& object) {
        object.setWidth(object.getWidth() - 25);
        object.setHeight(object.getHeight() + 10);
    };
    const Setup recoloured = [](GUIObject& object) {
        object.setBackgroundColor(QColor("#00ff00"));
        object.setBorderColor(QColor("#ff00ff"));
    };
    const Setup stale = [](GUIObject& object) { object.setSourceCurrent(&object, false); };
    const Setup active = [](GUIObject& object) { object.setActive(true); };
    const Setup hidden = [](GUIObject& object) { object.setVisible(false); };
    // Sets the phase directly on the item, so the picture does not depend on when a blink timer
    // would fire.
    const Setup blinkHidden = [](GUIObject& object) { object.getItem()->setProperty("blinkPhase", true); };
    // 30 and 20 are half the box's width and height.
    const Setup rotated = [](GUIObject& object) {
        object.setRotateCenterX(30);
        object.setRotateCenterY(20);
        object.setRotateAngle(30);
    };

    const Setup filled = shape(QColor("#445566"), QColor("#000000"));
    QTest::newRow("rectangle") << "Rectangle" << filled << none;
    QTest::newRow("rectangle, transparent") << "Rectangle" << shape(Qt::transparent, QColor("#ff0000")) << none;
    // Shows a fill painted more than once: blue with alpha 100 over the grey gives about (78, 78,
    // 178), and a second coat would take red and green down to about 47.
    QTest::newRow("rectangle, translucent") << "Rectangle" << shape(QColor(0, 0, 255, 100), QColor(0, 0, 0, 128)) << none;
    QTest::newRow("rectangle, moved") << "Rectangle" << filled << moved;
    QTest::newRow("rectangle, resized") << "Rectangle" << filled << resized;
    QTest::newRow("rectangle, recoloured") << "Rectangle" << filled << recoloured;
    QTest::newRow("rectangle, stale") << "Rectangle" << filled << stale;
    QTest::newRow("rectangle, active") << "Rectangle" << filled << active;
    QTest::newRow("rectangle, hidden") << "Rectangle" << filled << hidden;
    QTest::newRow("rectangle, blink hidden half") << "Rectangle" << filled << blinkHidden;
    QTest::newRow("rectangle, rotated") << "Rectangle" << filled << rotated;
    QTest::newRow("rectangle, 1 pixel") << "Rectangle" << Setup([](GUIObject& object) {
        place(object, QRect(5, 5, 1, 1));
        object.setBackgroundColor(Qt::white);
    }) << none;

    const Setup ellipse = shape(QColor("#00ff00"), QColor("#000080"));
    QTest::newRow("ellipse") << "ellipse" << ellipse << none;
    QTest::newRow("ellipse, moved") << "ellipse" << ellipse << moved;
    QTest::newRow("ellipse, resized") << "ellipse" << ellipse << resized;
    QTest::newRow("ellipse, recoloured") << "ellipse" << ellipse << recoloured;
    QTest::newRow("ellipse, stale") << "ellipse" << ellipse << stale;
    QTest::newRow("ellipse, active") << "ellipse" << ellipse << active;
    QTest::newRow("ellipse, rotated") << "ellipse" << ellipse << rotated;

    QTest::newRow("line, diagonal") << "line" << line(1, QPoint(0, 40), QPoint(60, 0)) << none;
    QTest::newRow("line, wide, horizontal") << "line" << line(5, QPoint(0, 20), QPoint(60, 20)) << none;
    QTest::newRow("line, moved") << "line" << line(3, QPoint(0, 0), QPoint(60, 40)) << moved;
    QTest::newRow("line, resized") << "line" << line(3, QPoint(0, 0), QPoint(60, 40)) << resized;
    QTest::newRow("line, stale") << "line" << line(3, QPoint(0, 0), QPoint(60, 40)) << stale;
    QTest::newRow("line, rotated") << "line" << line(2, QPoint(0, 20), QPoint(60, 20)) << rotated;

    QTest::newRow("polygon") << "polygon" << polyline(QColor("#abcdef"), 1) << none;
    QTest::newRow("polyline") << "polyline" << polyline(Qt::transparent, 3) << none;
    QTest::newRow("polygon, moved") << "polygon" << polyline(QColor("#abcdef"), 2) << moved;
    QTest::newRow("polygon, resized") << "polygon" << polyline(QColor("#abcdef"), 2) << resized;
    QTest::newRow("polygon, recoloured") << "polygon" << polyline(QColor("#abcdef"), 2) << recoloured;
    QTest::newRow("polygon, stale") << "polygon" << polyline(QColor("#abcdef"), 2) << stale;
    QTest::newRow("polygon, rotated") << "polygon" << polyline(QColor("#abcdef"), 2) << rotated;
    // The box is 40 by 30 at (50, 40), but the corners lie at (30, 30), (120, 40) and (70, 100) in
    // the container. A layer that painted or repainted only the members' boxes would cut the
    // polygon off.
    QTest::newRow("polygon, points outside the box") << "polygon" << Setup([](GUIObject& object) {
        const QSize size(40, 30);
        place(object, QRect(QPoint(50, 40), size));
        object.setBackgroundColor(QColor("#abcdef"));
        auto& made = static_cast<PolyLine&>(object);
        made.setStartPoint(point(-20, -10, size));
        made.setPoints({point(70, 0, size), point(20, 60, size)});
    }) << none;
}

void tst_ShapeLayers::samePixelsAsTemplates()
{
    QFETCH(QString, type);
    QFETCH(Setup, setup);
    QFETCH(Setup, change);
    // An empty change must be passed on as an empty function. Wrapped in the lambda it would count
    // as set, and compareScenes() would call it and throw std::bad_function_call.
    compareScenes([&](Scene& scene) { scene.add(type, setup); },
                  change ? std::function<void(Scene&)>([&](Scene& scene) { change(*scene.objects.first()); })
                         : std::function<void(Scene&)>());
}

void tst_ShapeLayers::keepsOrderWithOtherObjects()
{
    // A rectangle under a text with a background, under an ellipse and a line: the text
    // splits the shapes into two layers.
    const auto build = [](Scene& scene) {
        scene.add(QStringLiteral("Rectangle"), [](GUIObject& object) {
            place(object, QRect(10, 10, 80, 60));
            object.setBackgroundColor(QColor("#ff0000"));
        });
        scene.add(QStringLiteral("Text"), [](GUIObject& object) {
            place(object, QRect(40, 30, 80, 40));
            object.setBackgroundColor(QColor("#ffff00"));
        });
        scene.add(QStringLiteral("ellipse"), [](GUIObject& object) {
            place(object, QRect(70, 50, 60, 50));
            object.setBackgroundColor(QColor("#0000ff"));
        });
        scene.add(QStringLiteral("line"), [](GUIObject& object) {
            // The line crosses the whole window and runs through the centre of the ellipse at
            // (100, 75), so its place in the order shows in the pixels.
            place(object, QRect(0, 0, 160, 120));
            auto& line = static_cast<Line&>(object);
            line.setLineWidth(4);
            line.setEndPoint(ShapePoint(160, 120));
        });
    };
    compareScenes(build);

    // Equal pixels do not tell how the shapes were grouped, so a further scene is built to look at
    // the layers themselves.
    Scene scene(true);
    build(scene);
    // The layers are grouped during these frames, so they can be counted only afterwards.
    scene.render();
    const QVector<ShapeLayer*> layers = ShapeLayerSet::of(&scene.container)->getLayers();
    QCOMPARE(layers.size(), 2);
    QCOMPARE(layers.at(0)->getMembers().size(), 1);
    QCOMPARE(layers.at(1)->getMembers().size(), 2);
    // Among siblings of equal z, a later child is painted above an earlier one. The order expected
    // is the first layer, the rectangle, the text, the second layer, the ellipse: each layer comes
    // before its first member, and the second one above the text.
    const QList<QQuickItem*> order = scene.container.childItems();
    QVERIFY(order.indexOf(layers.at(0)) < order.indexOf(scene.objects.at(0)->getItem()));
    QVERIFY(order.indexOf(layers.at(1)) > order.indexOf(scene.objects.at(1)->getItem()));
    QVERIFY(order.indexOf(layers.at(1)) < order.indexOf(scene.objects.at(2)->getItem()));
}

void tst_ShapeLayers::delayLoadedShapesJoinTheirLayer()
{
    // Stand-ins of a delay-loaded page get their shapes when the page is first shown; one
    // hidden then gets it later and is painted in its place.
    const auto build = [](Scene& scene) {
        // Hidden before anything is added, so that the objects are created on a page not yet
        // shown.
        scene.container.setVisible(false);
        for (int i = 0; i < 4; ++i) {
            scene.add(i % 2 ? QStringLiteral("ellipse") : QStringLiteral("Rectangle"), [i](GUIObject& object) {
                // Each box is 40 wide and starts 30 further right, so neighbours overlap by 10
                // pixels and a wrong order is visible.
                place(object, QRect(10 + 30 * i, 20 + 10 * i, 40, 30));
                object.setBackgroundColor(QColor::fromHsv(80 * i, 200, 200));
                object.setVisible(i != 2);
            }, true);
        }
        scene.container.setVisible(true);
    };
    // Object 2 lies between objects 1 and 3 and overlaps both, so it must appear above the one and
    // below the other.
    const auto show = [](Scene& scene) { scene.objects.at(2)->setVisible(true); };
    compareScenes(build, show);

    Scene scene(true);
    build(scene);
    scene.render();
    show(scene);
    scene.render();
    const QVector<ShapeLayer*> layers = ShapeLayerSet::of(&scene.container)->getLayers();
    // The late shape has joined the layer of the other three; a layer of its own would make two.
    QCOMPARE(layers.size(), 1);
    QCOMPARE(layers.first()->getMembers().size(), 4);
}

void tst_ShapeLayers::touchReachesTheShape()
{
    // Scene is not used here because its window is never shown, while this test sends mouse events
    // to a window on the screen.
    QQmlEngine engine;
    GUIFactory factory;
    factory.setEngine(&engine);
    factory.setShapeLayers(true);
    QQuickWindow window;
    window.resize(200, 150);
    // Declared after the window, so it is destroyed before the content item that is its parent.
    QQuickItem container(window.contentItem());
    container.setSize(QSizeF(200, 150));
    // The lower rectangle listens; the ellipse over its right half does not, so a touch
    // there goes through it to the rectangle, and one on a blinking-hidden shape too.
    auto* below = qobject_cast<GUIObject*>(factory.create(QStringLiteral("Rectangle"), &container, false));
    place(*below, QRect(10, 10, 100, 50));
    auto* above = qobject_cast<GUIObject*>(factory.create(QStringLiteral("ellipse"), &container, false));
    place(*above, QRect(60, 10, 100, 50));
    auto* other = qobject_cast<GUIObject*>(factory.create(QStringLiteral("Rectangle"), &container, false));
    place(*other, QRect(10, 80, 50, 50));
    // Spies are connected to the two rectangles only. The ellipse must stay without one, as
    // nothing else in this test tells a listening shape from one that does not listen.
    QSignalSpy belowClicks(below, &GUIObject::clicked);
    QSignalSpy otherClicks(other, &GUIObject::clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 30));
    // This point is inside the ellipse itself, not just its box, and also inside the rectangle
    // below, which spans x 10 to 109. The click at x 30 meets the rectangle alone.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(90, 30));
    QCOMPARE(belowClicks.count(), 2);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 100));
    QCOMPARE(otherClicks.count(), 1);
    // Hidden by its blinking, the shape takes no touch.
    other->getItem()->setProperty("blinkPhase", true);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(30, 100));
    // The same click as before, so a count still at 1 means that only the blink phase kept it out.
    QCOMPARE(otherClicks.count(), 1);
    // Deleted by hand while the container, factory and engine are still alive.
    delete other;
    delete above;
    delete below;
}

QTEST_MAIN(tst_ShapeLayers)
#include "tst_shapelayers.moc"
