// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DataDir.h"

#include "store/Engine.h"
#include "store/Errors.h"

DataDir::DataDir(bool openSession) : m_previous(QDir::currentPath()) {
    // The && keeps the current directory unchanged when no temporary one could be made.
    m_ok = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    if (m_ok && openSession) {
        m_session = engine::InitSession("NUPTOVA", 2) == engine::Ok;
        m_ok = m_session;
    }
    EngineErrorFlag = false;
}

DataDir::~DataDir() {
    engine::ClearFaults();
    // This body runs before the members are destroyed, so the session ends while its directory
    // still exists; QTemporaryDir removes the directory afterwards.
    if (m_session) {
        engine::EndSession();
    }
    QDir::setCurrent(m_previous);
    EngineErrorFlag = false;
}

QString ProgramDir() {
    return QStringLiteral(PLANNER_BIN_DIR);
}
QString SourceDir() {
    return QStringLiteral(PLANNER_SOURCE_DIR);
}
