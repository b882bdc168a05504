/*
 * Turns the user entries of a loaded document into SecurityUser objects and hands each one to the
 * security manager. Command scripts come in by index through insertCommandScripts, which has to
 * run before parse, because a missing index just leaves the user without that command. The
 * subscriptions gathered on the way are read with getSubscriptions afterwards.
 */
#include "LegacySECParser.h"

#include "scripts/Script.h"
#include "scripts/ScriptManager.h"
#include "security/SecurityManager.h"
#include "security/SecurityUser.h"
#include "tags/Subscription.h"

#include <QFile>

namespace orvan {

LegacySECParser::LegacySECParser(SecurityManager* securityManager, ScriptManager* scriptManager)
    : securityManager(securityManager)
{
    // The security manager asks for login and logout commands; the script manager runs them.
    if (securityManager && scriptManager) {
        // The connection lives as long as both managers do, not this parser. A second parser built
        // on the same pair would connect them again, and each request would then arrive twice.
        QObject::connect(securityManager, &SecurityManager::runCmd,
                         scriptManager, &ScriptManager::runCmd);
    }
}

LegacySECParser::~LegacySECParser() = default;

void LegacySECParser::insertCommandScripts(const QHash<int, Script*>& scripts)
{
    commandScripts = scripts;
}

QList<Subscription*> LegacySECParser::getSubscriptions() const
{
    return subscriptions;
}

QString LegacySECParser::getXSDFilePath()
{
    return QString();
}

Script* LegacySECParser::commandScript(int index) const
{
    return commandScripts.value(index, nullptr);
}

// Names are not merged across calls: two users sharing one login command get a subscription each
// for its tags.
void LegacySECParser::subscribeUsedTags(const Script* script)
{
    const QStringList tagNames = script->getUsedTags();
    for (const QString& tagName : tagNames)
        subscriptions.append(new Subscription(tagName, nullptr, nullptr));
}

void LegacySECParser::parse(const QString& filePath)
{
    QFile file(filePath);
    loadDocument(file);
    // Thrown as a QString, before any user is made.
    if (!securityManager)
        throw QStringLiteral("LegacySECParser not initialized correctly");

    const QDomNode userList = firstElement(QStringLiteral("UserLists"));
    // Every child node is one user, so a comment fails on its missing "UserID".
    forEachChildNode(userList, [this](const QDomNode& node) {
        const QString userId = parseAttribute(node, QStringLiteral("UserID"));
        // Handed straight to the user, which keeps only a salted hash; never log it.
        const QString password = parseAttribute(node, QStringLiteral("UserPW"));
        const int level = parseIntAttribute(node, QStringLiteral("Level"));
        const int loginAction = parseIntAttribute(node, QStringLiteral("LoginAction"));
        const int logoutAction = parseIntAttribute(node, QStringLiteral("LogoutAction"));

        // Made only once all five attributes are read, so an entry that fails there leaves no
        // half-built user; users registered before it stay.
        auto* user = new SecurityUser(userId, password, level);
        if (const Script* login = commandScript(loginAction)) {
            user->setLoginCmd(login->getScript());
            subscribeUsedTags(login);
        }
        if (const Script* logout = commandScript(logoutAction)) {
            user->setLogoutCmd(logout->getScript());
            subscribeUsedTags(logout);
        }
        securityManager->registerUser(user);
    });
    file.close();
}

} // namespace orvan
