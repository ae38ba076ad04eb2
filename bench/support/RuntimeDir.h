// A benchmark started outside a desktop session (no XDG_RUNTIME_DIR) would
// make Qt create a runtime directory in the temporary directory and leave it
// there. A RuntimeDir gives the process (and the children it starts) a
// private one for as long as it lives, removed afterwards; with the variable
// set it does nothing.
//
//     int main(int argc, char** argv) {
//         RuntimeDir runtime; // before the QApplication
//         QApplication app(argc, argv);
#pragma once

#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

#include <memory>

class RuntimeDir {
  public:
    RuntimeDir() {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            return;
        }
        m_dir = std::make_unique<QTemporaryDir>(); // made with owner-only permissions
        if (m_dir->isValid()) {
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
        }
    }
    ~RuntimeDir() {
        if (m_dir) {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    RuntimeDir(const RuntimeDir&) = delete;
    RuntimeDir& operator=(const RuntimeDir&) = delete;

  private:
    std::unique_ptr<QTemporaryDir> m_dir;
};
