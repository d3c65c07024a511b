#pragma once

#include <QtGlobal>

namespace korvel::nimbrel {

// How long a transfer of the update utility may take in all, besides the
// stall time-out: a server that sends a byte now and then must not hold the
// utility for ever.
struct TransferDeadlines {
    // The server manifest and its listing are a page of text each.
    int documentMs = 120000;
    // A package may take this long to start, and then as long as its listed
    // size takes at the slowest rate still worth waiting for (64 kbit/s).
    int packageStartMs = 60000;
    qint64 slowestBytesPerSecond = 8 * 1024;
};

const TransferDeadlines& CurrentTransferDeadlines();
// Tests shorten the deadlines so that a trickling server is seen in seconds.
void SetTransferDeadlines(const TransferDeadlines& deadlines);
void ResetTransferDeadlines();

// Milliseconds a package of that many bytes may take to download.
int PackageDeadlineMs(qint64 bytes);

} // namespace korvel::nimbrel
