#pragma once

#include "LegacyBaseFileParser.h"

#include <QHash>
#include <QList>

class Script;
class ScriptManager;

namespace orvan {

class SecurityManager;
class Subscription;

// Reads the security file: registers one user per entry, with the source of its login and
// logout commands, and prepares a subscription for every tag those commands read.
class LegacySECParser : public LegacyBaseFileParser
{
public:
    LegacySECParser(SecurityManager* securityManager, ScriptManager* scriptManager);
    ~LegacySECParser() override;

    void insertCommandScripts(const QHash<int, Script*>& scripts);
    void parse(const QString& filePath) override;
    QList<Subscription*> getSubscriptions() const;
    QString getXSDFilePath() override;

private:
    // The command stored under index, or null.
    Script* commandScript(int index) const;
    void subscribeUsedTags(const Script* script);

    QHash<int, Script*> commandScripts;
    QList<Subscription*> subscriptions;
    SecurityManager* securityManager;
};

} // namespace orvan
