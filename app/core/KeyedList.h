#pragma once

#include "platform/common/Error.h"

#include <QHash>
#include <QString>
#include <iterator>
#include <list>
#include <utility>
#include <vector>

namespace korvel {

// An ordered collection keyed by text: items
// stay in the order they were put in, a key is unique, and a key that is not
// there is a failure passed to the caller. Lookups by key and insertion or
// removal anywhere take constant time, so lists of many thousand paragraphs
// stay fast.
//
// Most lists are short (the children of one paragraph), and a hash index
// costs about a kilobyte even for a single key: a list is searched in order
// until it first grows to kIndexFrom items, and indexed from then on.
template <typename T> class KeyedList {
public:
    using value_type = std::pair<const QString, T>;

    long Count() const { return static_cast<long>(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    bool Exists(const QString& key) const { return find(key) != m_items.end(); }
    // The item under key; null when the key is not there.
    const T* Find(const QString& key) const {
        const auto found = find(key);
        return found == m_items.end() ? nullptr : &found->second;
    }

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
        if (m_indexed) m_index.remove(key);
    }
    void Clear() {
        m_items.clear();
        m_index = {};
        m_indexed = false;
    }

    std::vector<QString> Keys() const {
        std::vector<QString> keys;
        keys.reserve(m_items.size());
        for (const auto& item : m_items)
            keys.push_back(item.first);
        return keys;
    }

    // Where the item under key stands, for walking on from it; end() when the
    // key is not there.
    auto position(const QString& key) const { return typename Items::const_iterator(find(key)); }

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    using Items = std::list<value_type>;
    static constexpr std::size_t kIndexFrom = 16;

    typename Items::iterator find(const QString& key) const {
        auto& items = const_cast<Items&>(m_items);
        if (m_indexed) {
            const auto found = m_index.constFind(key);
            return found == m_index.constEnd() ? items.end() : *found;
        }
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->first == key) return it;
        return items.end();
    }
    typename Items::iterator at(const QString& key) const {
        const auto found = find(key);
        if (found == m_items.end())
            throw Error(errors::InvalidProcedureCall,
                        QStringLiteral("Invalid procedure call or argument"),
                        QStringLiteral("Collection"));
        return found;
    }
    void requireNew(const QString& key) const {
        if (Exists(key))
            throw Error(
                errors::KeyNotUnique,
                QStringLiteral("This key is already associated with an element of this collection"),
                QStringLiteral("Collection"));
    }
    void insertAt(typename Items::iterator pos, const QString& key, T value) {
        auto it = m_items.emplace(pos, key, std::move(value));
        if (m_indexed) {
            m_index.insert(key, it);
        } else if (m_items.size() >= kIndexFrom) {
            m_index.reserve(static_cast<qsizetype>(m_items.size()));
            for (auto i = m_items.begin(); i != m_items.end(); ++i)
                m_index.insert(i->first, i);
            m_indexed = true;
        }
    }

    Items m_items;
    QHash<QString, typename Items::iterator> m_index;
    bool m_indexed = false;
};

} // namespace korvel
