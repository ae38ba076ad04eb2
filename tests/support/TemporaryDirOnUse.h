// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary directory for a whole test object, made when a test first asks
// for it rather than when the object is made: `-functions` lists the test
// functions and exits without running the destructors, which would leave a
// directory made at construction behind in the temporary directory.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

class TemporaryDirOnUse {
  public:
    bool isValid() const { return dir().isValid(); }
    QString path() const { return dir().path(); }
    QString filePath(const QString& name) const { return dir().filePath(name); }

  private:
    QTemporaryDir& dir() const {
        if (!m_dir) {
            m_dir = std::make_unique<QTemporaryDir>();
        }
        return *m_dir;
    }

    mutable std::unique_ptr<QTemporaryDir> m_dir;
};
