/*
 * Keeps an ordered list of pictures with optional unique keys, addressed by positions from 1.
 * CheckIndex turns a position into a vector slot or throws, and Remove, Item and Key all go
 * through it. Add checks the picture, the key and the position before touching the list, so a
 * failed Add throws without a change and without Changed.
 */
#include "platform/controls/ImageList.h"

#include "platform/controls/ControlErrors.h"

namespace korvel {

ImageList::ImageList(QObject* parent) : QObject(parent) {}

int ImageList::Add(const Picture& picture, const QString& key, int index) {
    if (picture.IsNull())
        throw Error(controlerrors::InvalidPicture, QStringLiteral("Invalid picture"),
                    QStringLiteral("ImageList"));
    // An empty key is never checked against others, so any number of pictures may go without one.
    if (!key.isEmpty()) {
        for (const auto& item : m_items)
            if (item.key == key)
                throw Error(controlerrors::KeyNotUnique,
                            QStringLiteral("Key is not unique in collection: ") + key,
                            QStringLiteral("ImageList"));
    }
    // Index 0 means append: with three pictures it becomes 4, which the range check accepts as
    // Count() + 1.
    if (index == 0) index = Count() + 1;
    if (index < 1 || index > Count() + 1)
        throw Error(controlerrors::IndexOutOfBounds, QStringLiteral("Index out of bounds"),
                    QStringLiteral("ImageList"));
    // Positions count from 1 and slots from 0, so position 2 goes into slot 1 and pushes the later
    // pictures back.
    m_items.insert(index - 1, Entry{picture, key});
    emit Changed();
    return index;
}

void ImageList::Remove(int index) {
    m_items.removeAt(CheckIndex(index));
    emit Changed();
}

void ImageList::Clear() {
    m_items.clear();
    emit Changed();
}

int ImageList::CheckIndex(int index) const {
    if (index < 1 || index > Count())
        throw Error(controlerrors::IndexOutOfBounds,
                    QStringLiteral("Index out of bounds: picture %1 of %2").arg(index).arg(Count()),
                    QStringLiteral("ImageList"));
    return index - 1;
}

Picture ImageList::Item(int index) const {
    return m_items[CheckIndex(index)].picture;
}

Picture ImageList::Item(const QString& key) const {
    // An empty key matches nothing, not even an entry stored without a key, and ends in the
    // not-found error.
    for (const auto& item : m_items)
        if (!key.isEmpty() && item.key == key) return item.picture;
    throw Error(controlerrors::ElementNotFound, QStringLiteral("Element not found: ") + key,
                QStringLiteral("ImageList"));
}

QString ImageList::Key(int index) const {
    return m_items[CheckIndex(index)].key;
}

int ImageList::IndexOf(const Picture& picture) const {
    // Positions start at 1, so 0 is free to mean not found; an empty picture is never looked for.
    if (picture.IsNull()) return 0;
    for (int i = 0; i < Count(); ++i)
        if (m_items[i].picture == picture) return i + 1;
    return 0;
}

int ImageList::ImageWidth() const {
    // A set size above 0 wins; with no size set and no pictures the answer is 0.
    if (m_width > 0 || m_items.isEmpty()) return m_width;
    return m_items.front().picture.PixelWidth();
}

int ImageList::ImageHeight() const {
    if (m_height > 0 || m_items.isEmpty()) return m_height;
    return m_items.front().picture.PixelHeight();
}

} // namespace korvel
