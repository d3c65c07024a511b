#pragma once

#include <QByteArray>
#include <QString>

namespace korvel::registry {

// Roots of the key tree, by the numbers callers pass.
enum Root : long {
    HKEY_CLASSES_ROOT = static_cast<long>(0x80000000),
    HKEY_CURRENT_USER = static_cast<long>(0x80000001),
    HKEY_LOCAL_MACHINE = static_cast<long>(0x80000002),
    HKEY_USERS = static_cast<long>(0x80000003),
    HKEY_CURRENT_CONFIG = static_cast<long>(0x80000005),
};

enum ValueType : int {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// Result codes of the key and value queries.
enum Result : long { ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_MORE_DATA = 234 };

// One value as a query hands it out. A text value holds its characters and the
// closing NUL; a DWORD its four bytes, lowest first; any other type its bytes.
struct Value {
    int type = REG_NONE;
    QString text;
    QByteArray bytes;
};

// Reading values of the key tree. There is no system registry here: the keys
// live in a read-only INI store (registry.ini in the settings folder) written
// as a registry export is:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Tool]
//   "PATH"="/usr/bin/tool"
//   "Count"=dword:0000002a
//   "Data"=hex:01,02,ff
//
// Key and value names compare without regard to case. In a quoted text \\, \"
// and \0 stand for a backslash, a quote and a NUL. Lines that fit none of these
// forms are skipped. The store is UTF-16 (either byte order) or UTF-8 when it
// begins with that byte-order mark, UTF-8 otherwise. Nothing is ever written to
// the store.
class Registry {
public:
    // Whether the key exists under the root.
    static long OpenKey(long root, const QString& keyName);
    // The value of the key, when it fits a buffer of that many characters (a
    // text with its closing NUL) or bytes (any other type); ERROR_MORE_DATA when
    // it does not, ERROR_FILE_NOT_FOUND when key or value is missing.
    static long QueryValue(long root, const QString& keyName, const QString& valueName,
                           int bufferSize, Value* value);

    // The store's file; tests point it elsewhere, an empty path goes back to the
    // one in the settings folder.
    static QString StoreFile();
    static void SetStoreFile(const QString& path);
};

} // namespace korvel::registry
