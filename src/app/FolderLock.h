// SPDX-License-Identifier: GPL-3.0-or-later
// The lock of a data folder while a planner has it open, across machines as
// well as on one: "Wedding.lock" in the folder names the host, the user, the
// process and the moment it was taken. It is made with O_EXCL, so that of
// two planners starting at once only one makes it, and the planner holding
// it also holds an fcntl lock on it where the file system supports that, so
// that a lock whose holder is gone is known as such on this host even when
// its process number has been given to another program since.
//
// A lock left on this host by a process that is gone is taken over (with a
// line in the log); one from another host is only taken over when asked to
// (takeOver), since that planner may still be running there.
#pragma once

#include <QDateTime>
#include <QString>

class FolderLock {
  public:
    static constexpr const char* FileName = "Wedding.lock";

    struct Holder {
        QString host;
        QString user;
        qint64 pid = 0;
        QDateTime since;
    };

    enum class Outcome {
        Taken,     // this process holds the lock now
        TakenOver, // it does, after a stale lock of this host was taken away
        Held,      // a planner on this host holds it (holder())
        OtherHost, // a planner on another host holds it, or did (holder())
        Failed,    // the lock file could not be made (error())
    };

    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    Outcome acquire();
    // Takes the lock whoever holds it (after OtherHost, once asked).
    Outcome takeOver();
    // Removes the lock file when it is still this process's.
    void release();

    bool isHeld() const { return m_fd >= 0; }
    const Holder& holder() const { return m_holder; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }

    // "The wedding is open on study-laptop since 14:02."
    static QString openText(const Holder& holder);
    static QString thisHost();
    // Reads a lock file; false when it does not say who holds it.
    static bool read(const QString& path, Holder& holder);

    void setHostForTests(const QString& host) { m_host = host; }

  private:
    bool create();
    QByteArray fileText() const;

    QString m_path;
    QString m_host;
    int m_fd = -1;
    Holder m_holder;
    QString m_error;
    QDateTime m_since;
};
