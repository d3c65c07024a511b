#pragma once

#include <QObject>
#include <QString>

struct zip;

namespace korvel::zip {

// An archive reader that unpacks all its files into a folder, announcing its
// work as events that fire inside the calls: ProcessStart and ProcessEnded
// around each operation, FileStatus for each file with the share done, and
// ErrorOccurred for each failure. An operation that failed before its end
// raises no ProcessEnded.
//
// Unpacking never writes outside the destination folder: an archive holding
// an absolute name, a ".." step or a link is refused as a whole, before
// anything is written.
class ZipArchive : public QObject {
    Q_OBJECT
public:
    explicit ZipArchive(QObject* parent = nullptr);
    ~ZipArchive() override;

    QString ArchivePath() const { return m_path; }
    void setArchivePath(const QString& path) { m_path = path; }
    // Opens the archive at ArchivePath, closing any opened before.
    void Open();
    bool IsOpen() const { return m_zip != nullptr; }

    // Names matched by wildcards ("*" for all files).
    QString FileMask() const { return m_mask; }
    void setFileMask(const QString& mask) { m_mask = mask; }
    QString Destination() const { return m_destination; }
    void setDestination(const QString& folder) { m_destination = folder; }
    // Unpacks the matching files of the opened archive into the destination
    // folder, making the folders they need. Each file is written whole or not
    // at all.
    void Extract();

    void Close();

signals:
    void ProcessStart();
    void ProcessEnded();
    // total and done count files, percent is the share of the current file
    // written; setting cancel stops the extraction after this file.
    void FileStatus(const QString& fileName, int total, int done, double fileSize, double percent,
                    bool& cancel);
    void ErrorOccurred(int code, const QString& description);

private:
    bool extractEntry(long long index, const QString& name, const QString& target, int total,
                      int done, bool& cancel);

    ::zip* m_zip = nullptr;
    QString m_path;
    QString m_mask = QStringLiteral("*");
    QString m_destination;
};

} // namespace korvel::zip
