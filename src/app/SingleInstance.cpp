/*
 * Decides whether this start is the first for its key, using a local socket whose name is derived
 * from that key. Claim tries to reach a listener through AskForward and listens itself only when
 * none accepts the connection. In the listening copy, Answer reads each request, emits
 * forwardRequested and then replies.
 */
#include "app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace {
const QByteArray kForward = QByteArrayLiteral("forward\n");
const QByteArray kDone = QByteArrayLiteral("ok\n");
constexpr int kWaitMs = 3000;
} // namespace

QString SingleInstance::DefaultKey() {
    const QString key = qEnvironmentVariable("ORVELLE_INSTANCE_KEY");
    if (!key.isEmpty()) {
        return key;
    }
    return QStringLiteral("user-%1").arg(static_cast<qulonglong>(::getuid()));
}

QString SingleInstance::ServerName(const QString& key) {
    // Hashing gives a name of fixed length whatever the key holds: the 24-character prefix plus 24
    // hex digits, 48 characters in all.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("orvelle-wedding-planner-") + QString::fromLatin1(hash.toHex().left(24));
}

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent), m_key(key) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::Answer);
}

SingleInstance::~SingleInstance() {
    m_server.close();
}

bool SingleInstance::Listening() const {
    return m_server.isListening();
}

SingleInstance::Outcome SingleInstance::Claim() {
    // The lock is released when Claim returns, so it spans both the search for a listener and the
    // start of listening.
    const QString name = ServerName(m_key);
    // Two copies starting at once must not both find no one and both listen.
    QLockFile lock(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")));
    lock.setStaleLockTime(10000);
    lock.tryLock(kWaitMs);

    if (AskForward()) {
        return Outcome::AnotherRunning;
    }
    if (!m_server.listen(name)) {
        // A socket left behind by a copy that ended abnormally: nobody
        // answered on it above, so it can go.
        QLocalServer::removeServer(name);
        m_server.listen(name);
    }
    return Outcome::First;
}

bool SingleInstance::AskForward() {
    QLocalSocket socket;
    socket.connectToServer(ServerName(m_key));
    // A successful connection alone counts as a running copy; the result stays true even if no
    // reply arrives within the 3000 ms wait.
    if (!socket.waitForConnected(kWaitMs)) {
        return false;
    }
    socket.write(kForward);
    socket.waitForBytesWritten(kWaitMs);
    // The running copy answers once its window has come forward.
    socket.waitForReadyRead(kWaitMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::Answer() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Data may arrive in pieces, so nothing is read until a whole line is there; readyRead
            // fires again for the rest.
            if (!socket->canReadLine()) {
                return;
            }
            const QByteArray line = socket->readLine(64);
            if (line == kForward) {
                emit forwardRequested();
            }
            // Written after the signal, so directly connected slots have finished before the other
            // copy gets its reply.
            socket->write(kDone);
            socket->flush();
        });
    }
}
