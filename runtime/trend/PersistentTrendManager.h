#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace orvan {

class TrendContainer;

// Keeps the trend containers whose data is stored persistently and starts their logging
// once control returns to the event loop (the trend logging file does not start them).
class PersistentTrendManager : public QObject
{
    Q_OBJECT
public:
    explicit PersistentTrendManager(QObject* parent = nullptr);

    void appendPersistentTrendObject(TrendContainer& container);
    QList<TrendContainer*> getPersistentTrendObjects() const;

private:
    QList<QPointer<TrendContainer>> containers;
};

} // namespace orvan
