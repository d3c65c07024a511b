/*
 * Answers key and value queries from a text file laid out as a registry export, re-reading and
 * parsing the whole file on every call. storeText decodes the bytes, and readStore walks the lines
 * into a map of case-folded key and value names, using parseData to turn each value's data into a
 * Value. OpenKey and QueryValue then look up the full key built from the root's name. The file's
 * path is the only shared state: a set path wins, otherwise the settings folder decides.
 */
#include "platform/registry/Registry.h"

#include "platform/common/RegularFile.h"
#include "platform/settings/Settings.h"

#include <QHash>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace korvel::registry {
namespace {

// Path set by SetStoreFile; while it is empty, StoreFile derives one from the settings folder.
QString g_storeFile;

// Only the five known roots have a name; any other number gives an empty name, which the queries
// report as a missing key.
QString rootName(long root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
        return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
        return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
        return QStringLiteral("HKEY_USERS");
    case HKEY_CURRENT_CONFIG:
        return QStringLiteral("HKEY_CURRENT_CONFIG");
    default:
        return {};
    }
}

// Drops empty parts, trims each part and case-folds the result, so a header and a query for the
// same key meet even with doubled backslashes, blanks around parts or a different case.
QString normalKey(const QString& key) {
    QStringList parts = key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    for (QString& p : parts)
        p = p.trimmed();
    return parts.join(QLatin1Char('\\')).toCaseFolded();
}

// A quoted text starting at pos (on its opening quote); the position after the
// closing quote goes to end. Nothing when it is not closed.
std::optional<QString> quoted(const QString& line, int pos, int* end) {
    QString text;
    for (int i = pos + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('"')) {
            *end = i + 1;
            return text;
        }
        // An escaped quote is taken as text and does not close it; backslash-0 gives a NUL, and
        // any other escaped character stands for itself.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar next = line[++i];
            text += next == QLatin1Char('0') ? QChar(0) : next;
        } else {
            text += c;
        }
    }
    return std::nullopt;
}

std::optional<QByteArray> hexBytes(const QString& list) {
    QByteArray bytes;
    for (const QString& part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        // Each comma-separated part must be a hex number no greater than 0xFF; one bad part
        // refuses the whole list.
        const uint b = part.trimmed().toUInt(&ok, 16);
        if (!ok || b > 0xFF) return std::nullopt;
        bytes.append(static_cast<char>(b));
    }
    return bytes;
}

std::optional<Value> parseData(const QString& data) {
    Value v;
    if (data.startsWith(QLatin1Char('"'))) {
        int end = 0;
        const auto text = quoted(data, 0, &end);
        // Nothing may follow the closing quote. The NUL is appended so that the text's size counts
        // it, as QueryValue's buffer check expects.
        if (!text || !data.mid(end).trimmed().isEmpty()) return std::nullopt;
        v.type = REG_SZ;
        v.text = *text + QChar(0);
        return v;
    }
    if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        const QString digits = data.mid(6).trimmed();
        bool ok = false;
        const uint number = digits.toUInt(&ok, 16);
        // More than eight digits are refused so the number fits four bytes. For example,
        // dword:0000002a gives 42, stored as the bytes 2a 00 00 00.
        if (!ok || digits.size() > 8) return std::nullopt;
        v.type = REG_DWORD;
        for (int i = 0; i < 4; ++i)
            v.bytes.append(static_cast<char>((number >> (8 * i)) & 0xFF));
        return v;
    }
    if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
        const int colon = data.indexOf(QLatin1Char(':'));
        if (colon < 0) return std::nullopt;
        // The tag between hex and the colon names the type in hex. No tag keeps REG_BINARY, hex(7)
        // gives REG_MULTI_SZ, and a tag without parentheses or with a non-hex number is refused.
        const QString tag = data.left(colon).mid(3);
        v.type = REG_BINARY;
        if (!tag.isEmpty()) {
            bool ok = false;
            if (!tag.startsWith(QLatin1Char('(')) || !tag.endsWith(QLatin1Char(')')))
                return std::nullopt;
            v.type = tag.mid(1, tag.size() - 2).toInt(&ok, 16);
            if (!ok) return std::nullopt;
        }
        const auto bytes = hexBytes(data.mid(colon + 1));
        if (!bytes) return std::nullopt;
        v.bytes = *bytes;
        // Only REG_SZ is turned into text: an odd last byte is dropped and no NUL is added.
        // REG_EXPAND_SZ and REG_MULTI_SZ keep their bytes.
        if (v.type == REG_SZ) {
            // A text given as its bytes: UTF-16, lowest byte first.
            v.text =
                QString(reinterpret_cast<const QChar*>(v.bytes.constData()), v.bytes.size() / 2);
            v.bytes.clear();
        }
        return v;
    }
    return std::nullopt;
}

// The store's text. Registry exports are UTF-16 with a byte-order mark; a
// store written by hand is UTF-8, with or without one. The bytes are read as
// they are: line ends are handled by the lines' trimming, and a text-mode read
// would drop carriage-return bytes out of UTF-16 characters.
QString storeText() {
    const auto content = ReadRegularFile(Registry::StoreFile());
    if (!content) return {};
    const QByteArray& bytes = *content;
    // encodingForData decides from a byte-order mark; without one it gives no value and UTF-8 is
    // used. When ReadRegularFile gives nothing, the text and so the store are empty.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decode(encoding.value_or(QStringConverter::Utf8));
    return decode(bytes);
}

// Key (case-folded full name) -> value name (case-folded) -> value. Read anew
// for every query, so that a change to the store is seen at once.
using Store = QHash<QString, QHash<QString, Value>>;

Store readStore() {
    Store store;
    QString section;
    bool inSection = false;
    const QStringList lines = storeText().split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        // A header with an empty name closes the current key, so its value lines are skipped until
        // the next good header. store[section] makes a key with no values still exist for OpenKey.
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = normalKey(line.mid(1, line.size() - 2));
            inSection = !section.isEmpty();
            if (inSection) store[section];
            continue;
        }
        if (!inSection) continue;
        QString name;
        int afterName = 0;
        // @ is the default value, stored under the empty name. A later line for the same name
        // replaces the earlier one, and a repeated header adds to the same key.
        if (line.startsWith(QLatin1Char('@'))) {
            afterName = 1;
        } else if (line.startsWith(QLatin1Char('"'))) {
            const auto n = quoted(line, 0, &afterName);
            if (!n) continue;
            name = *n;
        } else {
            continue;
        }
        const QString rest = line.mid(afterName).trimmed();
        if (!rest.startsWith(QLatin1Char('='))) continue;
        if (const auto value = parseData(rest.mid(1).trimmed()))
            store[section][name.toCaseFolded()] = *value;
    }
    return store;
}

QString fullKey(long root, const QString& keyName) {
    const QString r = rootName(root);
    if (r.isEmpty()) return {};
    return normalKey(r + QLatin1Char('\\') + keyName);
}

} // namespace

long Registry::OpenKey(long root, const QString& keyName) {
    const QString key = fullKey(root, keyName);
    if (key.isEmpty()) return ERROR_FILE_NOT_FOUND;
    return readStore().contains(key) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

long Registry::QueryValue(long root, const QString& keyName, const QString& valueName,
                          int bufferSize, Value* value) {
    const QString key = fullKey(root, keyName);
    if (key.isEmpty()) return ERROR_FILE_NOT_FOUND;
    const Store store = readStore();
    const auto k = store.constFind(key);
    if (k == store.constEnd()) return ERROR_FILE_NOT_FOUND;
    const auto v = k->constFind(valueName.toCaseFolded());
    if (v == k->constEnd()) return ERROR_FILE_NOT_FOUND;
    // A text's size counts its closing NUL. For example, "/usr/bin/tool" has size 14, so a buffer
    // of 13 gives ERROR_MORE_DATA and 14 succeeds. A null value pointer gets only the result code.
    const qsizetype size = v->type == REG_SZ ? v->text.size() : v->bytes.size();
    if (size > bufferSize) return ERROR_MORE_DATA;
    if (value) *value = *v;
    return ERROR_SUCCESS;
}

QString Registry::StoreFile() {
    return g_storeFile.isEmpty() ? SettingsFolder() + QStringLiteral("/registry.ini") : g_storeFile;
}

void Registry::SetStoreFile(const QString& path) {
    g_storeFile = path;
}

} // namespace korvel::registry
