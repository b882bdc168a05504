#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickImageProvider>

#include <memory>
#include <mutex>

namespace orvan {

class Bitmap;
class ImageProperties;

// The image provider "bitmaps": serves each registered bitmap under its relative path,
// with its remove colour made transparent ("image://bitmaps/<relative path>").
// It holds the pixels it serves, not the image properties: a request on an image loading
// thread keeps them alive while the GUI thread deletes the page they belong to.
class ImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char* providerId = "bitmaps";

    ImageProvider();

    // GUI thread.
    void addImageProperties(const QString& relativePath, ImageProperties& properties);
    ImageProperties* getImageProperties(const QString& relativePath) const;
    int count() const;

    // Any thread.
    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    struct Entry
    {
        QPointer<ImageProperties> properties; // read on the GUI thread only
        std::weak_ptr<const Bitmap> bitmap;   // gone with its image properties
    };
    std::shared_ptr<const Bitmap> findBitmap(const QString& relativePath) const;

    mutable std::mutex mutex; // requests may come from the image loader threads
    QHash<QString, Entry> images;
};

} // namespace orvan
