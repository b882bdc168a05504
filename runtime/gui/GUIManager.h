#pragma once

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>

namespace orvan {

class GUIObject;

// Every GUI object of the project by its lower-cased name; names may repeat or be empty.
class GUIManager : public QObject
{
    Q_OBJECT

public:
    explicit GUIManager(QObject* parent = nullptr);

    void addGUIObject(const QString& name, GUIObject* object);
    // The first object registered under the name, or null.
    GUIObject* getGUIObject(const QString& name) const;
    // All objects under the name, in registration order.
    QList<GUIObject*> getGUIObjects(const QString& name) const;
    QList<GUIObject*> getGUIObjects() const;
    int count() const { return objects.size(); }

private:
    struct Entry
    {
        QString name;
        QPointer<GUIObject> object;
    };
    // Held in place: a list would allocate every entry on its own.
    QVector<Entry> objects;
    QMultiHash<QString, int> indexByName;
};

} // namespace orvan
