// SPDX-License-Identifier: GPL-3.0-or-later
// Saves that must survive a crash whole or not at all, put to the test: a
// child process makes a fixed sequence of saves, reporting each one through
// a pipe once it returned, and is killed at a random moment among them. The
// tables must then hold exactly the saves it reported, or those and the one
// it was making, whole. Each round starts a new child where the last one
// stopped; the last round lets its child finish a few saves undisturbed.
//
// Use from a test function, then return when QTest::currentTestFailed().
#pragma once

#include "store/Engine.h"
#include "store/Errors.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace killrounds {

struct Plan {
    // In the child, with an engine session open in the current directory:
    // opens what the saves need. False ends the child with a failure.
    std::function<bool()> open;
    // In the child: save number n (counting from 0). False ends the child
    // with a failure.
    std::function<bool(int n)> save;
    // In the parent, with a session open: what the tables hold.
    std::function<QStringList()> stored;
    // What the tables must hold once saves 0 to n - 1 are made.
    std::function<QStringList(int n)> expected;
};

namespace detail {

[[noreturn]] inline void Child(const Plan& plan, int fd, int from, int to) {
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok || !plan.open()) {
        _exit(3);
    }
    for (int n = from; n < to; ++n) {
        if (!plan.save(n)) {
            _exit(4);
        }
        const std::int32_t done = n;
        if (write(fd, &done, sizeof done) != sizeof done) {
            _exit(5);
        }
    }
    _exit(0);
}

inline QStringList Stored(const Plan& plan, bool& clean) {
    clean = false;
    if (engine::InitSession(QStringLiteral("NUPTOVA"), 2) != engine::Ok) {
        return {QStringLiteral("no session")};
    }
    const QStringList stored = plan.stored();
    clean = !EngineErrorFlag;
    engine::EndSession();
    return stored;
}

} // namespace detail

// Runs `rounds` killed children and one more that makes `lastSaves` saves.
// The saves are counted from 0 across all children.
inline void Run(const Plan& plan, int rounds = 20, int lastSaves = 4) {
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill times drawn with seed %u", seed);
    QRandomGenerator random(seed);

    int applied = 0; // saves the tables hold
    int foundWhole = 0;
    for (int round = 0; round <= rounds; ++round) {
        const bool last = round == rounds;
        const int to = last ? applied + lastSaves : applied + 100000;
        int fds[2];
        QCOMPARE(pipe(fds), 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            close(fds[0]);
            detail::Child(plan, fds[1], applied, to);
        }
        close(fds[1]);
        std::vector<std::int32_t> reported;
        std::int32_t done = 0;
        if (!last) {
            // However slow the machine, the kill falls among the saves: a
            // random time after the child reported its first one.
            if (read(fds[0], &done, sizeof done) == sizeof done) {
                reported.push_back(done);
                usleep(static_cast<useconds_t>(random.bounded(0, 30000)));
            }
            kill(pid, SIGKILL);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        while (read(fds[0], &done, sizeof done) == sizeof done) {
            reported.push_back(done);
        }
        close(fds[0]);
        if (WIFEXITED(status)) {
            QCOMPARE(WEXITSTATUS(status), 0); // a save failed or the child could not start
        } else {
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        }
        QVERIFY(!reported.empty());
        for (size_t i = 0; i < reported.size(); ++i) {
            QCOMPARE(int(reported[i]), applied + int(i));
        }
        applied += int(reported.size());

        bool clean = false;
        const QStringList stored = detail::Stored(plan, clean);
        QVERIFY2(clean, "reading the tables back failed");
        if (!last && stored == plan.expected(applied + 1) && stored != plan.expected(applied)) {
            // The save under way when the child died had reached the disk.
            ++applied;
            ++foundWhole;
            continue;
        }
        if (stored != plan.expected(applied)) {
            qInfo("round %d, %d saves made; stored:\n%s\nexpected:\n%s", round, applied,
                  qPrintable(stored.join('\n')), qPrintable(plan.expected(applied).join('\n')));
        }
        QCOMPARE(stored, plan.expected(applied));
        if (last) {
            QCOMPARE(int(reported.size()), lastSaves);
        }
    }
    qInfo("%d saves stored in %d rounds; %d whole saves found unreported", applied, rounds,
          foundWhole);
}

} // namespace killrounds
