#pragma once

#include "platform/common/Picture.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace korvel {

// A picture list: pictures addressed by position from 1 (or by an optional
// key). Every read of a position gives the same picture object, so a cell or
// a button can be told by the picture it shows.
class ImageList : public QObject {
    Q_OBJECT
public:
    explicit ImageList(QObject* parent = nullptr);

    int Count() const { return static_cast<int>(m_items.size()); }
    // Appends, or inserts at a position from 1 to Count() + 1; gives the
    // position. A key, when given, must be unique in the list (Error 35602).
    int Add(const Picture& picture, const QString& key = {}, int index = 0);
    void Remove(int index);
    void Clear();

    // Error 35600 for a position outside 1..Count(), 35601 for an unknown key.
    Picture Item(int index) const;
    Picture Item(const QString& key) const;
    QString Key(int index) const;
    // Position of a picture of this list, 0 when it holds none such.
    int IndexOf(const Picture& picture) const;

    // Size of the list's pictures in pixels: the first picture's unless set.
    int ImageWidth() const;
    int ImageHeight() const;
    void setImageWidth(int pixels) { m_width = pixels; }
    void setImageHeight(int pixels) { m_height = pixels; }

signals:
    void Changed();

private:
    struct Entry {
        Picture picture;
        QString key;
    };
    int CheckIndex(int index) const;

    QVector<Entry> m_items;
    int m_width = 0;
    int m_height = 0;
};

} // namespace korvel
