#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class QObject;

namespace orvan {

class Subscription;
class SubscriptionManager;

// Creates subscriptions by type name for its manager. The type names are registered once,
// during static initialisation, by ORVAN_REGISTER_SUBSCRIPTION in each class's source file.
class SubscriptionFactory
{
public:
    using Creator = Subscription* (*)(const QString& tagName, SubscriptionManager* manager,
                                      QObject* parent);

    explicit SubscriptionFactory(SubscriptionManager* manager);

    SubscriptionManager* getManager() const { return manager; }

    // A new subscription of the class registered for the type, for the named tag, with this
    // factory's manager and no parent; null with a warning for an unknown type.
    Subscription* create(const QString& type, const QString& tagName) const;

    static bool registerType(const QString& type, Creator creator);
    static bool isRegistered(const QString& type);
    static QStringList registeredTypes();

private:
    SubscriptionManager* const manager;
};

} // namespace orvan

#define ORVAN_SUBSCRIPTION_CONCAT_(a, b) a##b
#define ORVAN_SUBSCRIPTION_CONCAT(a, b) ORVAN_SUBSCRIPTION_CONCAT_(a, b)

// Registers ClassName under the type name; place it once, at namespace scope, in the class's
// .cpp. ClassName needs a constructor (const QString&, SubscriptionManager*, QObject*).
#define ORVAN_REGISTER_SUBSCRIPTION(TYPENAME, ClassName)                                         \
    namespace {                                                                                  \
    [[maybe_unused]] const bool ORVAN_SUBSCRIPTION_CONCAT(orvanSubscriptionRegistered, __LINE__) = \
        ::orvan::SubscriptionFactory::registerType(                                              \
            QStringLiteral(TYPENAME),                                                            \
            [](const QString& tagName, ::orvan::SubscriptionManager* manager,                    \
               QObject* parent) -> ::orvan::Subscription* {                                      \
                return new ClassName(tagName, manager, parent);                                  \
            });                                                                                  \
    }
