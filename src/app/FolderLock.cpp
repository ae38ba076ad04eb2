// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FolderLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The account database is asked first, by the real user id; the environment variable serves only
// when there is no entry with a name.
QString UserName() {
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return qEnvironmentVariable("USER");
}

// Signal 0 delivers nothing and only tests whether the process exists. Only ESRCH counts as gone:
// EPERM means that a process of another user has that number. Zero and negative numbers never
// reach kill(), which would take them for process groups.
bool ProcessGone(qint64 pid) {
    return pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

// Whether another process holds an fcntl lock on the file: 1 yes, 0 no, -1
// when the file system cannot tell.
int LockedByOther(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    // The probe asks for a write lock because that conflicts with shared and exclusive locks
    // alike. The zeroed start and length make it cover the whole file.
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const int rc = ::fcntl(fd, F_GETLK, &probe);
    // Closing a descriptor drops this process's own locks on the file; the
    // probe only runs on a lock this process does not hold.
    ::close(fd);
    if (rc != 0) {
        return -1;
    }
    // F_GETLK takes no lock: it sets l_type to F_UNLCK when nothing stands in the way, and
    // otherwise describes the lock that does.
    return probe.l_type == F_UNLCK ? 0 : 1;
}

} // namespace

FolderLock::FolderLock(const QString& folder)
    : m_path(QDir(folder).filePath(QString::fromLatin1(FileName))), m_host(thisHost()) {}

FolderLock::~FolderLock() {
    release();
}

QString FolderLock::thisHost() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("this computer") : host;
}

QString FolderLock::openText(const Holder& holder) {
    const QString host = holder.host.isEmpty() ? QStringLiteral("another computer") : holder.host;
    if (!holder.since.isValid()) {
        return QStringLiteral("The wedding is open on %1.").arg(host);
    }
    return QStringLiteral("The wedding is open on %1 since %2.")
        .arg(host, holder.since.toLocalTime().toString(QStringLiteral("HH:mm")));
}

// The lines may come in any order and unknown keys are passed over. `holder` is emptied only once
// the file is open, so a file that cannot be opened leaves it untouched.
bool FolderLock::read(const QString& path, Holder& holder) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    holder = Holder();
    for (const QByteArray& line : file.read(4096).split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Covers a line without '=' (-1) and one with an empty key (0), so the empty piece after
        // the last newline is skipped too.
        if (eq <= 0) {
            continue;
        }
        const QByteArray key = line.left(eq);
        const QString value = QString::fromUtf8(line.mid(eq + 1));
        if (key == "host") {
            holder.host = value;
        } else if (key == "user") {
            holder.user = value;
        } else if (key == "pid") {
            // Text that is no number gives 0, which the test at the end turns into false.
            holder.pid = value.toLongLong();
        } else if (key == "since") {
            holder.since = QDateTime::fromString(value, Qt::ISODate);
        }
    }
    return !holder.host.isEmpty() && holder.pid > 0;
}

QByteArray FolderLock::fileText() const {
    return "host=" + m_host.toUtf8() + "\nuser=" + UserName().toUtf8() +
           "\npid=" + QByteArray::number(qint64(::getpid())) +
           "\nsince=" + m_since.toString(Qt::ISODateWithMs).toUtf8() + '\n';
}

// False with m_error still empty means that the file exists already; acquire() and takeOver() tell
// that case from a real failure, so they clear m_error beforehand.
bool FolderLock::create() {
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno != EEXIST) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
        }
        return false;
    }
    // Set before fileText(), which writes this moment into the file.
    m_since = QDateTime::currentDateTime();
    const QByteArray text = fileText();
    bool ok = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size() &&
              ::fsync(fd) == 0;
    if (!ok) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        ::unlink(native.constData());
        return false;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    ::fcntl(fd, F_SETLK, &lock); // where the file system cannot lock, O_EXCL alone guards
    // The descriptor stays open while the lock is held: closing it would drop the fcntl lock, and
    // isHeld() goes by it.
    m_fd = fd;
    m_holder = Holder{m_host, UserName(), qint64(::getpid()), m_since};
    return true;
}

FolderLock::Outcome FolderLock::acquire() {
    m_error.clear();
    if (isHeld()) {
        return Outcome::Taken;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (create()) {
            return Outcome::Taken;
        }
        if (!m_error.isEmpty()) {
            return Outcome::Failed;
        }
        Holder holder;
        const bool known = read(m_path, holder);
        const int locked = LockedByOther(m_path);
        // The probe also answers -1 when the file cannot be opened, so a missing file is told
        // apart here and the next round tries to make it.
        if (locked == -1 && !QFile::exists(m_path)) {
            continue; // let go of in the meantime
        }
        m_holder = holder;
        const bool thisHost = known && holder.host == m_host;
        // Another host is answered before anything is judged stale, since its process numbers mean
        // nothing here.
        if (known && !thisHost) {
            return Outcome::OtherHost;
        }
        // A lock of this host (or one that does not say whose it is) stands
        // while its process lives and, where the file system tells, still
        // holds its fcntl lock.
        const bool stale = locked == 0 || (locked == -1 && known && ProcessGone(holder.pid));
        // With an answer of 0 the lock is stale whatever its process number says; with 1 it is
        // held. With -1 the process number decides, and a file that names no holder counts as
        // held.
        if (!stale) {
            return Outcome::Held;
        }
        qInfo("The lock of the wedding in %s, left by process %lld on %s, was taken over.",
              qPrintable(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath())),
              static_cast<long long>(holder.pid),
              qPrintable(holder.host.isEmpty() ? QStringLiteral("an unknown host") : holder.host));
        ::unlink(QFile::encodeName(m_path).constData());
        // Another planner can make the file first; create() then fails without an error and the
        // next round looks at the new holder.
        if (create()) {
            return Outcome::TakenOver;
        }
        if (!m_error.isEmpty()) {
            return Outcome::Failed;
        }
    }
    return Outcome::Held;
}

FolderLock::Outcome FolderLock::takeOver() {
    if (isHeld()) {
        return Outcome::Taken;
    }
    Holder holder;
    read(m_path, holder);
    qInfo("The lock of the wedding in %s, held by process %lld on %s, was taken over.",
          qPrintable(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath())),
          static_cast<long long>(holder.pid), qPrintable(holder.host));
    ::unlink(QFile::encodeName(m_path).constData());
    m_error.clear();
    if (create()) {
        return Outcome::TakenOver;
    }
    return m_error.isEmpty() ? Outcome::Held : Outcome::Failed;
}

void FolderLock::release() {
    if (m_fd < 0) {
        return;
    }
    Holder on;
    // The file may name another planner by now, after a takeOver() there; it is then left in place
    // and only the descriptor is closed.
    if (read(m_path, on) && on.host == m_host && on.pid == qint64(::getpid())) {
        ::unlink(QFile::encodeName(m_path).constData());
    }
    ::close(m_fd);
    m_fd = -1;
}
