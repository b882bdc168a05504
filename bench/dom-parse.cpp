// The baseline of the load benchmark: reads every project file of a directory and builds its
// DOM with QDomDocument::setContent, one file after another on one thread, and nothing else.

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        QTextStream(stderr) << "usage: dom-parse PROJECT_DIR\n";
        return 2;
    }
    const QDir directory(QString::fromLocal8Bit(argv[1]));
    int elements = 0;
    for (const QString& entry : directory.entryList({QStringLiteral("*.xml")}, QDir::Files)) {
        QFile file(directory.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QDomDocument document;
        if (!document.setContent(file.readAll()))
            return 1;
        // Touch the result, so the parse cannot be skipped.
        elements += document.documentElement().childNodes().count();
    }
    QTextStream(stdout) << elements << '\n';
    return 0;
}
