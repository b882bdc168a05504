// The least a panel builder writes: a window with "content", one runtime, one load, start, and
// a stop on SIGTERM (a service manager's), SIGINT or SIGHUP that loses nothing.
//   orvan-embed PROJECT_DIR [TAG...]
// prints each named tag's value once the project runs and whenever it changes, and "stopped"
// once a stop signal stopped the runtime.
#include <orvan/Runtime.h>
#include <orvan/gui/PageManager.h>
#include <orvan/lifecycle/SignalWatcher.h>
#include <orvan/tags/Tag.h>
#include <orvan/tags/TagManager.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        QTextStream(stderr) << "usage: orvan-embed PROJECT_DIR [TAG...]\n";
        return 2;
    }

    orvan::Runtime runtime;
    runtime.engine()->load(QUrl(QStringLiteral("qrc:/Window.qml")));
    auto* window = qobject_cast<QQuickWindow*>(runtime.engine()->rootObjects().value(0));
    if (!window)
        return 1;
    window->show();

    if (!runtime.load(arguments.at(1)))
        QTextStream(stderr) << "the load stopped; the warnings above say why\n";
    // Scripts, devices and servers run from here on, until a stop signal or the destructor.
    runtime.start();
    orvan::SignalWatcher stopSignals;
    QObject::connect(&stopSignals, &orvan::SignalWatcher::stopRequested, &app, [&runtime, &app] {
        runtime.stop();
        QTextStream(stdout) << "stopped\n" << Qt::flush;
        app.quit();
    });
    QTextStream(stdout) << "Project " << runtime.projectUuid().toString(QUuid::WithoutBraces)
                        << " loaded, showing page \"" << runtime.pageManager()->currentPageName() << "\"\n"
                        << Qt::flush;

    for (const QString& name : arguments.mid(2)) {
        orvan::Tag* tag = runtime.tagManager()->getTag(name.toLower());
        if (!tag) {
            QTextStream(stderr) << "no tag named " << name << '\n';
            continue;
        }
        const auto print = [name](const QVariant& value) {
            QTextStream(stdout) << name << " = " << value.toString() << '\n' << Qt::flush;
        };
        print(tag->getValue());
        // Values may change on the devices' and scripts' threads; this prints on the GUI thread.
        QObject::connect(tag, &orvan::Tag::valueChanged, &app, print);
    }
    return app.exec();
}
