/*
 * Makes and reads pictures: each factory builds a shared Data holding the pixmap and its HIMETRIC
 * size, which is worked out once from the logical pixel size and the logical DPI at that moment.
 * The accessors answer an empty pixmap or zero for the null picture. LoadFromFile reads through
 * QImageReader and hands the image to FromPixmap; Canvas makes drawing surfaces at the
 * application's device pixel ratio.
 */
#include "platform/common/Picture.h"

#include "platform/common/Error.h"
#include "platform/common/Twips.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <cmath>

namespace korvel {

namespace {

constexpr double kHimetricPerInch = 2540.0;
constexpr long kInvalidPicture = 481;

int ToHimetric(int pixels, double dpi) {
    // For example, 96 logical pixels at 96 DPI give 2540, one inch, rounded to the nearest unit.
    return static_cast<int>(std::lround(pixels * kHimetricPerInch / dpi));
}

QSize logicalSize(const QPixmap& pixmap) {
    // The pixel size divided by the device pixel ratio, so a 200x200 pixmap at ratio 2 counts as
    // 100x100.
    return pixmap.deviceIndependentSize().toSize();
}

} // namespace

Picture Picture::FromPixmap(const QPixmap& pixmap) {
    auto data = std::make_shared<Data>();
    data->pixmap = pixmap;
    const QSize logical = logicalSize(pixmap);
    data->himetricWidth = ToHimetric(logical.width(), Twips::LogicalDpiX());
    data->himetricHeight = ToHimetric(logical.height(), Twips::LogicalDpiY());
    return Picture(std::move(data));
}

QPixmap Picture::Canvas(int width, int height, const QColor& fill) {
    // Without a QGuiApplication, qApp has no device pixel ratio to give, so the ratio is 1.
    const qreal ratio = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                            ? qApp->devicePixelRatio()
                            : 1.0;
    QPixmap pixmap(QSize(width, height) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(fill);
    return pixmap;
}

Picture Picture::LoadFromFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        throw Error(errors::FileNotFound, QStringLiteral("File not found: ") + path,
                    QStringLiteral("LoadPicture"));
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the image comes out upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        throw Error(kInvalidPicture, QStringLiteral("Invalid picture: ") + path,
                    QStringLiteral("LoadPicture"));
    return FromPixmap(QPixmap::fromImage(image));
}

const QPixmap& Picture::Pixmap() const {
    static const QPixmap none;
    return m_data ? m_data->pixmap : none;
}

int Picture::PixelWidth() const {
    return m_data ? logicalSize(m_data->pixmap).width() : 0;
}
int Picture::PixelHeight() const {
    return m_data ? logicalSize(m_data->pixmap).height() : 0;
}
int Picture::Width() const {
    return m_data ? m_data->himetricWidth : 0;
}
int Picture::Height() const {
    return m_data ? m_data->himetricHeight : 0;
}

} // namespace korvel
