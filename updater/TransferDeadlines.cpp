/*
 * One process-wide set of deadlines, starting at the defaults, serves every transfer. Tests
 * replace or restore it, and each package's deadline is worked out from it.
 */
#include "updater/TransferDeadlines.h"

#include <limits>

namespace korvel::nimbrel {
namespace {

TransferDeadlines& current() {
    static TransferDeadlines deadlines;
    return deadlines;
}

} // namespace

const TransferDeadlines& CurrentTransferDeadlines() {
    return current();
}

void SetTransferDeadlines(const TransferDeadlines& deadlines) {
    current() = deadlines;
}

void ResetTransferDeadlines() {
    current() = TransferDeadlines{};
}

int PackageDeadlineMs(qint64 bytes) {
    const TransferDeadlines& d = current();
    const qint64 rate = qMax<qint64>(d.slowestBytesPerSecond, 1);
    // Whole seconds and the remainder are scaled apart, so bytes are never multiplied by 1000
    // before dividing: 1,000,000 bytes at 8192/s gives 60000 + 122000 + 70 = 182070 ms, clamped to
    // int.
    const qint64 ms = d.packageStartMs + qMax<qint64>(bytes, 0) / rate * 1000 +
                      (qMax<qint64>(bytes, 0) % rate) * 1000 / rate;
    return static_cast<int>(qMin<qint64>(ms, std::numeric_limits<int>::max()));
}

} // namespace korvel::nimbrel
