#include "LegacyLIFParser.h"

#include "ClampedInt.h"
#include "LoggedValueType.h"
#include "ParserLogging.h"
#include "gui/GUIObject.h"
#include "subscriptions/GUISubscription.h"
#include "tags/SubscriptionFactory.h"
#include "trend/PersistentTrendManager.h"
#include "trend/TrendContainer.h"
#include "trend/TrendTag.h"

#include <QDomNodeList>
#include <QFile>
#include <QTimer>

namespace orvan {

namespace {

// "SavePath" names a storage medium by number; any other number keeps the trend in internal
// memory rather than making a storage type that does not exist.
PersistentDataHandler::StorageType storageTypeOf(int savePath, const QString& logName)
{
    switch (savePath) {
    case PersistentDataHandler::InternalMemory:
    case PersistentDataHandler::USB:
    case PersistentDataHandler::SD:
        // Reached only for the three enumerators above, so the cast cannot yield a value outside
        // them.
        return PersistentDataHandler::StorageType(savePath);
    }
    qCWarning(LIFParser, "Trend %s: SavePath %d names no storage, internal memory is used",
              qPrintable(logName), savePath);
    return PersistentDataHandler::InternalMemory;
}

} // namespace

LegacyLIFParser::LegacyLIFParser() = default;
LegacyLIFParser::~LegacyLIFParser() = default;

void LegacyLIFParser::setSubscriptionFactory(SubscriptionFactory& factory)
{
    subscriptionFactory = &factory;
}

void LegacyLIFParser::setTrendObjects(const QHash<QString, GUIObject*>& objects)
{
    trendObjects = objects;
}

void LegacyLIFParser::setPersistentTrendManager(PersistentTrendManager* manager)
{
    persistentTrendManager = manager;
}

QString LegacyLIFParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/LIF.xsd");
}

void LegacyLIFParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    // Both are used on the first entry that names a trend; without them the parser would
    // dereference null.
    if (!subscriptionFactory || !persistentTrendManager)
        throw QStringLiteral("LegacyLIFParser not initialized correctly");
    const QDomNodeList entries = document.elementsByTagName(QStringLiteral("FileInformation"));
    for (int i = 0; i < entries.count(); ++i)
        parseTrendInformation(entries.item(i));
}

void LegacyLIFParser::parseTrendInformation(const QDomNode& info)
{
    // The map's keys are lower-cased, so the name must be too; an entry that matches no container
    // is passed over without an error.
    const QString name = parseAttribute(info, QStringLiteral("LogName")).toLower();
    const int period = parseIntAttribute(info, QStringLiteral("LogPeriod"));

    // Every container of that name: equal keys of a multi-inserted hash are adjacent.
    for (auto it = trendObjects.constFind(name); it != trendObjects.cend() && it.key() == name; ++it) {
        auto* container = qobject_cast<TrendContainer*>(it.value());
        if (!container)
            continue;
        // A LogPeriod of 5 becomes a sample period of 500.
        container->setSamplePeriod(ClampedInt::product(period, 100));
        const bool save = parseFlagAttribute(info, QStringLiteral("SaveFile"));
        container->setSaveTrendData(save);
        // A saved trend gets its storage type before the persistent trend manager receives it. In
        // the other branch the container is the timer's context object, so one destroyed before
        // the timer fires is not called.
        if (save) {
            container->setStorageType(
                storageTypeOf(parseIntAttribute(info, QStringLiteral("SavePath")), name));
            persistentTrendManager->appendPersistentTrendObject(*container);
        } else {
            // Logging starts once control is back in the event loop, after the load.
            QTimer::singleShot(0, container, [container] { container->setStartLogging(true); });
        }
        // Restarts for each container, so every one takes its range from its own first pen. The
        // children are read again each time: two containers and three pens make six trend tags.
        int position = 0;
        forEachChildNode(info, [&](const QDomNode& tag) { parseTag(tag, *container, position++ == 0); });
    }
}

void LegacyLIFParser::parseTag(const QDomNode& tag, TrendContainer& container, bool first)
{
    const QString description = parseAttribute(tag, QStringLiteral("Description"));
    const double maximum = parseDoubleAttribute(tag, QStringLiteral("MaxVal"));
    const double minimum = parseDoubleAttribute(tag, QStringLiteral("MinVal"));
    const QColor color = parseColorAttribute(tag, QStringLiteral("PenColor"));
    const QString name = parseAttribute(tag, QStringLiteral("TagName")).toLower();
    const int type = loggedValueType(parseAttribute(tag, QStringLiteral("DataType")));

    auto* trendTag = new TrendTag(&container);
    trendTag->setColor(color);
    trendTag->setMaximum(maximum);
    trendTag->setMinimum(minimum);
    trendTag->setTagDescription(description);
    trendTag->setTagName(name);
    trendTag->setType(type);

    // The first pen alone sets the Y range: with pens of 0 to 100 and 0 to 500, the container gets
    // 0 to 100.
    if (first) {
        container.setMaximumY(QVariant(maximum));
        container.setMinimumY(QVariant(minimum));
    }
    container.appendTrendTag(*trendTag);

    Subscription* created = subscriptionFactory->create(QStringLiteral("trendtag"), name);
    // The subscription targets the container, not the single pen. A null result fails the cast
    // too, so the list holds no null entries.
    if (auto* subscription = qobject_cast<GUISubscription*>(created)) {
        subscription->setGUIObject(container);
        trendSubscriptions.append(subscription);
    }
}

QList<Subscription*>* LegacyLIFParser::getTrendSubscriptions()
{
    // Points into this parser, so the list must be used while the parser is alive.
    return &trendSubscriptions;
}

} // namespace orvan
