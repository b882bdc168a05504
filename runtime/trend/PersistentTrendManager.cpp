#include "PersistentTrendManager.h"

#include "TrendContainer.h"
#include "TrendTag.h"
#include "storage/StorageMedium.h"
#include "storage/StorageWatcher.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace orvan {

PersistentTrendManager::PersistentTrendManager(QObject* parent)
    : QObject(parent)
{
    connect(StorageWatcher::instance(), &StorageWatcher::initializing, this, &PersistentTrendManager::attachStorage);
}

void PersistentTrendManager::appendPersistentTrendObject(TrendContainer& container)
{
    if (getPersistentTrendObjects().contains(&container))
        return;
    containers.append(&container);
    // Started by this manager once the load is over; a manager gone by then starts nothing.
    QPointer<TrendContainer> target = &container;
    QTimer::singleShot(0, this, [target] {
        if (target)
            target->setStartLogging(true);
    });
}

QList<TrendContainer*> PersistentTrendManager::getPersistentTrendObjects() const
{
    QList<TrendContainer*> list;
    for (const QPointer<TrendContainer>& container : containers) {
        if (container)
            list.append(container);
    }
    return list;
}

void PersistentTrendManager::attachStorage()
{
    // Pages of one project may hold trends of the same name: each keeps its own samples, told
    // apart by the order the pages were loaded in.
    QHash<QString, int> seen;
    for (TrendContainer* container : getPersistentTrendObjects()) {
        const QString name = container->getName().toLower();
        const int occurrence = ++seen[name];
        // Trends named "Temp" and "temp" get the keys "temp" and "temp#2". A changed load order
        // would hand them each other's samples.
        attach(*container, occurrence == 1 ? name : name + QStringLiteral("#%1").arg(occurrence));
    }
}

void PersistentTrendManager::attach(TrendContainer& container, const QString& name)
{
    QPointer<StorageMedium> medium = StorageWatcher::instance()->medium(container.getStorageType());
    if (!medium)
        return;
    // What is older than the display range is of no use to anyone any more.
    medium->write(StorageSchema::DeleteTrendSamplesBefore,
                  { name, QDateTime::currentMSecsSinceEpoch() - container.keptSpanMsecs() });
    readPast(container, *medium, name);
    // A database that opens later (locked, a server that was down, a stick plugged in) has
    // samples older than those taken meanwhile; they go in front once it is read.
    QPointer<TrendContainer> target = &container;
    connect(medium, &StorageMedium::historyOpened, this, [this, target, medium, name] {
        if (target && medium)
            readPast(*target, *medium, name);
    });

    auto written = std::make_shared<int>(0);
    TrendContainer* source = &container;
    connect(source, &TrendContainer::sampled, this, [source, medium, name, written](qint64 time) {
        if (!medium)
            return;
        for (const TrendTag* pen : source->getTrendTags()) {
            const QVector<QPointF>& samples = pen->getSamples();
            if (!samples.isEmpty() && qint64(samples.last().x()) == time)
                medium->write(StorageSchema::InsertTrendSample, { name, pen->getTagName(), time, samples.last().y() });
        }
        if (++*written % PruneInterval == 0)
            medium->write(StorageSchema::DeleteTrendSamplesBefore, { name, time - source->keptSpanMsecs() });
    });
}

// The stored samples of the display range older than what the pens hold go in front of it,
// within the container's sample limit.
void PersistentTrendManager::readPast(TrendContainer& container, StorageMedium& medium, const QString& name)
{
    if (!medium.hasDatabase())
        return;
    const qint64 since = QDateTime::currentMSecsSinceEpoch() - container.keptSpanMsecs();
    QHash<QString, QVector<QPointF>> past;
    for (const QVariantList& record : medium.select(StorageSchema::SelectTrendSamples, { name, since }))
        past[record.at(0).toString()].append(QPointF(record.at(1).toDouble(), record.at(2).toDouble()));
    if (past.isEmpty())
        return;
    for (TrendTag* pen : container.getTrendTags()) {
        QVector<QPointF> samples = past.value(pen->getTagName());
        const int room = qMax(0, container.keptSampleLimit() - pen->sampleCount());
        if (samples.size() > room)
            samples.erase(samples.begin(), samples.end() - room);
        pen->insertPastSamples(samples);
    }
    emit container.samplesChanged();
}

} // namespace orvan
