// systeminfowindow: the system-information window.
#include "shell/ui/systeminfowindow.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <fstream>
#include <sstream>

#include "foundation/programstate.h"
#include "foundation/ui/dialogparts.h"
#include "foundation/ui/windowsizing.h"
#include "foundation/ui/qttext.h"
#include "foundation/machinefacts.h"
#include "foundation/utilfile.h"
#include "foundation/utilstr.h"
#include "graphics/graphicsdraw.h"
#include "platform/sysname.h"

namespace qorva {

namespace {

// A mount point as the mount table writes it: blanks, tabs, line breaks and backslashes as "\ooo".
std::string MountPointName(const std::string& field) {
  std::string name;
  for (size_t i = 0; i < field.size(); ++i) {
    // A backslash followed by three octal digits, the first 0 to 3 so the value stays within one
    // byte, is taken as one character: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. A shorter or
    // non-octal run is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3' &&
        field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
      name += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      name += field[i];
    }
  }
  return name;
}

// The type of the mounted file system that holds path (the system's name of it): the mount with the
// longest matching point.
std::string FileSystemOf(const std::string& path) {
  // If the mount table cannot be read, the loop never runs and the type stays empty.
  std::ifstream mounts("/proc/self/mounts");
  std::string line, best, type;
  while (std::getline(mounts, line)) {
    std::istringstream in(line);
    std::string device, field, kind;
    if (!(in >> device >> field >> kind)) continue;
    const std::string point = MountPointName(field);
    // A mount point contains the path only when the path equals it or continues after a "/", so
    // "/home2" is not inside "/home", while "/" contains every absolute path.
    const bool inside = path == point || path.rfind(point == "/" ? point : point + "/", 0) == 0;
    // With ">=", a later mount of the same length wins, which is the one mounted on top.
    if (inside && point.size() >= best.size()) {
      best = point;
      type = kind;
    }
  }
  return type;
}

std::string Label(const char* label) { return PadRight(label, 12) + ": "; }

}  // namespace

std::string MegabyteText(double mb) {
  // The value is rounded to whole megabytes and grouped by dots in threes from the right:
  // 1234567.4 gives "1.234.567". The sign is put back after grouping.
  const long long whole = std::llround(mb);
  std::string digits = std::to_string(whole < 0 ? -whole : whole);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  if (whole < 0) grouped = "-" + grouped;
  // The result is padded on the left to at least six characters, so 512 gives "   512".
  return grouped.size() < 6 ? std::string(6 - grouped.size(), ' ') + grouped : grouped;
}

SystemFacts GatherSystemFacts() {
  SystemFacts f;
  char host[256] = {};
  // The buffer is zero-filled and one byte is held back, so a truncated name still ends in a zero.
  if (::gethostname(host, sizeof host - 1) == 0) f.computer = host;
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) f.user = pw->pw_name;
  f.programFile = ProgramFileName();
  struct statvfs vfs {};
  // The program's name is a DOS text; the volume and the mount table know the system's name.
  const std::string folder = FileDir(f.programFile);
  // The volume is queried at the program's folder, or at "/" when the folder is empty. Sizes are
  // known only when the program file name is known and the query succeeds.
  if (!f.programFile.empty() && ::statvfs(folder.empty() ? "/" : SysName(folder).c_str(), &vfs) == 0) {
    f.volumeKnown = true;
    f.fileSystem = FileSystemOf(SysName(f.programFile));
    // f_blocks counts in units of f_frsize, so f_bsize is used only when f_frsize is zero. Sizes
    // are in decimal megabytes: 4096-byte blocks times 1,000,000 give 4096 MB.
    const double block = static_cast<double>(vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize);
    f.totalMB = block / 1000 * static_cast<double>(vfs.f_blocks) / 1000;
    // f_bavail counts the blocks free to an unprivileged user.
    f.freeMB = block / 1000 * static_cast<double>(vfs.f_bavail) / 1000;
  }
  f.operatingSystem = WindowsVersionName();
  f.clockMHz = CpuMHz();
  f.summary = SystemInfoLine();
  f.addresses = LocalIPList();
  return f;
}

std::vector<std::string> SystemInfoLines(const SystemFacts& f) {
  std::vector<std::string> lines;
  if (!f.computer.empty()) lines.push_back(Label("PC Name") + f.computer);
  if (!f.user.empty()) lines.push_back(Label("User") + f.user);
  // Shown as it is: names differ by case on this system.
  lines.push_back(Label("File name") + f.programFile);
  if (f.volumeKnown) {
    lines.push_back(Label("File syst.") + f.fileSystem);
    lines.push_back(Label("HD total") + MegabyteText(f.totalMB) + " MB");
    lines.push_back(Label("HD free") + MegabyteText(f.freeMB) + " MB");
  } else {
    // Without volume facts, this one line takes the place of the three lines on file system, total
    // and free space.
    lines.push_back("File system error");
  }
  lines.push_back(Label("Operat.sys.") + f.operatingSystem);
  lines.push_back(Label("Clock speed") + IntStr(static_cast<int64_t>(std::llround(f.clockMHz))) + " MHz");
  lines.push_back(f.summary);
  lines.push_back("IP-Adress:");
  for (const std::string& a : f.addresses) lines.push_back(a);
  return lines;
}

SystemInfoWindow::SystemInfoWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("Sysinfo");
  auto* column = new QVBoxLayout(this);
  systemInfoTextEdit = new QPlainTextEdit(this);
  systemInfoTextEdit->setObjectName("systemInfoTextEdit");
  systemInfoTextEdit->setReadOnly(true);
  systemInfoTextEdit->setFont(QFont("Courier New"));
  systemInfoTextEdit->setMinimumSize(520, 260);
  column->addWidget(systemInfoTextEdit);
  okButton = AddOkRow(this, column, "okButton");
  ScaleCenterForm(this);
  GraphClear();
  GraphLogo();
  setWindowTitle(dosToQString(programState.ProgName + " System Info"));
}

void SystemInfoWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The facts are gathered on the first show only; a later show would otherwise append the lines a
  // second time.
  if (filled_) return;
  filled_ = true;
  for (const std::string& line : SystemInfoLines(GatherSystemFacts())) systemInfoTextEdit->appendPlainText(QString::fromStdString(line));
}

void ShowSystemInfo(QWidget* parent) {
  // The window is modal and is destroyed when exec returns.
  SystemInfoWindow box(parent);
  box.exec();
}

}  // namespace qorva
