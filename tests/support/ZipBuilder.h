#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace korvel::test {

// One member of a test archive; a link member holds its target as content.
struct ZipMember {
    QString name;
    QByteArray content;
    bool link = false;
    unsigned mode = 0644;
};

// The bytes of a zip archive holding the members, names taken as given.
QByteArray MakeZip(const std::vector<ZipMember>& members);

} // namespace korvel::test
