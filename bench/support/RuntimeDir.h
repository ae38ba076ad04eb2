// SPDX-License-Identifier: GPL-3.0-or-later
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

#include <QApplication>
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

// What a benchmark of windows starts with: the offscreen platform unless
// another one is asked for, its own runtime directory, the application.
//
//     int main(int argc, char** argv) {
//         GuiBenchmark bench(argc, argv);
class GuiBenchmark {
  public:
    GuiBenchmark(int& argc, char** argv) : m_platform(OffscreenUnlessSet()), m_app(argc, argv) {}

  private:
    static bool OffscreenUnlessSet() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return true;
    }

    bool m_platform;
    RuntimeDir m_runtime; // before the application
    QApplication m_app;
};
