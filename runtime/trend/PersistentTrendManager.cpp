#include "PersistentTrendManager.h"

#include "TrendContainer.h"

#include <QTimer>

namespace orvan {

PersistentTrendManager::PersistentTrendManager(QObject* parent)
    : QObject(parent)
{
}

void PersistentTrendManager::appendPersistentTrendObject(TrendContainer& container)
{
    if (getPersistentTrendObjects().contains(&container))
        return;
    containers.append(&container);
    TrendContainer* target = &container;
    QTimer::singleShot(0, target, [target] { target->setStartLogging(true); });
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

} // namespace orvan
