#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

// Runs fn repeatedly for about the given time and prints the median and the fastest run.
template <class F>
void measure(const char* label, F fn, qint64 budgetMs = 1500, int minRuns = 5)
{
    std::vector<double> runs;
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < budgetMs || int(runs.size()) < minRuns) {
        QElapsedTimer one;
        one.start();
        fn();
        runs.push_back(double(one.nsecsElapsed()) / 1000.0);
    }
    std::sort(runs.begin(), runs.end());
    std::printf("%-52s median %10.1f us   min %10.1f us   (%zu runs)\n", label, runs[runs.size() / 2], runs.front(),
                runs.size());
}

// The process's resident set in KiB, as the kernel counts it; -1 where it cannot be read.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').first().toLong();
        }
    }
    return -1;
}
