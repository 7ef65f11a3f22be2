// The window part of the program: the main window and everything that needs Qt. The qorva
// command loads this module (libqorva_window.so beside it) only for a command line that needs a
// window, so runs that only write a result file never load a Qt library.
#include <QApplication>
#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#include "foundation/ui/qttext.h"
#include "shell/commandline.h"
#include "shell/startup.h"
#include "shell/ui/mainwindow.h"

namespace {

// While the application starts, Qt's own lines are held back: a display named but not reachable
// ends Qt's start with a fatal message, and the user gets one line that names the display and
// the exit code 1 of a run that could not start, never an abort.
QByteArray startWarnings;

void StartMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtFatalMsg) {
    startWarnings += text.toLocal8Bit() + '\n';
    return;
  }
  QByteArray named;
  for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      named = QByteArray(name) + "=" + value;
      break;
    }
  }
  std::fprintf(stderr,
               "qorva: Die grafische Anzeige (%s) kann nicht geöffnet werden; ohne Anzeige laufen nur "
               "/I, /CADi:j, /NOGUI und /?.\n",
               named.constData());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int qorva_window_main(int argc, char** argv) {
  const std::vector<std::string> params(argv + (argc > 0 ? 1 : 0), argv + argc);
  const qorva::CommandLine cmd = qorva::ParseCommandLine(params);
  qorva::InitProgramModules(params);
  int rc = 0;
  {
    const QtMessageHandler previous = qInstallMessageHandler(StartMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    // A start that went on after all keeps what Qt had to say.
    if (!startWarnings.isEmpty()) std::fputs(startWarnings.constData(), stderr);
    QApplication::setApplicationName("QORVA");
    qorva::GuardTextInput();
    rc = qorva::RunMainWindow(cmd);
  }
  return rc;
}
