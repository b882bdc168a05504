#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <mutex>

namespace orvan {

class StorageMedium;
class Tag;

// Keeps the last value of the tags marked "save" in the internal medium's database: gives
// them back at start-up and writes their changes, coalesced, so a tag that changes every
// millisecond costs one write per interval.
class RetainedTagStore : public QObject
{
    Q_OBJECT

public:
    explicit RetainedTagStore(QObject* parent = nullptr);
    ~RetainedTagStore() override;

    // Writes of one tag within this time go out as one.
    static constexpr int CoalesceIntervalMs = 500;

    // Restores the saved tags among these that it does not follow yet, and follows their
    // changes. Returns how many values were restored.
    int attach(const QList<Tag*>& tags);

public slots:
    // Hands the changes waiting for their interval to the medium now.
    void writePending();

private:
    void valueChanged(const QString& tagName, const QVariant& value);
    static QHash<QString, QVariant> savedValues(StorageMedium* target);
    // Gives the tag its saved value, if there is one; whether it took it.
    static bool restore(Tag* tag, const QHash<QString, QVariant>& saved);
    void restoreLate();

    QPointer<QObject> medium;
    QList<QMetaObject::Connection> connections;
    QSet<Tag*> followed;
    QTimer coalesce;
    std::mutex mutex;
    QHash<QString, QVariant> pending;
};

} // namespace orvan
