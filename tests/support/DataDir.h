// SPDX-License-Identifier: GPL-3.0-or-later
// A fresh data directory for one test: a temporary directory made current,
// with an engine session open in it. Both are undone on destruction.
#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class DataDir {
  public:
    explicit DataDir(bool openSession = true);
    ~DataDir();
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    bool ok() const { return m_ok; }

  private:
    QTemporaryDir m_dir;
    QString m_previous;
    bool m_session = false;
    bool m_ok = false;
};

// The directory the program's delivered files (help, pictures, tables) are
// built into.
QString ProgramDir();
QString SourceDir();
