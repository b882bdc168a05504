#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickImageProvider>

#include <mutex>

namespace orvan {

class ImageProperties;

// The image provider "bitmaps": serves each registered bitmap under its relative path,
// with its remove colour made transparent ("image://bitmaps/<relative path>").
class ImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char* providerId = "bitmaps";

    ImageProvider();

    void addImageProperties(const QString& relativePath, ImageProperties& properties);
    ImageProperties* getImageProperties(const QString& relativePath) const;
    int count() const;

    QPixmap requestPixmap(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    mutable std::mutex mutex; // requests may come from the image loader threads
    QHash<QString, QPointer<ImageProperties>> images;
};

} // namespace orvan
