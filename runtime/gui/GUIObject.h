#pragma once

#include <orvan/OrvanExport.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>

class QQmlContext;
class QQuickItem;

namespace orvan {

class GUIFactory;

// A runtime object drawn on a page. Its Qt Quick item is made by GUIFactory from a
// template that reads these properties through the context property "obj".
class ORVAN_EXPORT GUIObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(int x READ getX WRITE setX NOTIFY xChanged)
    Q_PROPERTY(int y READ getY WRITE setY NOTIFY yChanged)
    Q_PROPERTY(int z READ getZ WRITE setZ NOTIFY zChanged)
    Q_PROPERTY(int width READ getWidth WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(int height READ getHeight WRITE setHeight NOTIFY heightChanged)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(QColor backgroundColor READ getBackgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(QColor borderColor READ getBorderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(int blinkPeriod READ getBlinkPeriod WRITE setBlinkPeriod NOTIFY blinkPeriodChanged)
    Q_PROPERTY(bool blink READ isBlink WRITE setBlink NOTIFY blinkChanged)
    Q_PROPERTY(bool blinkSuspended READ isBlinkSuspended WRITE setBlinkSuspended NOTIFY blinkSuspendedChanged)
    Q_PROPERTY(bool active READ isActive WRITE setActive NOTIFY activeStateChanged)
    Q_PROPERTY(qreal rotateCenterX READ getRotateCenterX WRITE setRotateCenterX NOTIFY rotationChanged)
    Q_PROPERTY(qreal rotateCenterY READ getRotateCenterY WRITE setRotateCenterY NOTIFY rotationChanged)
    Q_PROPERTY(qreal rotateAngle READ getRotateAngle WRITE setRotateAngle NOTIFY rotationChanged)
    // False while a tag that drives the object has a value its device did not deliver (an
    // offline device): the template shows the object as not current.
    Q_PROPERTY(bool tagCurrent READ isTagCurrent NOTIFY tagCurrentChanged)

public:
    explicit GUIObject(QObject* parent = nullptr);
    ~GUIObject() override;

    // Operations the page parsers call, in this order.
    virtual QString getBorderColorName() const;
    virtual QQuickItem* getItem() const;
    virtual void setWidth(int width);
    virtual void setHeight(int height);
    virtual void setX(int x);
    virtual void setY(int y);
    virtual void setVisible(bool visible);
    virtual void setBackgroundColor(const QColor& color);
    virtual void setBorderColor(const QColor& color);
    // One frame at 60 Hz: no blink period is shorter.
    static constexpr int MinimumBlinkPeriod = 17;
    virtual void setBlinkPeriod(int milliseconds);
public slots:
    virtual bool setActive(bool active);

public:
    void setObjectParentItem(QQuickItem* item);
    // Where the items of objects placed under parentItem go: the page template keeps them in
    // its first child item, "placeholder", and moves any item put under the page there from
    // script. Going there at once saves that script (and the script wrappers of every item it
    // touches) a run per object.
    static QQuickItem* childLocation(QQuickItem* parentItem);
    QQuickItem* getObjectParentItem() const;
    void setName(const QString& name);

    QString getName() const { return name; }
    int getX() const { return x; }
    int getY() const { return y; }
    int getZ() const { return z; }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    bool isVisible() const { return visible; }
    QColor getBackgroundColor() const { return backgroundColor; }
    QColor getBorderColor() const { return borderColor; }
    QString getBackgroundColorName() const;
    int getBlinkPeriod() const { return blinkPeriod; }
    bool isBlink() const { return blink; }
    bool isBlinkSuspended() const { return blinkSuspended; }
    bool isActive() const { return active; }
    qreal getRotateCenterX() const { return rotateCenterX; }
    qreal getRotateCenterY() const { return rotateCenterY; }
    qreal getRotateAngle() const { return rotateAngle; }

    void setZ(int z);
    void setBlink(bool blink);
    void setBlinkSuspended(bool suspended);
    void setRotateCenterX(qreal x);
    void setRotateCenterY(qreal y);
    void setRotateAngle(qreal angle);

    // A tag value handed over by a GUI subscription bound to this object, on the GUI thread.
    // Objects that show a value (tag values, keypads) override it; others ignore it.
    virtual void setTagValue(const QVariant& value);
    // Whether that tag's value reflects its device, before each value. Objects that show
    // the value as text show dashes while it does not; others ignore it.
    virtual void setTagValid(bool valid);
    // Whether the tag of that subscription is current; the object is while all of its are.
    void setSourceCurrent(const QObject* source, bool current);
    bool isTagCurrent() const { return staleSources.isEmpty(); }

    // Touch forwarding: the template accepts a touch only when someone listens to it,
    // so that touches on passive objects reach the items below.
    Q_INVOKABLE bool isClickedUsed() const;
    Q_INVOKABLE bool isPressedUsed() const;
    Q_INVOKABLE bool isReleasedUsed() const;
    // What the template calls on a touch it takes. They emit pressed() and released() at once;
    // an object whose touches act in time (a lamp with a delay) emits them when they are due.
    Q_INVOKABLE virtual void press();
    Q_INVOKABLE virtual void release();

    // Set by GUIFactory. Containers (pages, groups) always get their content at once,
    // because their item receives the items of their children.
    virtual bool isContainer() const { return false; }
    // Whether delayed loading may leave the object without its template until first shown;
    // a container that allows it receives its children's items in its stand-in meanwhile.
    virtual bool mayDelayContent() const { return !isContainer(); }
    // Objects whose item exists only while shown (keypads, keyboards) get none at creation.
    virtual bool hasItemWhileShownOnly() const { return false; }
    // Simple shapes whose pixels the shape layer of their parent may paint (PaintedShape).
    virtual bool isLayerShape() const { return false; }
    void setTemplate(GUIFactory* factory, const QUrl& url);
    QUrl getTemplateUrl() const { return templateUrl; }
    GUIFactory* getFactory() const;
    void setItem(QQuickItem* item, QQmlContext* context, bool delayed);
    bool isDelayed() const { return delayed; }
    // The item made from the template, once it exists (with delayed loading it is
    // created on first display, inside the loader item).
    QQuickItem* getContentItem() const;

signals:
    void clicked();
    void pressed();
    void released();

    void nameChanged();
    void xChanged();
    void yChanged();
    void zChanged();
    void widthChanged();
    void heightChanged();
    void visibleChanged();
    void backgroundColorChanged();
    void borderColorChanged();
    void blinkPeriodChanged();
    void blinkChanged();
    void blinkSuspendedChanged();
    void activeStateChanged();
    void rotationChanged();
    void tagCurrentChanged();

protected:
    // The item where the items of child objects go; a template may name it "childLocation".
    QQuickItem* findNamedItem(const QString& objectName) const;

private:
    QString name;
    int x = 0;
    int y = 0;
    int z = 0;
    int width = 0;
    int height = 0;
    bool visible = true;
    QColor backgroundColor = Qt::white;
    QColor borderColor = Qt::black;
    int blinkPeriod = 500;
    bool blink = false;
    bool blinkSuspended = false;
    bool active = false;
    qreal rotateCenterX = 0;
    qreal rotateCenterY = 0;
    qreal rotateAngle = 0;
    QPointer<QQuickItem> objectParentItem;
    QPointer<QQuickItem> item;
    QPointer<QQmlContext> context;
    QPointer<GUIFactory> factory;
    QUrl templateUrl;
    bool delayed = false;
    QSet<const QObject*> staleSources;
};

} // namespace orvan
