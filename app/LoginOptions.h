#pragma once

#include <QCommandLineOption>
#include <QString>

class QCommandLineParser;

namespace orvan {

class Panel;

// The option of the panel's logins: --idle-logout SECONDS, the time without touches after
// which the user is logged out (ten minutes when not given, 0 for never).
class LoginOptions
{
public:
    LoginOptions();

    void addTo(QCommandLineParser& parser) const;
    // False, with the reason, for a time that is not a whole number of seconds.
    bool read(const QCommandLineParser& parser, QString& error);
    void applyTo(Panel& panel) const;

private:
    QCommandLineOption idleOption;
    int idleSeconds;
};

} // namespace orvan
