#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

namespace korvel::word {

// Writes packages: zip bytes from named parts, and a file that appears only
// once it is written completely.
class PackageWriter {
public:
    using Parts = std::vector<std::pair<QString, QByteArray>>;

    // The parts, in order, as a zip archive. Raises an Error when the archive
    // cannot be made.
    static QByteArray Zip(const Parts& parts);

    // Writes bytes to path through a temporary file in the same folder that
    // is renamed into place; a failed write leaves no file behind and raises
    // an Error.
    static void WriteFile(const QString& path, const QByteArray& bytes);
};

} // namespace korvel::word
