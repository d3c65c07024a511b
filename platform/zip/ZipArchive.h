#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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
// anything is written. It is all or nothing: every file is unpacked and
// checked in a staging folder inside the destination first, and only when all
// of them succeeded do they take their places, each in one rename over the
// file it replaces. The staging folder keeps a journal of those moves and a
// second name of each file replaced, so that an unpacking cut off at any
// point (a killed process, a power loss) is completed or undone by
// RecoverInterrupted, and the folder never holds some old files and some new
// ones, nor misses one.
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
    // folder, a full path, making the folders they need. Either every file is
    // written whole or none is. An unpacking into the same folder that was cut
    // off is completed or undone first.
    void Extract();

    // The most bytes an extraction may write in all; an archive whose files
    // add up to more is refused before anything is written.
    qint64 MaximumTotalSize() const { return m_maxTotal; }
    void setMaximumTotalSize(qint64 bytes) { m_maxTotal = bytes; }

    void Close();

    // The names of the opened archive's members as stored, in archive order.
    QStringList EntryNames() const;

    // Completes or undoes every unpacking that was cut off in folder, and
    // with below in every folder below it too, and removes its staging
    // folder; a staging folder of an unpacking still at work in another
    // process is left alone. Gives a plain sentence for each one that could
    // be neither completed nor undone.
    static QStringList RecoverInterrupted(const QString& folder, bool below = true);

    // Tests stop an unpacking at a chosen step, as a kill would: the hook is
    // called with the step's name after each file staged ("staged"), each
    // replaced file kept ("kept"), the journal ("journal"), each move
    // ("moved"), each move undone ("undone") and before the staging folder is
    // removed ("finished").
    using StepHook = std::function<void(const char* step)>;
    static void SetStepHook(StepHook hook);

signals:
    void ProcessStart();
    void ProcessEnded();
    // total and done count files, percent is the share of the current file
    // written; setting cancel stops the extraction after this file.
    void FileStatus(const QString& fileName, int total, int done, double fileSize, double percent,
                    bool& cancel);
    void ErrorOccurred(int code, const QString& description);

private:
    struct Entry;
    bool collectEntries(const QString& root, std::vector<Entry>& entries, qint64& total);
    bool extractEntry(const Entry& entry, const QString& target, int total, int done, bool& cancel);
    void applyMode(long long index, const QString& target);
    bool moveIntoPlace(const QString& root, const QString& staging,
                       const std::vector<Entry>& entries, bool& keepStaging);
    bool refusedName(const QString& name, const QString& relative, const QString& root);

    ::zip* m_zip = nullptr;
    QString m_path;
    QString m_mask = QStringLiteral("*");
    QString m_destination;
    qint64 m_maxTotal = qint64(1) << 30;
};

} // namespace korvel::zip
