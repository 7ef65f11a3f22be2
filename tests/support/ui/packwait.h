#pragma once
// Another program's pack of a table, as an open meets it: the pack's journal beside the table,
// held locked as a pack holds it while it runs. The window's wait for it is driven from the
// window's own event loop.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <string>

#include "tests/support/testsupport.h"
#include "xbase/ui/packwaitwindow.h"

namespace qorva::test {

class PackOfAnotherProgram {
 public:
  explicit PackOfAnotherProgram(const std::filesystem::path& table) {
    std::filesystem::path journal = table;
    journal.replace_extension(".$PJ");
    fd_ = ::open(journal.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    EXPECT_GE(fd_, 0) << journal;
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0);
    journal_ = journal;
  }
  ~PackOfAnotherProgram() { end(); }
  PackOfAnotherProgram(const PackOfAnotherProgram&) = delete;
  PackOfAnotherProgram& operator=(const PackOfAnotherProgram&) = delete;
  // The pack is done: its journal is gone.
  void end() {
    if (fd_ < 0) return;
    std::error_code ec;
    std::filesystem::remove(journal_, ec);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  std::filesystem::path journal_;
};

// Watches for the wait window from the window's event loop: when it came (seconds since start),
// its text, and Abbrechen clicked once it has been up for holdSeconds.
struct PackWaitSeen {
  double shownAfter = -1;
  std::string text;
};

inline void CancelPackWaitAfter(double holdSeconds, PackWaitSeen& seen) {
  auto* timer = new QTimer;
  auto* clock = new QElapsedTimer;
  clock->start();
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, clock, holdSeconds, &seen] {
    QWidget* w = QApplication::activeModalWidget();
    const double now = static_cast<double>(clock->elapsed()) / 1000.0;
    if (w && w->objectName() == "packWaitDialog" && w->isVisible()) {
      if (seen.shownAfter < 0) {
        seen.shownAfter = now;
        for (QObject* o : w->children())
          if (o->objectName() == "packWaitText") seen.text = o->property("text").toString().toStdString();
      }
      if (now - seen.shownAfter >= holdSeconds) {
        if (auto* b = w->findChild<QPushButton*>("packWaitCancelButton")) b->click();
        timer->stop();
        timer->deleteLater();
        delete clock;
      }
    } else if (now > 30) {
      timer->stop();
      timer->deleteLater();
      delete clock;
    }
  });
  timer->start();
}

}  // namespace qorva::test
