/*
 * Reads the two endpoints from the command line and brings up the remote view they ask for. The
 * calls go in the order addTo(), parsing, read(), start(). A port of zero stands for an option
 * that was not given, and start() does nothing without a view port, even if a web port is set.
 */
#include "RemoteViewOptions.h"

#include "CommandLine.h"
#include "Panel.h"
#include "RemoteView.h"

#include <QCommandLineParser>
#include <QQuickWindow>

namespace orvan {

RemoteViewOptions::RemoteViewOptions()
    : viewOption(QStringLiteral("remote-view"),
                 QStringLiteral("Serve the panel window to VNC viewers on [ADDRESS:]PORT (default address: loopback)."),
                 QStringLiteral("address:port"))
    , webOption(QStringLiteral("remote-web"),
                QStringLiteral("Serve the remote view's browser page on [ADDRESS:]PORT (default address: loopback)."),
                QStringLiteral("address:port"))
{
}

// Defined here because the unique_ptr needs the complete RemoteView to delete it, and the header
// only declares that class.
RemoteViewOptions::~RemoteViewOptions() = default;

void RemoteViewOptions::addTo(QCommandLineParser& parser) const
{
    parser.addOptions({ viewOption, webOption });
}

bool RemoteViewOptions::read(const QCommandLineParser& parser, QString& error)
{
    const QPair<const QCommandLineOption*, QPair<QHostAddress*, quint16*>> endpoints[] = {
        { &viewOption, { &viewAddress, &viewPort } },
        { &webOption, { &webAddress, &webPort } },
    };
    for (const auto& endpoint : endpoints) {
        const QCommandLineOption& option = *endpoint.first;
        if (parser.isSet(option)
            && !CommandLine::parseEndpoint(parser.value(option), *endpoint.second.first, *endpoint.second.second)) {
            error = QStringLiteral("--%1 takes [ADDRESS:]PORT, not %2").arg(option.names().constFirst(), parser.value(option));
            return false;
        }
    }
    // The test for a nonzero port matters: with neither option given, both ports are zero and both
    // addresses equal, which would be refused as a clash.
    if (viewPort && viewPort == webPort && viewAddress == webAddress) {
        error = QStringLiteral("--remote-web needs a port of its own, not the one of --remote-view");
        return false;
    }
    return true;
}

void RemoteViewOptions::start(Panel& panel, const QByteArray& writeToken)
{
    if (!viewPort)
        return;
    // With no root object, or one that is not a window, the pointer is null and
    // RemoteView::start() reports the error.
    remoteView = std::make_unique<RemoteView>(qobject_cast<QQuickWindow*>(panel.engine()->rootObjects().value(0)));
    QString error;
    if (!remoteView->start(viewAddress, viewPort, error)) {
        panel.addWarning(QStringLiteral("Remote view: ") + error);
        remoteView.reset();
    } else if (webPort && !remoteView->startWeb(webAddress, webPort, writeToken, error)) {
        // The view is kept here, so VNC viewers are still served without the page.
        panel.addWarning(QStringLiteral("Remote view: ") + error);
    }
}

} // namespace orvan
