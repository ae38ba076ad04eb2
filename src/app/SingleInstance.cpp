// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalSocket>
#include <QLockFile>

namespace {
// Makes sure that one copy runs per key. A start calls claim(), which takes a lock file, asks over
// a local socket whether a copy is already there, and listens on that socket itself only when no
// connection could be made. In the copy that listens, answer() serves each later start from the
// event loop and replies with one line, a word and a place, which claim() in the asking process
// turns into an Outcome. Both sides must derive the same socket name from the key.
const QByteArray kForward = QByteArrayLiteral("forward\n");
// The answers: "raised <place>", "hidden <place>" (no window to show yet or
// any more) or "starting <place>"; a copy of an earlier version answers "ok".
const QByteArray kRaised = QByteArrayLiteral("raised");
const QByteArray kStarting = QByteArrayLiteral("starting");
const QByteArray kOldDone = QByteArrayLiteral("ok");
// Bounds each single wait, not the whole exchange: the lock, the connection, the write and each
// read may take this long in turn.
constexpr int kWaitMs = 3000;
} // namespace

QString SingleInstance::keyForDataFolder(const QString& dataFolder) {
    const QFileInfo info(dataFolder);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a folder that does not exist; the cleaned absolute path
    // then still resolves "..", but not links.
    return QStringLiteral("data:") +
           (canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical);
}

QString SingleInstance::defaultKey() {
    const QString key = qEnvironmentVariable("ORVELLE_INSTANCE_KEY");
    // A variable that is set but empty counts as unset.
    if (!key.isEmpty()) {
        return key;
    }
    return keyForDataFolder(QDir::currentPath());
}

QString SingleInstance::serverName(const QString& key) {
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    // 24 hex digits keep the name at 48 characters however long the folder's path is, which
    // matters because socket paths have a short limit.
    return QStringLiteral("orvelle-wedding-planner-") + QString::fromLatin1(hash.toHex().left(24));
}

QString SingleInstance::screenPlace() {
    const QString platform = QGuiApplication::platformName();
    QString display;
    if (platform == QLatin1String("xcb")) {
        display = qEnvironmentVariable("DISPLAY");
        // ":0.0" and ":0" are one display.
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        // The search starts after the colon so that a dot in a host name is not taken for the
        // screen number. For ":0.0" the colon is at 0 and the dot at 2, which leaves ":0".
        const qsizetype dot = display.indexOf(QLatin1Char('.'), colon + 1);
        if (colon >= 0 && dot > colon) {
            display.truncate(dot);
        }
    } else if (platform.startsWith(QLatin1String("wayland"))) {
        display = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    }
    return display.isEmpty() ? platform : platform + QLatin1Char(' ') + display;
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent), m_key(key) {
    // Must be set before listen(), which applies it; it limits connections to the same user.
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::isListening() const {
    return m_server.isListening();
}

void SingleInstance::setBringForward(std::function<bool()> bringForward) {
    m_bringForward = std::move(bringForward);
}

QString SingleInstance::otherDisplay() const {
    const qsizetype space = m_otherPlace.indexOf(QLatin1Char(' '));
    // "xcb :1" gives ":1"; a place without a space is a platform with no display, and is returned
    // whole.
    return space < 0 ? m_otherPlace : m_otherPlace.mid(space + 1);
}

SingleInstance::Outcome SingleInstance::claim() {
    const QString name = serverName(m_key);
    // Two copies starting at once must not both find no one and both listen.
    QLockFile lock(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")));
    lock.setStaleLockTime(10000);
    lock.tryLock(kWaitMs);

    m_otherPlace.clear();
    // Empty means that no connection was made; a copy that connects but stays silent yields
    // "hidden".
    const QByteArray answer = askForward();
    if (!answer.isEmpty()) {
        // Only the first space separates, as the place may hold one too: "raised xcb :0" gives
        // "raised" and "xcb :0".
        const qsizetype space = answer.indexOf(' ');
        const QByteArray word = space < 0 ? answer : answer.left(space);
        m_otherPlace = space < 0 ? QString() : QString::fromUtf8(answer.mid(space + 1));
        const bool here = m_otherPlace.isEmpty() || m_otherPlace == m_place;
        // "ok" carries no place and is accepted as it is. "hidden" leads to OpenElsewhere even on
        // this screen, since no window came forward.
        if (word == kOldDone || ((word == kRaised || word == kStarting) && here)) {
            return Outcome::BroughtForward;
        }
        return Outcome::OpenElsewhere;
    }
    if (!m_server.listen(name)) {
        // A socket left behind by a copy that ended abnormally: nobody
        // answered on it above, so it can go.
        QLocalServer::removeServer(name);
        m_server.listen(name);
    }
    return Outcome::First;
}

QByteArray SingleInstance::askForward() {
    QLocalSocket socket;
    socket.connectToServer(serverName(m_key));
    if (!socket.waitForConnected(kWaitMs)) {
        return {};
    }
    socket.write(kForward);
    socket.waitForBytesWritten(kWaitMs);
    // The running copy answers once its window has come forward; a copy
    // that does not answer in time is one that cannot come forward.
    QByteArray answer = QByteArrayLiteral("hidden");
    // Loops because a line may arrive in pieces; it ends at a full line, a timeout or a
    // disconnect.
    while (!socket.canReadLine() && socket.waitForReadyRead(kWaitMs)) {
    }
    if (socket.canReadLine()) {
        answer = socket.readLine(512).trimmed();
    }
    socket.disconnectFromServer();
    // A blank line must not come back empty, or claim() would take it for nobody running.
    return answer.isEmpty() ? QByteArrayLiteral("hidden") : answer;
}

void SingleInstance::answer() {
    // One newConnection signal may stand for several waiting connections, so all are taken.
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A partial line stays buffered until the next readyRead.
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray line = socket->readLine(64);
            QByteArray word = kStarting;
            // readLine() keeps the newline, which is why kForward includes it.
            if (line == kForward) {
                emit forwardRequested();
                if (m_bringForward) {
                    word = m_bringForward() ? kRaised : QByteArrayLiteral("hidden");
                }
            }
            socket->write(word + ' ' + m_place.toUtf8() + '\n');
            // Sends the reply now, as the asking process is blocked waiting for it.
            socket->flush();
        });
    }
}
