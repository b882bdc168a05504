/*
 * Decodes an image file at once or on first request and hands out the result under one mutex.
 * load() stores a finished picture, loadWhenDrawn() only a source, which isNull() or image() then
 * turns into pixels.
 */
#include "gui/Bitmap.h"

#include "logging/RuntimeLogging.h"

#include <QImageReader>

namespace orvan {

QImage Bitmap::decode(const Source& source)
{
    QImageReader reader(source.path);
    QImage loaded = reader.read();
    if (loaded.isNull()) {
        qCWarning(gui).noquote() << "Cannot load image" << source.path << ":" << reader.errorString();
        return QImage();
    }
    if (source.transparentBackground) {
        // Gives each pixel 32 bits with alpha, as the QRgb cast below needs.
        loaded = loaded.convertToFormat(QImage::Format_ARGB32);
        // Alpha is masked off on both sides: with #FF00FF to remove, the pixel 0xFFFF00FF compares
        // as 0x00FF00FF and becomes 0, fully transparent.
        const QRgb remove = source.removeColor.rgb() & RGB_MASK;
        for (int row = 0; row < loaded.height(); ++row) {
            auto* pixel = reinterpret_cast<QRgb*>(loaded.scanLine(row));
            for (int column = 0; column < loaded.width(); ++column) {
                if ((pixel[column] & RGB_MASK) == remove)
                    pixel[column] = 0;
            }
        }
    }
    return loaded;
}

void Bitmap::load(const Source& source)
{
    // Decoded before locking, so readers do not wait for the file.
    const QImage loaded = decode(source);
    const std::lock_guard<std::mutex> lock(mutex);
    decoded = loaded;
    decodePending = false;
}

void Bitmap::loadWhenDrawn(const Source& source)
{
    const std::lock_guard<std::mutex> lock(mutex);
    pending = source;
    decoded = QImage();
    decodePending = true;
}

void Bitmap::clear()
{
    const std::lock_guard<std::mutex> lock(mutex);
    decoded = QImage();
    decodePending = false;
}

// The caller must already hold the mutex, which is not recursive.
void Bitmap::decodeIfPending() const
{
    // Held while decoding, so that two threads asking at once read the file once.
    if (decodePending) {
        // Cleared even if decoding fails, so an unreadable file is tried once per loadWhenDrawn().
        decodePending = false;
        decoded = decode(pending);
    }
}

bool Bitmap::isNull() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    decodeIfPending();
    return decoded.isNull();
}

QImage Bitmap::image() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    decodeIfPending();
    return decoded;
}

} // namespace orvan
