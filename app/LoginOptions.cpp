/*
 * Carries the idle logout time from the command line to the panel. It starts at the default, and
 * read() replaces it only with a valid value, so applyTo() has a usable time either way.
 */
#include "LoginOptions.h"

#include "Panel.h"
#include "security/IdleLogout.h"

#include <QCommandLineParser>

namespace orvan {

LoginOptions::LoginOptions()
    : idleOption(QStringLiteral("idle-logout"),
                 QStringLiteral("Log the user out after SECONDS without touches (default 600, 0 never)."),
                 QStringLiteral("seconds"))
    , idleSeconds(IdleLogout::DefaultSeconds)
{
}

void LoginOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOption(idleOption);
}

bool LoginOptions::read(const QCommandLineParser& parser, QString& error)
{
    if (!parser.isSet(idleOption))
        return true;
    bool ok = false;
    const int seconds = parser.value(idleOption).toInt(&ok);
    // toInt() gives 0 for text it cannot read, so without testing ok "abc" would mean never.
    if (!ok || seconds < 0) {
        error = QStringLiteral("--idle-logout takes a number of seconds (0 for never), not ") + parser.value(idleOption);
        return false;
    }
    idleSeconds = seconds;
    return true;
}

void LoginOptions::applyTo(Panel& panel) const
{
    panel.setIdleLogoutSeconds(idleSeconds);
}

} // namespace orvan
