#pragma once

#include "platform/common/Error.h"

#include <QHash>
#include <QString>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

namespace korvel {

// An ordered collection keyed by text, as the system's collections are: items
// stay in the order they were put in, a key is unique, and a key that is not
// there is a failure passed to the caller. Lookups by key and insertion or
// removal anywhere take constant time, so lists of many thousand paragraphs
// stay fast.
template <typename T> class KeyedList {
public:
    using value_type = std::pair<const QString, T>;

    long Count() const { return static_cast<long>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    bool Exists(const QString& key) const { return m_index.contains(key); }

    // Error 5 when the key is not there.
    T& Item(const QString& key) { return at(key)->second; }
    const T& Item(const QString& key) const { return at(key)->second; }

    // Error 457 when the key is already there.
    void Add(const QString& key, T value) {
        requireNew(key);
        insertAt(m_items.end(), key, std::move(value));
    }
    // Puts the item first.
    void AddFirst(const QString& key, T value) {
        requireNew(key);
        insertAt(m_items.begin(), key, std::move(value));
    }
    // Puts the item right after the item under afterKey; error 5 when that is
    // missing, error 457 when key is already there. Nothing changes on failure.
    void AddAfter(const QString& key, T value, const QString& afterKey) {
        auto after = at(afterKey);
        requireNew(key);
        insertAt(std::next(after), key, std::move(value));
    }
    // Error 5 when the key is not there.
    void Remove(const QString& key) {
        auto it = at(key);
        m_items.erase(it);
        m_index.remove(key);
    }
    void Clear() {
        m_items.clear();
        m_index.clear();
    }

    std::vector<QString> Keys() const {
        std::vector<QString> keys;
        keys.reserve(m_items.size());
        for (const auto& item : m_items)
            keys.push_back(item.first);
        return keys;
    }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    using Items = std::list<value_type>;

    typename Items::iterator at(const QString& key) const {
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd())
            throw Error(errors::InvalidProcedureCall,
                        QStringLiteral("Invalid procedure call or argument"),
                        QStringLiteral("Collection"));
        return *found;
    }
    void requireNew(const QString& key) const {
        if (m_index.contains(key))
            throw Error(
                errors::KeyNotUnique,
                QStringLiteral("This key is already associated with an element of this collection"),
                QStringLiteral("Collection"));
    }
    void insertAt(typename Items::iterator pos, const QString& key, T value) {
        auto it = m_items.emplace(pos, key, std::move(value));
        m_index.insert(key, it);
    }

    Items m_items;
    QHash<QString, typename Items::iterator> m_index;
};

} // namespace korvel
