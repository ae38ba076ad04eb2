// SPDX-License-Identifier: GPL-3.0-or-later
// The single-instance rule: one running planner per data folder. The running
// copy listens on a local socket named after its key (the data folder's
// canonical path); a later start for the same folder finds it there, asks it
// to bring its window forward and ends. A start for another data folder
// runs a copy of its own.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>

class SingleInstance : public QObject {
    Q_OBJECT

  public:
    // The key of a data folder: its canonical path, so that two spellings of
    // one folder (a link, "..") are one planner.
    static QString keyForDataFolder(const QString& dataFolder);
    // The key: the environment variable ORVELLE_INSTANCE_KEY when set (tests
    // give every run its own), otherwise the key of the current directory,
    // which is the data folder once the start-up has entered it.
    static QString defaultKey();
    // The local socket name of a key (made only of safe characters).
    static QString serverName(const QString& key);
    // Where this process shows its windows: the platform and its display,
    // such as "xcb :0".
    static QString screenPlace();

    explicit SingleInstance(const QString& key = defaultKey(), QObject* parent = nullptr);
    ~SingleInstance() override;

    enum class Outcome {
        First,          // no other copy runs; this one now answers later starts
        BroughtForward, // another copy runs on this screen and came forward
        OpenElsewhere,  // another copy runs on another display, or could not come forward
    };
    // Checks for a running copy and, when there is none, starts listening.
    // The check and the start are one step for every start with the same key.
    Outcome claim();
    // After Claim found another copy: where it runs ("xcb :1"), and the
    // display alone (":1") as a user knows it.
    QString otherPlace() const { return m_otherPlace; }
    QString otherDisplay() const;

    bool isListening() const;
    // Where this copy says it shows its windows (screenPlace() unless a
    // test set another).
    QString place() const { return m_place; }
    void setPlaceForTests(const QString& place) { m_place = place; }

    // What a later start's request does in this copy: brings the window
    // forward and answers whether there is a window to see. Until it is
    // set, the copy answers that it is still starting.
    void setBringForward(std::function<bool()> bringForward);

  signals:
    // A later start asked this copy to bring its window forward.
    void forwardRequested();

  private:
    // The running copy's answer, or empty when none answered.
    QByteArray askForward();
    void answer();

    QString m_key;
    QLocalServer m_server;
    std::function<bool()> m_bringForward;
    QString m_otherPlace;
    QString m_place = screenPlace();
};
