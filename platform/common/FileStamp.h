#pragma once

#include <QString>

namespace korvel {

// What tells one state of a file from another: its identity on the disk (a
// file replaced by a rename is another file), its size and its modification
// time. A missing file has the empty stamp.
struct FileStamp {
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;

    static FileStamp Of(const QString& path);
    bool operator==(const FileStamp&) const = default;
};

} // namespace korvel
