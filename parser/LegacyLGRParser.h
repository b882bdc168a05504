#pragma once

#include "LegacyBaseFileParser.h"

#include <QList>
#include <QStringList>

namespace orvan {

class DataLoggerManager;
class DataLoggerModel;
class DataLoggerTagModel;
class Subscription;
class SubscriptionFactory;

// Reads the data logger file: one DataLoggerModel per model, registered with the data logger
// manager, the subscriptions that feed it, and per model its name and column names.
class LegacyLGRParser : public LegacyBaseFileParser
{
public:
    LegacyLGRParser();
    ~LegacyLGRParser() override;

    void setSubscriptionFactory(SubscriptionFactory& factory);
    void setDataLoggerManager(DataLoggerManager& manager);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    // Lower-cased model names by model index.
    QStringList* getModelNames();
    QList<QStringList> getInOrderTagNames() const;
    QList<QStringList> getInOrderDisplayNames() const;
    QList<Subscription*> getSubscriptions();

    void parseNumberOfModels(const QDomNode& node);
    void parseModel(const QDomNode& model);
    void parseLogTriggerTag(const QDomNode& trigger, DataLoggerModel& model);
    DataLoggerTagModel* parseTag(const QDomNode& tag, DataLoggerModel& model, QStringList& tagNames,
                                 QStringList& displayNames);

private:
    QStringList modelNames;
    QList<QStringList> inOrderTagNames;
    QList<QStringList> inOrderDisplayNames;
    QList<Subscription*> subscriptions;
    SubscriptionFactory* subscriptionFactory = nullptr;
    DataLoggerManager* dataLoggerManager = nullptr;
};

} // namespace orvan
