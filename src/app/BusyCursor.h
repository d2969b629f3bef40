// The wait cursor over the whole application while a long command works. It is restored when
// the scope ends, also when the command throws.
#pragma once

#include <QApplication>

namespace huecast::app {

class BusyCursor {
  public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace huecast::app
