/*
 * Keeps one process-wide table from type names to creator functions, which registerType() fills
 * and create() reads to build a subscription for the factory's manager.
 */
#include "tags/SubscriptionFactory.h"

#include "tags/Subscription.h"

#include <QDebug>

namespace orvan {

namespace {

// Filled during static initialisation only, read afterwards.
QHash<QString, SubscriptionFactory::Creator>& registry()
{
    // A function-local static is built on first use, so registrations from other source files work
    // in whatever order their statics are initialised.
    static QHash<QString, SubscriptionFactory::Creator> creators;
    return creators;
}

} // namespace

SubscriptionFactory::SubscriptionFactory(SubscriptionManager* manager)
    : manager(manager)
{
}

Subscription* SubscriptionFactory::create(const QString& type, const QString& tagName) const
{
    const Creator creator = registry().value(type);
    if (!creator) {
        qWarning().noquote() << "Unknown subscription type" << type << "for tag" << tagName;
        return nullptr;
    }
    // The new object has no parent, so the caller has to take care of its lifetime.
    return creator(tagName, manager, nullptr);
}

bool SubscriptionFactory::registerType(const QString& type, Creator creator)
{
    QHash<QString, Creator>& creators = registry();
    // The first registration of a name stays in force.
    if (!creator || creators.contains(type)) {
        qWarning().noquote() << "Subscription type registered twice:" << type;
        return false;
    }
    creators.insert(type, creator);
    return true;
}

bool SubscriptionFactory::isRegistered(const QString& type)
{
    return registry().contains(type);
}

QStringList SubscriptionFactory::registeredTypes()
{
    QStringList types = registry().keys();
    // QHash has no defined order; sorting makes the result repeatable.
    types.sort();
    return types;
}

} // namespace orvan
