#pragma once

#include "LegacyBaseFileParser.h"

#include <QList>

class ScriptManager;

namespace orvan {

class PageManager;
class Subscription;

// Reads the system data file: ties page navigation to the six system data tags through a
// current-page action and the page and popup subscriptions the file switches on.
class LegacySDFParser : public LegacyBaseFileParser
{
public:
    LegacySDFParser();
    ~LegacySDFParser() override;

    void setPageManager(PageManager* pageManager);
    void setScriptManager(ScriptManager* scriptManager);

    void parse(const QString& filePath) override;
    QString getXSDFilePath() override;

    QList<Subscription*> getSubscriptions();

    void parseZolmetSystemDataFile(const QDomNode& root);

private:
    PageManager* pageManager = nullptr;
    ScriptManager* scriptManager = nullptr;
    QList<Subscription*> subscriptions;
};

} // namespace orvan
