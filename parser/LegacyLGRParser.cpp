/*
 * Builds one DataLoggerModel per child of the "NumberOfModels" element, with its tags and the
 * subscriptions that feed it. Both setters must be called before parse, which validates and loads
 * the file, then walks from models down to their tags and triggers. Each model is assembled in
 * locals and handed to the manager only once its children have been read, so a failing one leaves
 * nothing behind in the result lists. Those lists grow model by model and are read through the
 * getters after parse; a second parse adds to them.
 */
#include "LegacyLGRParser.h"

#include "ClampedInt.h"
#include "LoggedValueType.h"
#include "datalogger/DataLoggerManager.h"
#include "datalogger/DataLoggerModel.h"
#include "datalogger/DataLoggerModelSubscription.h"
#include "datalogger/DataLoggerTagModel.h"
#include "datalogger/DataLoggerTagSubscription.h"
#include "tags/SubscriptionFactory.h"

#include <QFile>

#include <memory>

namespace orvan {

namespace {

// Position of the CSV medium; -1 when the text names none of them.
int csvStorageIndex(const QString& option)
{
    // The position in this list is the number cast to CSVStorageType, so the order matters: "USB"
    // gives 1. The match is case-sensitive.
    static const QStringList media = { QStringLiteral("InternalMemory"), QStringLiteral("USB"),
                                       QStringLiteral("SD") };
    return media.indexOf(option);
}

bool variantTrue(const QString& text)
{
    // QVariant reads an empty text, "0" and "false" in any case as false, and every other text as
    // true.
    return QVariant(text).toBool();
}

} // namespace

LegacyLGRParser::LegacyLGRParser() = default;
// The subscriptions are held as plain pointers and are not deleted here.
LegacyLGRParser::~LegacyLGRParser() = default;

void LegacyLGRParser::setSubscriptionFactory(SubscriptionFactory& factory)
{
    // Only the address is kept, so the factory must still exist when parse runs.
    subscriptionFactory = &factory;
}

void LegacyLGRParser::setDataLoggerManager(DataLoggerManager& manager)
{
    dataLoggerManager = &manager;
}

QString LegacyLGRParser::getXSDFilePath()
{
    return QStringLiteral(":/xsd/LGR.xsd");
}

void LegacyLGRParser::parse(const QString& filePath)
{
    validateOrThrow(filePath);
    QFile file(filePath);
    loadDocument(file);
    // Checked once here, because the methods below use both pointers without testing them.
    if (!dataLoggerManager || !subscriptionFactory)
        throw QStringLiteral("LegacyLGRParser not initialized correctly");
    parseNumberOfModels(firstElement(QStringLiteral("NumberOfModels")));
}

void LegacyLGRParser::parseNumberOfModels(const QDomNode& node)
{
    // Although only a hint, the attribute is required: without it the parse throws.
    const int count = parseIntAttribute(node, QStringLiteral("value"));
    // The count only sizes the list; a hostile count must not allocate beyond the models present.
    modelNames.reserve(qBound(0, count, node.childNodes().count()));
    // Every child node counts as a model, so one without a "ModelName" throws.
    forEachChildNode(node, [this](const QDomNode& model) { parseModel(model); });
}

void LegacyLGRParser::parseModel(const QDomNode& node)
{
    // All attributes are read before the model is created, and each must be present even when its
    // value goes unused.
    const QString name = parseAttribute(node, QStringLiteral("ModelName")).toLower();
    const int logParameter = parseIntAttribute(node, QStringLiteral("LogParameter"));
    const int logType = parseIntAttribute(node, QStringLiteral("LogType"));
    const int index = parseIntAttribute(node, QStringLiteral("index"));
    const bool csvSaveOn = variantTrue(parseAttribute(node, QStringLiteral("CSVSaveOn")));
    const bool csvPerDay = variantTrue(parseAttribute(node, QStringLiteral("CSVSave1Day")));
    const bool csvPerMonth = variantTrue(parseAttribute(node, QStringLiteral("CSVSave1Month")));
    const bool csvPerStartup = variantTrue(parseAttribute(node, QStringLiteral("CSVSaveOnStartup")));
    const int blockCount = parseIntAttribute(node, QStringLiteral("MaxBlockCount"));
    const int blockSize = parseIntAttribute(node, QStringLiteral("NumberOfLogCollect"));
    const QString csvOption = parseAttribute(node, QStringLiteral("CSVSaveOption"));

    // With CSV saving off the medium is 0, whatever the option text says.
    const int csvStorage = csvSaveOn ? csvStorageIndex(csvOption) : 0;

    // Held until it is registered: a tag that throws drops the model with what was made for it.
    auto model = std::make_unique<DataLoggerModel>(name, PersistentDataHandler::StorageType(0), nullptr);
    model->setBlockCount(blockCount);
    model->setBlockSize(blockSize);
    // A "LogParameter" of 5 gives a period of 5000.
    model->setPeriod(ClampedInt::product(logParameter, 1000));
    model->setLogAsCSV(csvSaveOn);
    model->setCSVStorageType(DataLoggerModel::CSVStorageType(csvStorage));

    // The first flag set wins, day before month before startup; with none set the model keeps its
    // initial mode.
    if (csvPerDay)
        model->setCSVLogMode(DataLoggerModel::CSVLogMode(0));
    else if (csvPerMonth)
        model->setCSVLogMode(DataLoggerModel::CSVLogMode(1));
    else if (csvPerStartup)
        model->setCSVLogMode(DataLoggerModel::CSVLogMode(2));

    // Any other number leaves the log mode as the model was constructed.
    if (logType == 0 || logType == 1)
        model->setLogMode(DataLoggerModel::LogMode(logType));

    QList<DataLoggerTagModel*> tagModels;
    QStringList tagNames;
    QStringList displayNames;
    // Marks where this model's subscriptions begin. With 3 already listed and 2 added before a
    // throw, the handler deletes those 2 and keeps the first 3.
    const int firstSubscription = subscriptions.size();
    try {
        forEachChildElement(node, [&](const QDomElement& child) {
            if (child.nodeName() == QLatin1String("Tag"))
                tagModels.append(parseTag(child, *model, tagNames, displayNames));
            else if (child.nodeName() == QLatin1String("LogTriggerTag"))
                parseLogTriggerTag(child, *model);
        });
    } catch (...) {
        // Nothing else holds them: they would feed a model that is gone.
        qDeleteAll(subscriptions.mid(firstSubscription));
        // The deleted pointers must leave the list too, or getSubscriptions would hand them out.
        subscriptions.erase(subscriptions.begin() + firstSubscription, subscriptions.end());
        throw;
    }

    model->addTags(tagModels);
    // Appends the whole list as one entry, so the same position in both lists belongs to the same
    // model, in file order.
    inOrderTagNames.append(tagNames);
    inOrderDisplayNames.append(displayNames);
    dataLoggerManager->addModel(model.release());
    // The position is clamped because a list cannot be filled with gaps: index 5 with two names
    // present goes to the end.
    modelNames.insert(qBound(0, index, modelNames.size()), name);
}

DataLoggerTagModel* LegacyLGRParser::parseTag(const QDomNode& tag, DataLoggerModel& model,
                                              QStringList& tagNames, QStringList& displayNames)
{
    const QString name = parseAttribute(tag, QStringLiteral("TagName")).toLower();
    const QString comment = parseAttribute(tag, QStringLiteral("Comment"));
    const int decimals = parseIntAttribute(tag, QStringLiteral("FloatDisplayCount"));
    const bool hex = parseFlagAttribute(tag, QStringLiteral("HexDisplay"));
    const int type = loggedValueType(parseAttribute(tag, QStringLiteral("TagType")));

    // Appended in step, so a display name has the same position as its tag name; a missing
    // attribute has thrown before either grows.
    tagNames.append(name);
    displayNames.append(comment);

    model.addTagname(name);
    model.addTagValueDisplayFormat(name, decimals, hex, QMetaType::Type(type));

    auto* tagModel = new DataLoggerTagModel(name, comment, type, &model);
    tagModel->setDecimalPlaces(decimals);

    Subscription* created = subscriptionFactory->create(QStringLiteral("datalogger"), name);
    // The cast gives null when the factory returns null; the tag is then still part of the model,
    // without a subscription.
    if (auto* subscription = qobject_cast<DataLoggerTagSubscription*>(created)) {
        subscription->setDataLoggerModel(&model);
        subscriptions.append(subscription);
    }
    return tagModel;
}

// A trigger is subscribed for the model itself and adds no tag model or name. It joins the same
// subscription list, so parseModel's cleanup covers it.
void LegacyLGRParser::parseLogTriggerTag(const QDomNode& trigger, DataLoggerModel& model)
{
    const QString name = parseAttribute(trigger, QStringLiteral("TagName")).toLower();
    Subscription* created = subscriptionFactory->create(QStringLiteral("dataloggermodel"), name);
    if (auto* subscription = qobject_cast<DataLoggerModelSubscription*>(created)) {
        subscription->setDataLoggerModel(&model);
        subscriptions.append(subscription);
    }
}

QStringList* LegacyLGRParser::getModelNames()
{
    // Points at the parser's own list: it is valid only while the parser lives, and changes made
    // through it show here.
    return &modelNames;
}

QList<QStringList> LegacyLGRParser::getInOrderTagNames() const
{
    return inOrderTagNames;
}

QList<QStringList> LegacyLGRParser::getInOrderDisplayNames() const
{
    return inOrderDisplayNames;
}

QList<Subscription*> LegacyLGRParser::getSubscriptions()
{
    // The list is copied but the subscriptions are shared with it.
    return subscriptions;
}

} // namespace orvan
