#pragma once
// Memory figures of a benchmark process: heap in use (after giving free pages back) and resident
// memory, in MiB.
#include <QByteArray>
#include <QFile>

#include <malloc.h>

struct BenchMemory
{
    double heapMiB;
    double rssMiB;
};

inline BenchMemory benchMemory()
{
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    double rss = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                rss = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
        }
    }
    return {double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0), rss};
}
