#include "gui/GUIFactory.h"

#include "gui/DelayedItem.h"
#include "gui/GUIObject.h"
#include "logging/RuntimeLogging.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

namespace orvan {

namespace {

struct Registration
{
    GUIFactory::Creator creator;
    QString templateName;
    // Made once: every object of the type shares it.
    QUrl url;
};

// The table is built on first use because registrations run while static variables of other source
// files are initialized, in no fixed order between files.
QHash<QString, Registration>& registry()
{
    static QHash<QString, Registration> types;
    return types;
}

} // namespace

namespace {

bool softwareRendering()
{
    const QString backend = QQuickWindow::sceneGraphBackend();
    return backend == QLatin1String("software") || backend == QLatin1String("softwarecontext");
}

} // namespace

GUIFactory::GUIFactory(QObject* parent)
    : QObject(parent), shapeLayers(softwareRendering())
{
}

GUIFactory::~GUIFactory()
{
    qDeleteAll(components);
}

// Components belong to the engine they were made with, so a change of engine empties the cache;
// setting the same engine again keeps it.
void GUIFactory::setEngine(QQmlEngine* qmlEngine)
{
    if (engine == qmlEngine)
        return;
    qDeleteAll(components);
    components.clear();
    engine = qmlEngine;
}

QQmlEngine* GUIFactory::getEngine() const
{
    return engine;
}

void GUIFactory::setShapeLayers(bool enabled)
{
    shapeLayers = enabled;
}

// Registering a type again replaces its earlier entry. The constant result lets the registration
// macro initialize a static variable with the call.
bool GUIFactory::registerType(const QString& type, const Creator& creator, const QString& templateName)
{
    registry().insert(type, Registration{creator, templateName, templateUrl(templateName)});
    return true;
}

bool GUIFactory::isRegistered(const QString& type)
{
    return registry().contains(type);
}

// An unknown type gives an empty string, without a warning.
QString GUIFactory::templateName(const QString& type)
{
    return registry().value(type).templateName;
}

QStringList GUIFactory::registeredTypes()
{
    return registry().keys();
}

QUrl GUIFactory::templateUrl(const QString& templateName)
{
    return QUrl(QStringLiteral("qrc:/qml/") + templateName + QStringLiteral(".qml"));
}

QObject* GUIFactory::create(const QString& type, QObject* parent, bool delayLoading)
{
    const auto it = registry().constFind(type);
    if (it == registry().constEnd()) {
        qCWarning(gui) << "No GUI object type" << type;
        return nullptr;
    }
    GUIObject* object = it->creator(parent);
    ++createdCounts[type];
    static const QUrl layerShapeUrl = templateUrl(QStringLiteral("PaintedShape"));
    const QUrl url = shapeLayers && object->isLayerShape() ? layerShapeUrl : it->url;
    object->setTemplate(this, url);
    if (object->hasItemWhileShownOnly())
        return object;

    QQuickItem* parentItem = GUIObject::childLocation(qobject_cast<QQuickItem*>(parent));
    if (delayLoading && object->mayDelayContent()) {
        // Thousands of objects wait on pages never shown: until then each has a bare item,
        // no context, no script and nothing of its template.
        auto* placeholder = new DelayedItem(*object);
        placeholder->setParent(object);
        object->setItem(placeholder, nullptr, true);
        // Made at once when the parent is already on screen.
        placeholder->setParentItem(parentItem);
        return object;
    }
    // The result is not checked: if the template fails, the caller still gets the object, but
    // without an item.
    instantiate(url, *object, parentItem, false);
    return object;
}

QQuickItem* GUIFactory::createItem(GUIObject& object, QQuickItem* parentItem)
{
    return instantiate(object.getTemplateUrl(), object, parentItem, false);
}

QQuickItem* GUIFactory::createContent(GUIObject& object, QQuickItem* placeholder)
{
    return instantiate(object.getTemplateUrl(), object, placeholder, true);
}

// Failures are not cached, so a later request for the same URL tries again and warns again.
QQmlComponent* GUIFactory::component(const QUrl& url)
{
    if (QQmlComponent* cached = components.value(url))
        return cached;
    if (!engine) {
        qCWarning(gui) << "GUI factory has no QML engine; cannot load" << url.toString();
        return nullptr;
    }
    auto* made = new QQmlComponent(engine, url, QQmlComponent::PreferSynchronous);
    if (made->isError()) {
        qCWarning(gui).noquote() << "Cannot load template" << url.toString() << made->errorString();
        delete made;
        return nullptr;
    }
    components.insert(url, made);
    return made;
}

QQuickItem* GUIFactory::instantiate(const QUrl& url, GUIObject& object, QQuickItem* parentItem, bool asContent)
{
    QQmlComponent* templateComponent = component(url);
    if (!templateComponent)
        return nullptr;

    // A context per object lets one shared component resolve "obj" to a different object each
    // time.
    auto* context = new QQmlContext(engine->rootContext(), &object);
    context->setContextProperty(QStringLiteral("obj"), &object);
    // Keeps the QML engine from garbage-collecting an object that C++ owns.
    QQmlEngine::setObjectOwnership(&object, QQmlEngine::CppOwnership);

    // Creation is split in two so that the item has its parent, and the object knows its item,
    // before completeCreate() runs the Component.onCompleted handlers.
    QObject* created = templateComponent->beginCreate(context);
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        qCWarning(gui).noquote() << "Template" << url.toString() << "did not give an item"
                                 << templateComponent->errorString();
        delete created;
        delete context;
        return nullptr;
    }
    // Items that live only while shown destroy themselves from QML when hidden.
    QQmlEngine::setObjectOwnership(item, object.hasItemWhileShownOnly() ? QQmlEngine::JavaScriptOwnership
                                                                         : QQmlEngine::CppOwnership);
    item->setParent(asContent ? static_cast<QObject*>(parentItem) : &object);
    item->setParentItem(parentItem);
    // The context lives as long as its item (keypads make a new one each time they open).
    QObject::connect(item, &QObject::destroyed, context, &QObject::deleteLater);
    if (!asContent)
        object.setItem(item, context, false);
    templateComponent->completeCreate();
    return item;
}

} // namespace orvan
