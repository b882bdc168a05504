#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>
#include <QList>

namespace orvan {

class GUIObject;
class PersistentTrendManager;
class Subscription;
class SubscriptionFactory;
class TrendContainer;

// Reads the trend logging file: for each entry, every trend container of that name gets its
// sample period, storage, pens and value range, and each pen a subscription to its tag.
class LegacyLIFParser : public LegacyBaseFileParser
{
public:
    LegacyLIFParser();
    ~LegacyLIFParser() override;

    void setSubscriptionFactory(SubscriptionFactory& factory);
    // Lower-cased object name to trend container; a name may map to several containers.
    void setTrendObjects(const QHash<QString, GUIObject*>& objects);
    void setPersistentTrendManager(PersistentTrendManager* manager);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    QList<Subscription*>* getTrendSubscriptions();

    void parseTrendInformation(const QDomNode& info);
    void parseTag(const QDomNode& tag, TrendContainer& container, bool first);

private:
    QHash<QString, GUIObject*> trendObjects;
    QList<Subscription*> trendSubscriptions;
    SubscriptionFactory* subscriptionFactory = nullptr;
    PersistentTrendManager* persistentTrendManager = nullptr;
};

} // namespace orvan
