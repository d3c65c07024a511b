#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>
#include <memory>

namespace korvel {

// A picture handle. Copies of a handle share one picture, and two handles are
// equal only when they share it: callers tell a grid cell or a button by the
// very picture it shows, never by looking alike.
class Picture {
public:
    Picture() = default;

    // A pixmap's size counts in logical pixels: one drawn at the screen's
    // device pixel ratio (see Canvas) takes the room of its logical size.
    static Picture FromPixmap(const QPixmap& pixmap);
    // An empty pixmap of the given logical size at the highest device pixel
    // ratio of the screens, so that what is drawn on it stays sharp there.
    static QPixmap Canvas(int width, int height, const QColor& fill);
    // Throws Error 53 when the file is missing and 481 when it holds no
    // picture that can be read.
    static Picture LoadFromFile(const QString& path);

    bool IsNull() const { return !m_data; }
    explicit operator bool() const { return !IsNull(); }
    // An empty pixmap for the null picture.
    const QPixmap& Pixmap() const;

    // Size in logical pixels.
    int PixelWidth() const;
    int PixelHeight() const;
    // Size in HIMETRIC (hundredths of a millimetre), from the pixels at the
    // logical DPI in force when the picture was made.
    int Width() const;
    int Height() const;
    // The system sizes a picture by its HIMETRIC size divided by 1.75, which
    // gives roughly twips.
    double ScaledWidth() const { return Width() / 1.75; }
    double ScaledHeight() const { return Height() / 1.75; }

    friend bool operator==(const Picture& a, const Picture& b) { return a.m_data == b.m_data; }
    friend bool operator!=(const Picture& a, const Picture& b) { return !(a == b); }

private:
    struct Data {
        QPixmap pixmap;
        int himetricWidth = 0;
        int himetricHeight = 0;
    };
    explicit Picture(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}

    std::shared_ptr<const Data> m_data;
};

} // namespace korvel
