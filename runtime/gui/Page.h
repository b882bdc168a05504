#pragma once

#include <orvan/OrvanExport.h>

#include "GUIObject.h"

namespace orvan {

// A screen of GUI objects. Its template clips the children to the page.
class ORVAN_EXPORT Page : public GUIObject
{
    Q_OBJECT
    Q_PROPERTY(qreal scaleOriginX READ getScaleOriginX WRITE setScaleOriginX NOTIFY scaleChanged)
    Q_PROPERTY(qreal scaleOriginY READ getScaleOriginY WRITE setScaleOriginY NOTIFY scaleChanged)
    Q_PROPERTY(qreal scaleX READ getScaleX WRITE setScaleX NOTIFY scaleChanged)
    Q_PROPERTY(qreal scaleY READ getScaleY WRITE setScaleY NOTIFY scaleChanged)

public:
    enum Type { Base = 0, Popup = 1 };
    Q_ENUM(Type)

    explicit Page(QObject* parent = nullptr);

    void setSecurityLevel(int level);
    void setOpenScript(const QString& script);
    void setCloseScript(const QString& script);
    int getSecurityLevel() const { return securityLevel; }
    QString openScript() const { return openScriptText; }
    QString closeScript() const { return closeScriptText; }
    QString getOpenScript() const { return openScriptText; }
    QString getCloseScript() const { return closeScriptText; }

    virtual Type getType() const { return Base; }
    bool isContainer() const override { return true; }
    // The template's "placeholder", where the items of the page's objects go straight away
    // (not moved there one by one by the template's script).
    QQuickItem* getItem() const override;

    qreal getScaleOriginX() const { return scaleOriginX; }
    qreal getScaleOriginY() const { return scaleOriginY; }
    qreal getScaleX() const { return scaleX; }
    qreal getScaleY() const { return scaleY; }
    void setScaleOriginX(qreal value);
    void setScaleOriginY(qreal value);
    void setScaleX(qreal value);
    void setScaleY(qreal value);

signals:
    void opening();
    void opened();
    void closing();
    void scaleChanged();

private:
    int securityLevel = 0;
    QString openScriptText;
    QString closeScriptText;
    qreal scaleOriginX = 0;
    qreal scaleOriginY = 0;
    qreal scaleX = 1;
    qreal scaleY = 1;
};

} // namespace orvan
