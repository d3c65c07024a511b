/*
 * Checks that Registry reads values from a store file written in the registry export text format.
 * It also checks that OpenKey and QueryValue report what they find with Windows error codes such
 * as ERROR_SUCCESS, ERROR_FILE_NOT_FOUND and ERROR_MORE_DATA. The fixture points the store at a
 * file in a temporary folder, and write replaces that file's contents before each lookup.
 */
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace korvel::registry {
namespace {

class RegistryStore : public ::testing::Test {
protected:
    // The store is set before each test and cleared afterwards, so the path into a removed
    // temporary folder does not outlive the test.
    void SetUp() override { Registry::SetStoreFile(dir.filePath("registry.ini")); }
    void TearDown() override { Registry::SetStoreFile({}); }
    // The store file does not exist until write is first called, which
    // MissingKeysValuesRootsAndStore relies on for its first lookup.
    void write(const QByteArray& text) {
        QFile f(Registry::StoreFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    QTemporaryDir dir;
};

TEST_F(RegistryStore, ValuesOfEachFormWithTheirTypes) {
    // The malformed lines near the end are skipped one by one and do not stop the valid values
    // around them from being read.
    write(R"(; exported keys
[HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Tool]
"PATH"="/opt/tool/bin/tool"
"Quoted"="say \"hi\" in C:\\Temp"
"WithNul"="first\0second"
"Count"=dword:0000002a
"Data"=hex:01,02,ff
"List"=hex(7):41,00,00,00
"Text"=hex(1):41,00,42,00,00,00
@="default value"
this line means nothing
"Broken"=dword:xyz
"Unclosed="oops
)");
    // Text values come back with a closing NUL appended. The names and key path are looked up in a
    // different case from the file, such as "quoted" for "Quoted". dword:0000002a becomes the
    // little-endian bytes 2a 00 00 00. hex(1) holds UTF-16 bytes, so 41 00 42 00 00 00 reads as
    // "AB" plus NUL, typed REG_SZ. hex(7) stays raw bytes. @ is the value with an empty name.
    const struct {
        const char* name;
        int type;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {"PATH", REG_SZ, QStringLiteral("/opt/tool/bin/tool") + QChar(0), {}},
        {"quoted", REG_SZ, QStringLiteral("say \"hi\" in C:\\Temp") + QChar(0), {}},
        {"WithNul",
         REG_SZ,
         QStringLiteral("first") + QChar(0) + QStringLiteral("second") + QChar(0),
         {}},
        {"Count", REG_DWORD, {}, QByteArray("\x2a\0\0\0", 4)},
        {"Data", REG_BINARY, {}, QByteArray("\x01\x02\xff", 3)},
        {"List", REG_MULTI_SZ, {}, QByteArray("A\0\0\0", 4)},
        {"Text", REG_SZ, QStringLiteral("AB") + QChar(0), {}},
        {"", REG_SZ, QStringLiteral("default value") + QChar(0), {}},
    };
    for (const auto& c : cases) {
        Value v;
        ASSERT_EQ(Registry::QueryValue(HKEY_LOCAL_MACHINE, "software\\vendor\\TOOL",
                                       QString::fromLatin1(c.name), 1024, &v),
                  ERROR_SUCCESS)
            << c.name;
        EXPECT_EQ(v.type, c.type) << c.name;
        EXPECT_EQ(v.text, c.text) << c.name;
        EXPECT_EQ(v.bytes, c.bytes) << c.name;
    }
    for (const char* skipped : {"Broken", "Unclosed"})
        EXPECT_EQ(Registry::QueryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Tool",
                                       QString::fromLatin1(skipped), 1024, nullptr),
                  ERROR_FILE_NOT_FOUND)
            << skipped;
}

// A key is found only under its own root, whether the root is a different known one or an unknown
// number such as 12345. A subkey that has no section of its own is not found, even when its parent
// exists.
TEST_F(RegistryStore, MissingKeysValuesRootsAndStore) {
    EXPECT_EQ(Registry::OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor]\n\"A\"=\"1\"\n");
    EXPECT_EQ(Registry::OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor"), ERROR_SUCCESS);
    EXPECT_EQ(Registry::OpenKey(HKEY_CURRENT_USER, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Registry::OpenKey(12345, "SOFTWARE\\Vendor"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Registry::OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Sub"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Registry::QueryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor", "B", 1024, nullptr),
              ERROR_FILE_NOT_FOUND);
}

// The buffer is 1024. 1023 characters plus a NUL make 1024 and fit. 1024 characters plus a NUL
// make 1025 and give ERROR_MORE_DATA.
TEST_F(RegistryStore, AValueMustFitTheBufferWithItsClosingNul) {
    const QByteArray fits(1023, 'x');
    const QByteArray tooLong(1024, 'y');
    write("[HKEY_LOCAL_MACHINE\\K]\n\"Fits\"=\"" + fits + "\"\n\"Long\"=\"" + tooLong + "\"\n");
    Value v;
    EXPECT_EQ(Registry::QueryValue(HKEY_LOCAL_MACHINE, "K", "Fits", 1024, &v), ERROR_SUCCESS);
    EXPECT_EQ(v.text.size(), 1024);
    // v is reset so that a type left over from the earlier lookup cannot pass the REG_NONE check.
    v = {};
    EXPECT_EQ(Registry::QueryValue(HKEY_LOCAL_MACHINE, "K", "Long", 1024, &v), ERROR_MORE_DATA);
    EXPECT_EQ(v.type, REG_NONE);
}

TEST_F(RegistryStore, TheStoreIsReadInTheEncodingsRegistryExportsTake) {
    // Exports are UTF-16 with a byte-order mark, lines ending in CR LF; a store
    // written by hand is UTF-8, with or without a mark.
    const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Tool]\r\n"
                                        "\"PATH\"=\"/opt/t\u00e9st/\u0d41tool\"\r\n");
    const QString expected = QStringLiteral("/opt/t\u00e9st/\u0d41tool") + QChar(0);
    const auto utf16 = [&](bool littleEndian) {
        QByteArray bytes(littleEndian ? "\xff\xfe" : "\xfe\xff", 2);
        for (const QChar c : text) {
            const char lo = static_cast<char>(c.unicode() & 0xff);
            const char hi = static_cast<char>(c.unicode() >> 8);
            bytes.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
        }
        return bytes;
    };
    const struct {
        const char* label;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16LE with a mark", utf16(true)},
        {"UTF-16BE with a mark", utf16(false)},
        {"UTF-8 with a mark", "\xef\xbb\xbf" + text.toUtf8()},
        {"UTF-8", text.toUtf8()},
    };
    for (const auto& c : cases) {
        write(c.bytes);
        Value v;
        ASSERT_EQ(
            Registry::QueryValue(HKEY_LOCAL_MACHINE, "SOFTWARE\\Vendor\\Tool", "PATH", 1024, &v),
            ERROR_SUCCESS)
            << c.label;
        EXPECT_EQ(v.text, expected) << c.label;
    }
}

} // namespace
} // namespace korvel::registry
