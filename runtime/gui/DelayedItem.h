#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QUrl>

namespace orvan {

class GUIObject;

// Stands in for an object of a delay-loaded page: a bare item, with no QML context and no
// script, that follows the object's visibility. The first time it is shown (its page opened and
// the object itself visible) the object's template is made as its only child; later visibility
// changes make nothing more. The items of a container's members wait under it meanwhile and
// then move into the container's template.
class DelayedItem : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QUrl url READ getUrl CONSTANT)
    Q_PROPERTY(QQuickItem* content READ getContent NOTIFY contentChanged)

public:
    explicit DelayedItem(GUIObject& object);

    QUrl getUrl() const;
    QQuickItem* getContent() const { return content; }

signals:
    void contentChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    void load();

    GUIObject& object;
    QPointer<QQuickItem> content;
    bool loaded = false;
};

} // namespace orvan
