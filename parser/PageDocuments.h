#pragma once

#include <QDomDocument>
#include <QHash>
#include <QString>
#include <QVector>

#include <functional>
#include <mutex>

namespace orvan {

// The page files of one load, each validated and read once. A page embedded by page links
// on many pages (or many times over) is built from the document kept here, not read again.
class PageDocuments
{
public:
    using Reader = std::function<QDomDocument(const QString& filePath)>;

    // The document of the file: read with reader the first time it is asked for, kept after.
    // What the reader threw is kept too and thrown again on every later request.
    QDomDocument document(const QString& filePath, const Reader& reader);

    // What the page links and trends of a page file are, taken from its document once.
    struct LinkOutline
    {
        struct Link
        {
            QString controlType;
            QString pageType;
            int pageNumber = 0;
        };
        // Inside the project directory (symbolic links resolved): only then is it opened.
        bool inside = false;
        // Opened, validated and read without failure.
        bool readable = false;
        bool holdsTrend = false;
        QVector<Link> links;
    };
    // The outline of the file, which belongs to the project in projectDirectory; read with
    // reader when its document is not kept.
    LinkOutline linkOutline(const QString& filePath, const QString& projectDirectory, const Reader& reader);

    // How many files were read (failed reads included).
    int readCount() const;

    // Forgets the document of the file unless document() asked for it more than once (reading
    // its outline does not count): a page that only its own parse used costs no memory for the
    // rest of the load. Asked for again (a
    // later page links to it), it is read again. Returns the document forgotten, for the caller
    // to free where it likes.
    QDomDocument releaseUnshared(const QString& filePath);

private:
    // The document as document() gives it; only a counted request keeps it past releaseUnshared.
    QDomDocument fetch(const QString& filePath, const Reader& reader, bool counted);

    struct Entry
    {
        QDomDocument document;
        QString error;
        bool failed = false;
        int requests = 0;
    };

    mutable std::mutex mutex;
    QHash<QString, Entry> entries;
    QHash<QString, LinkOutline> outlines;
    int reads = 0;
};

} // namespace orvan
