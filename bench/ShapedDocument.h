// Outlines shaped like the sample templates, for the benchmarks that time an
// editor action with the event pass that paints it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <algorithm>
#include <map>
#include <random>

namespace korvel::bench {

// Four level-1 parts of a quarter each; below them levels 2 to 5 that go
// down one step at a time; about 7 % not included ("0"), 1 % out by the
// questions ("2") spread through the body, a third with bracketed choices,
// 5 % with Help. About 185 bytes a paragraph. Written once a size into dir.
inline QString ShapedDocument(const QDir& dir, int n) {
    static std::map<int, QString> made;
    if (auto it = made.find(n); it != made.end()) return it->second;
    std::mt19937 random(20261216u + static_cast<unsigned>(n));
    const auto roll = [&random](int k) { return static_cast<int>(random() % unsigned(k)); };
    QByteArray body;
    int level = 1;
    for (int i = 0; i < n; ++i) {
        if (i % (n / 4) == 0)
            level = 1;
        else
            level = 2 + roll(std::min(level + 1, 5) - 1);
        const int r = roll(100);
        const char* selected = level == 1 ? "1" : r < 7 ? "0" : r < 8 ? "2" : "1";
        body += "<Paragraph ID=\"P" + QByteArray::number(i + 1) + "\" Level=\"" +
                QByteArray::number(level) + "\" Selected=\"" + selected + "\"><Text>Paragraph " +
                QByteArray::number(i + 1) +
                (roll(3) == 0 ? " shall be [addressable] [conventional] with a text that wraps"
                              : " shall be installed as shown on the drawings") +
                "</Text>" +
                (roll(20) == 0 ? "<Help>Choose the detector type the site needs.</Help>" : "") +
                "</Paragraph>\n";
    }
    const QString path = dir.filePath(QStringLiteral("shaped%1.kv3Doc").arg(n));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("<!DOCTYPE S [<!ELEMENT S (DocumentProperties, DocumentBody)>"
            "<!ELEMENT DocumentProperties (Name)><!ELEMENT Name (#PCDATA)>"
            "<!ELEMENT DocumentBody (Paragraph*)><!ELEMENT Paragraph (Text, Help?)>"
            "<!ELEMENT Text (#PCDATA)><!ELEMENT Help (#PCDATA)>"
            "<!ATTLIST Paragraph ID ID #REQUIRED Level CDATA #REQUIRED Selected CDATA #REQUIRED "
            "Edited CDATA #IMPLIED>]>\n<S><DocumentProperties><Name>Bench</Name>"
            "</DocumentProperties><DocumentBody>\n" +
            body + "</DocumentBody></S>\n");
    made[n] = path;
    return path;
}

} // namespace korvel::bench
