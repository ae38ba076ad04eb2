// The single-instance rule: one running planner per user (per instance key).
// The running copy listens on a local socket named after the key; a second
// start finds it there, asks it to bring its window forward and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    // The key: the environment variable ORVELLE_INSTANCE_KEY when set (tests
    // give every run its own), otherwise one per user.
    static QString DefaultKey();
    // The local socket name of a key (made only of safe characters).
    static QString ServerName(const QString& key);

    explicit SingleInstance(const QString& key = DefaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        First,          // no other copy runs; this one now answers later starts
        AnotherRunning, // another copy runs and was asked to come forward
    };
    // Checks for a running copy and, when there is none, starts listening.
    // The check and the start are one step for every start with the same key.
    Outcome Claim();

    bool Listening() const;

  signals:
    // A later start asked this copy to bring its window forward.
    void forwardRequested();

  private:
    bool AskForward();
    void Answer();

    QString m_key;
    QLocalServer m_server;
};
