#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <mutex>

namespace orvan {

// The pixels of one project bitmap and how to read them. Shared between the image
// properties that own it on the GUI thread and the image provider, which serves it from the
// scene's image loading threads and holds it while it does, so a page may go at any time.
// Thread-safe.
class Bitmap
{
public:
    struct Source
    {
        QString path;
        bool transparentBackground = false;
        QColor removeColor;
    };

    // Reads the file now; a file that cannot be read leaves no picture and warns.
    void load(const Source& source);
    // Reads the file when first asked for.
    void loadWhenDrawn(const Source& source);
    void clear();

    bool isNull() const;
    QImage image() const;

private:
    static QImage decode(const Source& source);
    void decodeIfPending() const;

    mutable std::mutex mutex;
    Source pending;
    mutable QImage decoded;
    mutable bool decodePending = false;
};

} // namespace orvan
