#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;

namespace orvan {

class GUIObject;

// Makes GUI objects by type name: the object of the registered class and the item of its
// template "qrc:/qml/<Template>.qml", which sees the object as the context property "obj".
class GUIFactory : public QObject
{
    Q_OBJECT

public:
    using Creator = std::function<GUIObject*(QObject* parent)>;

    explicit GUIFactory(QObject* parent = nullptr);
    ~GUIFactory() override;

    void setEngine(QQmlEngine* engine);
    QQmlEngine* getEngine() const;

    // Whether rectangles, ellipses, lines and polylines are painted by a shape layer of their
    // parent (one scene-graph node for many shapes) instead of each by its own template. On by
    // default with the software renderer, which paints such layers; other renderers draw
    // each shape's template.
    void setShapeLayers(bool enabled);
    bool usesShapeLayers() const { return shapeLayers; }

    // A new object of the class registered for type, its item a child of parent (a
    // QQuickItem). With delayLoading the item is a DelayedItem that makes the template's
    // content on first display.
    // Null, with a warning, for an unknown type.
    QObject* create(const QString& type, QObject* parent, bool delayLoading);

    // Instantiates the object's template under parentItem now; used for objects whose
    // item lives only while shown (keypads and keyboards). Null when it cannot be made.
    QQuickItem* createItem(GUIObject& object, QQuickItem* parentItem);
    // The object's template made under the stand-in of a delay-loaded object, when first shown.
    QQuickItem* createContent(GUIObject& object, QQuickItem* placeholder);

    // How many objects of each type name this factory has made, for load reports.
    QMap<QString, int> getCreatedCounts() const { return createdCounts; }

    static bool registerType(const QString& type, const Creator& creator, const QString& templateName);
    static bool isRegistered(const QString& type);
    static QString templateName(const QString& type);
    static QStringList registeredTypes();
    static QUrl templateUrl(const QString& templateName);

private:
    QQmlComponent* component(const QUrl& url);
    QQuickItem* instantiate(const QUrl& url, GUIObject& object, QQuickItem* parentItem, bool asContent);

    QPointer<QQmlEngine> engine;
    QHash<QUrl, QQmlComponent*> components;
    QMap<QString, int> createdCounts;
    bool shapeLayers;
};

namespace detail {
template<typename T>
GUIObject* createGUIObject(QObject* parent)
{
    return new T(parent);
}
} // namespace detail

} // namespace orvan

#define ORVAN_GUI_CONCAT_INNER(a, b) a##b
#define ORVAN_GUI_CONCAT(a, b) ORVAN_GUI_CONCAT_INNER(a, b)

// Registers ClassName for the factory type name, drawn with "qrc:/qml/<Template>.qml".
// Place it in the class's .cpp at namespace scope.
#define ORVAN_REGISTER_GUI_OBJECT(TypeName, ClassName, TemplateName)                         \
    static const bool ORVAN_GUI_CONCAT(orvanGuiRegistered_, __LINE__) =                       \
        ::orvan::GUIFactory::registerType(QStringLiteral(TypeName),                           \
                                          &::orvan::detail::createGUIObject<ClassName>,      \
                                          QStringLiteral(TemplateName));
