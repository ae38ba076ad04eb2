// SPDX-License-Identifier: GPL-3.0-or-later
// Another planner holding a data folder, for the tests of the folder lock: a
// forked child takes the folder's lock, says so through a pipe and then
// waits to be killed.
#pragma once

#include "app/FolderLock.h"

#include <QString>

#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The child's process id once it holds the lock; -1 when it could not be
// started or did not get the lock (it is then gone again).
inline pid_t LockInChild(const QString& folder) {
    int fds[2];
    if (pipe(fds) != 0) {
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        FolderLock lock(folder);
        const char taken = lock.acquire() == FolderLock::Outcome::Taken ? 'y' : 'n';
        if (write(fds[1], &taken, 1) != 1) {
            _exit(5);
        }
        for (;;) {
            pause();
        }
    }
    close(fds[1]);
    char taken = 0;
    const bool ok = pid > 0 && read(fds[0], &taken, 1) == 1 && taken == 'y';
    close(fds[0]);
    if (!ok && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return ok ? pid : -1;
}
