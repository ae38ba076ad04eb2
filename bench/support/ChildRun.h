// SPDX-License-Identifier: GPL-3.0-or-later
// Benchmarks that time a start-up run themselves again as a child process
// (a fresh process for every run) and read back what the child measured.
#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

// Runs `self` with `arguments` in `dir` and reads the `count` numbers on the
// first line it prints into `numbers`; `rest`, when given, gets the lines
// after it. False, after saying why on stderr, when the child did not end
// well within the time or its first line holds anything else.
inline bool RunChildNumbers(const QString& self, const QStringList& arguments, const QString& dir,
                            int count, std::vector<double>& numbers,
                            QList<QByteArray>* rest = nullptr, int timeoutMs = 120000) {
    numbers.clear();
    QProcess child;
    child.setWorkingDirectory(dir);
    child.start(self, arguments);
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "child %s failed: %s\n", qPrintable(arguments.join(QLatin1Char(' '))),
                     child.readAllStandardError().constData());
        return false;
    }
    QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    const QStringList fields =
        QString::fromLatin1(lines.value(0)).simplified().split(QLatin1Char(' '));
    if (fields.size() != count) {
        std::fprintf(stderr, "child %s printed \"%s\"\n",
                     qPrintable(arguments.join(QLatin1Char(' '))), lines.value(0).constData());
        return false;
    }
    for (const QString& field : fields) {
        bool ok = false;
        numbers.push_back(field.toDouble(&ok));
        if (!ok) {
            std::fprintf(stderr, "child %s printed \"%s\"\n",
                         qPrintable(arguments.join(QLatin1Char(' '))), lines.value(0).constData());
            return false;
        }
    }
    if (rest) {
        lines.removeFirst();
        *rest = lines;
    }
    return true;
}
