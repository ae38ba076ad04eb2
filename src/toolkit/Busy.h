// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state: the wait cursor while tables load or save and while
// printing. A Busy shows it for as long as it lives and takes it away on
// every way out of its scope. Nested Busy objects each take away only their
// own. Without a GUI (a tool under a QCoreApplication) there is no cursor and
// a Busy stays inactive.
//
//     {
//         Busy busy;
//         if (!load()) return;   // the cursor is restored here too
//         ...
//     }
#pragma once

class Busy {
  public:
    Busy();
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    // Ends the busy state before the scope does (later calls do nothing).
    void done();
    bool active() const { return m_active; }

  private:
    bool m_active = false;
};
