#pragma once
// How long the window's thread stood still: a timer ticking every few milliseconds on the window's
// event loop; the longest gap between two ticks (or from the last tick to now) is the longest time
// the window could neither paint nor answer.

#include <QElapsedTimer>
#include <QTimer>

namespace qorva::test {

class StandstillWatch {
 public:
  StandstillWatch() {
    clock_.start();
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    timer_.start(5);
  }
  // Seconds of the longest standstill so far.
  double longest() {
    tick();
    return static_cast<double>(longest_) / 1000.0;
  }

 private:
  void tick() {
    const qint64 now = clock_.elapsed();
    if (now - last_ > longest_) longest_ = now - last_;
    last_ = now;
  }
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0;
  qint64 longest_ = 0;
};

}  // namespace qorva::test
