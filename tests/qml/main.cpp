// Runs the template tests against real GUI objects: the QML side asks "GuiTest" to make
// objects through the GUI factory and reads the items made from the templates.
#include "ParserLogging.h"
#include "gui/input/AbstractKeyboard.h"
#include "gui/Animation.h"
#include "gui/GUIFactory.h"
#include "gui/GUIObject.h"
#include "gui/ImageProperties.h"
#include "gui/ImageProvider.h"
#include "gui/input/Keypad.h"
#include "gui/Line.h"
#include "gui/PolyLine.h"

#include <QImage>
#include <QQmlComponent>
#include <QTemporaryDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQuickTest>

namespace {

class GuiTest : public QObject
{
    Q_OBJECT

public:
    GuiTest(QQmlEngine* engine, orvan::ImageProvider* provider)
        : QObject(engine), engine(engine), provider(provider)
    {
        factory.setEngine(engine);
        // These tests read the items of each object's own template; shapes painted by
        // shape layers have theirs tested in tst_shapelayers.
        factory.setShapeLayers(false);
    }

    // A GUI object of the factory type, its item under parent.
    // Keypads and keyboards, made only when opened, are placed in parent as the page parser
    // places them in their page.
    Q_INVOKABLE QObject* create(const QString& type, QQuickItem* parent, bool delayLoading = false)
    {
        QObject* made = factory.create(type, parent, delayLoading);
        auto* gui = qobject_cast<orvan::GUIObject*>(made);
        if (gui && gui->hasItemWhileShownOnly())
            gui->setObjectParentItem(parent);
        return made;
    }

    // Deletes at once, unlike QML's own destroy(), which is deferred; a null object is harmless.
    Q_INVOKABLE void remove(QObject* object) { delete object; }

    Q_INVOKABLE void setTagValue(QObject* object, const QVariant& value)
    {
        if (auto* gui = qobject_cast<orvan::GUIObject*>(object))
            gui->setTagValue(value);
    }

    Q_INVOKABLE QString enteredText(QObject* keyboard) const
    {
        auto* entry = qobject_cast<orvan::AbstractKeyboard*>(keyboard);
        return entry ? entry->getEnteredText() : QString();
    }

    Q_INVOKABLE void setLimits(QObject* keypad, const QString& min, const QString& max)
    {
        if (auto* entry = qobject_cast<orvan::Keypad*>(keypad)) {
            entry->setMin(min);
            entry->setMax(max);
        }
    }

    Q_INVOKABLE void open(QObject* keyboard)
    {
        if (auto* entry = qobject_cast<orvan::AbstractKeyboard*>(keyboard))
            entry->open();
    }

    Q_INVOKABLE void close(QObject* keyboard)
    {
        if (auto* entry = qobject_cast<orvan::AbstractKeyboard*>(keyboard))
            entry->close();
    }

    Q_INVOKABLE QQuickItem* item(QObject* object) const
    {
        auto* gui = qobject_cast<orvan::GUIObject*>(object);
        return gui ? gui->getItem() : nullptr;
    }

    Q_INVOKABLE QQuickItem* content(QObject* object) const
    {
        auto* gui = qobject_cast<orvan::GUIObject*>(object);
        return gui ? gui->getContentItem() : nullptr;
    }

    // The template made with any object as obj (for templates without a GUI class).
    Q_INVOKABLE QQuickItem* instantiate(const QString& templateName, QObject* object, QQuickItem* parent)
    {
        QQmlComponent component(engine, orvan::GUIFactory::templateUrl(templateName));
        // Made before the item, because the template's bindings look up "obj" while it is being
        // created. As a child of parent, the context lives as long as the item that uses it.
        auto* context = new QQmlContext(engine->rootContext(), parent);
        context->setContextProperty(QStringLiteral("obj"), object);
        auto* item = qobject_cast<QQuickItem*>(component.create(context));
        if (!item) {
            qWarning() << component.errorString();
            return nullptr;
        }
        // setParent() gives the item an owner: without one, an item returned from an invokable
        // belongs to the JavaScript engine, which may collect it. setParentItem() puts it into the
        // visual tree, which ownership alone does not do.
        item->setParent(parent);
        item->setParentItem(parent);
        return item;
    }

    // Sets the paths and registers the properties with the provider under the relative path, but
    // does not call createPixmap(); loadPicture() and loadedImageProperties() do that. The result
    // belongs to parent.
    Q_INVOKABLE QObject* imageProperties(const QString& relativePath, const QString& absolutePath,
                                         bool transparent, QObject* parent)
    {
        auto* properties = new orvan::ImageProperties(parent);
        properties->setRelativeImagePath(relativePath);
        properties->setAbsoluteImagePath(absolutePath);
        properties->setHasTransparentBackground(transparent);
        provider->addImageProperties(relativePath, *properties);
        return properties;
    }

    // Writes a bitmap of one colour with a centre square of another; returns its path.
    Q_INVOKABLE QString writeBitmap(const QString& name, const QColor& background, const QColor& centre)
    {
        // The square covers pixels 5 to 14 both ways, so 10 x 10 of the 20 x 20 pixels, with a
        // border 5 wide. Pixel (0, 0) therefore has the background colour and (10, 10) the centre
        // colour.
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(background);
        for (int y = 5; y < 15; ++y)
            for (int x = 5; x < 15; ++x)
                image.setPixelColor(x, y, centre);
        // A second bitmap of the same name replaces the first, so a test that needs two pictures
        // gives them different names.
        const QString path = directory.filePath(name);
        image.save(path, "BMP");
        return path;
    }

    Q_INVOKABLE QObject* loadedImageProperties(const QString& relativePath, const QString& absolutePath,
                                               const QColor& removeColor, QObject* parent)
    {
        auto* properties = qobject_cast<orvan::ImageProperties*>(
            imageProperties(relativePath, absolutePath, true, parent));
        // Set before createPixmap(), so that the colour is in place when the picture is made.
        properties->setRemoveColor(removeColor);
        properties->createPixmap();
        return properties;
    }

    // Loads the picture, as the parsers do once the paths are set.
    Q_INVOKABLE void loadPicture(QObject* properties)
    {
        if (auto* target = qobject_cast<orvan::ImageProperties*>(properties))
            target->createPixmap();
    }

    Q_INVOKABLE void addFrame(QObject* animation, QObject* properties)
    {
        if (auto* target = qobject_cast<orvan::Animation*>(animation))
            target->addImageProperties(qobject_cast<orvan::ImageProperties*>(properties));
    }

    // Give the line its size first: the ratios are worked out from its width and height at the
    // time of this call, as they are in setPoints().
    Q_INVOKABLE void setLine(QObject* line, const QPoint& start, const QPoint& end)
    {
        if (auto* target = qobject_cast<orvan::Line*>(line)) {
            target->setStartPoint(point(start, *target));
            target->setEndPoint(point(end, *target));
        }
    }

    Q_INVOKABLE void setPoints(QObject* polyline, const QVariantList& points)
    {
        auto* target = qobject_cast<orvan::PolyLine*>(polyline);
        if (!target)
            return;
        QList<orvan::ShapePoint> list;
        // A value that does not convert to a point becomes (0, 0).
        for (const QVariant& value : points)
            list.append(point(value.toPoint(), *target));
        target->setPoints(list);
    }

private:
    // Stores a point both in pixels and as a fraction of the object's size: (30, 10) in an object
    // 120 wide and 40 high gets the ratios 0.25 and 0.25. The casts avoid integer division. A
    // width or height of zero gives infinity or NaN, so the size has to be set before.
    static orvan::ShapePoint point(const QPoint& p, const orvan::GUIObject& object)
    {
        orvan::ShapePoint shapePoint(p.x(), p.y());
        shapePoint.setXRatio(double(p.x()) / object.getWidth());
        shapePoint.setYRatio(double(p.y()) / object.getHeight());
        return shapePoint;
    }

    // Removed with this object, so the paths from writeBitmap() are valid only that long.
    QTemporaryDir directory;
    QQmlEngine* engine;
    // Not owned: the engine takes over the provider in addImageProvider().
    orvan::ImageProvider* provider;
    orvan::GUIFactory factory;
};

// Counts the buzzes that templates ask for.
class TestBuzzer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count MEMBER count NOTIFY countChanged)

public:
    using QObject::QObject;
    // A change made from C++ does not emit the signal of a MEMBER property, so it is emitted here
    // for bindings on count to update.
    Q_INVOKABLE void buzz()
    {
        ++count;
        emit countChanged();
    }

signals:
    void countChanged();

private:
    int count = 0;
};

// Qt Quick Test finds the slot by its name and signature, so neither can change without the setup
// silently being left out. It runs for each test file's engine, before the file is loaded, which
// is why the provider and both context objects are made anew each time.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // The templates are resources of the parser library; make sure it is loaded.
        (void)orvan::XPGParser();
        // No parent and no delete: addImageProvider() hands it to the engine, and GuiTest keeps a
        // plain pointer to it.
        auto* provider = new orvan::ImageProvider;
        engine->addImageProvider(QLatin1String(orvan::ImageProvider::providerId), provider);
        engine->rootContext()->setContextProperty(QStringLiteral("GuiTest"), new GuiTest(engine, provider));
        engine->rootContext()->setContextProperty(QStringLiteral("Buzzer"), new TestBuzzer(engine));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(orvanqml, Setup)

#include "main.moc"
