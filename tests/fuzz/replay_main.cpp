// Feeds every file below the given directories to the fuzz target of a kind, as the fuzzer
// would: fuzz_replay KIND DIRECTORY... Crashes and leaks end it through the sanitizers, or a
// signal; otherwise it prints how many inputs ran.

#include "FuzzTarget.h"

#include <QDirIterator>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s KIND DIRECTORY...\n", argv[0]);
        return 2;
    }
    const QString kind = QString::fromLocal8Bit(argv[1]);
    const QStringList directories = [&] {
        QStringList list;
        for (int i = 2; i < argc; ++i)
            list.append(QString::fromLocal8Bit(argv[i]));
        return list;
    }();
    orvan::fuzz::initialize(&argc, &argv);
    if (!orvan::fuzz::kinds().contains(kind)) {
        std::fprintf(stderr, "unknown kind %s\n", argv[1]);
        return 2;
    }
    int inputs = 0;
    for (const QString& directory : directories) {
        QDirIterator it(directory, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            orvan::fuzz::run(kind, file.readAll());
            ++inputs;
        }
    }
    std::printf("%d inputs of kind %s replayed\n", inputs, argv[1]);
    return inputs > 0 ? 0 : 1;
}
