// SPDX-License-Identifier: GPL-3.0-or-later
// The data directory of one benchmark run: a fresh temporary directory made
// the current one, an engine session on it and the wedding record open. At
// the end the long-lived tables close, the session ends and the process
// leaves the directory before it is removed.
//
//     WeddingDir dir;
//     if (!dir.ok()) {
//         return false;
//     }
//     ... dir.filePath("list.pdf") ...
#pragma once

#include "store/Catalogue.h"
#include "store/Engine.h"
#include "store/Errors.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

class WeddingDir {
  public:
    WeddingDir() {
        if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path())) {
            return;
        }
        m_open = true;
        engine::InitSession(QStringLiteral("NUPTOVA"), 2);
        EngineErrorFlag = false;
        OpenWeddingRecord();
    }
    ~WeddingDir() {
        if (m_open) {
            CloseLongLivedTables();
            engine::EndSession();
            QDir::setCurrent(QDir::tempPath());
        }
    }
    WeddingDir(const WeddingDir&) = delete;
    WeddingDir& operator=(const WeddingDir&) = delete;

    bool ok() const { return m_open; }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

  private:
    QTemporaryDir m_dir;
    bool m_open = false;
};
