#pragma once
// A print server of the test's own: cupsd on a socket in a private folder, with one printer queue
// "PDF" of the PDF printer's driver as its default printer, whose pages are written into a file of
// that folder (the PostScript the PDF printer would make its PDF file of). CUPS_SERVER points the
// test's process, Qt's print dialog and the commands it runs at this server, so the machine's own
// printers and its default printer are never touched, and no printer outlives the test: the
// destructor (also of a test that failed halfway) ends the server and removes its folder.
// Where cupsd, the CUPS commands or the PDF printer's driver are missing, or the server does not
// start, skipReason() says why.

#include <cups/cups.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/testsupport.h"

namespace qorva::test {

class PrintServer {
 public:
  static constexpr const char* kDriver = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";

  PrintServer() {
    namespace fs = std::filesystem;
    if (!fs::exists("/usr/sbin/cupsd")) {
      skip_ = "the print server cupsd is not installed (cups-daemon): tools/setup.sh installs it";
      return;
    }
    // The administration commands live in /usr/sbin, which an ordinary user's PATH may lack.
    const char* path = std::getenv("PATH");
    path_.emplace("PATH", ((path ? std::string(path) + ":" : std::string()) + "/usr/sbin").c_str());
    if (runCommand("command -v lpadmin cupsreject cupsdisable").exitCode != 0) {
      skip_ = "the CUPS commands are not installed (cups-client): tools/setup.sh installs them";
      return;
    }
    if (!fs::exists(kDriver)) {
      skip_ = "the PDF printer's driver is not installed (printer-driver-cups-pdf): tools/setup.sh installs it";
      return;
    }
    // A short path: the socket's name must fit its address.
    char dir[] = "/tmp/qorva-cups-XXXXXX";
    if (!::mkdtemp(dir)) {
      skip_ = "no folder for the print server";
      return;
    }
    dir_ = dir;
    // The server's filters run as its own unprivileged user: they must reach the work folder.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"spool", "cache", "state", "log", "out"}) fs::create_directories(dir_ / sub);
    fs::create_directories(dir_ / "spool" / "tmp");
    fs::permissions(dir_ / "spool" / "tmp", fs::perms::all | fs::perms::sticky_bit);
    fs::permissions(dir_ / "out", fs::perms::all | fs::perms::sticky_bit);
    const bool root = ::geteuid() == 0;
    const passwd* user = ::getpwuid(::geteuid());
    const group* grp = ::getgrgid(::getegid());
    const std::string d = dir_.string();
    writeFile(dir_ / "cups-files.conf",
              "ServerRoot " + d + "\nRequestRoot " + d + "/spool\nTempDir " + d + "/spool/tmp\nCacheDir " + d +
                  "/cache\nStateDir " + d + "/state\nErrorLog " + d + "/log/error_log\nAccessLog " + d +
                  "/log/access_log\nPageLog " + d + "/log/page_log\nPrintcap " + d + "/printcap\nFileDevice Yes\n" +
                  (root ? std::string("User lp\nGroup lp\nSystemGroup root\n")
                        : "User " + std::string(user ? user->pw_name : "") + "\nGroup " +
                              std::string(grp ? grp->gr_name : "") + "\nSystemGroup " +
                              std::string(grp ? grp->gr_name : "") + "\n"));
    writeFile(dir_ / "cupsd.conf", "LogLevel warn\nListen " + d + "/cups.sock\nBrowsing No\nWebInterface No\n"
                                   "DefaultAuthType None\nPreserveJobHistory Yes\nPreserveJobFiles Yes\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                   "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
    env_.emplace("CUPS_SERVER", (d + "/cups.sock").c_str());
    ::cupsSetServer(nullptr);  // libcups reads CUPS_SERVER afresh
    pid_ = ::fork();
    if (pid_ == 0) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // a test that dies takes its server with it
      const std::string conf = d + "/cupsd.conf", files = d + "/cups-files.conf";
      ::execl("/usr/sbin/cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 300 && runCommand("lpstat -r").output.find("is running") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const CommandResult added = addQueue("PDF");
    if (added.exitCode != 0 || runCommand("lpadmin -d PDF").exitCode != 0)
      skip_ = "the print server did not start: " + added.output + readFile(dir_ / "log" / "error_log");
  }

  // A further queue of the PDF printer's driver, its pages into the file of that name in the folder.
  CommandResult addQueue(const std::string& name) {
    return runCommand("lpadmin -p '" + name + "' -E -v 'file://" + (dir_ / "out" / name).string() + ".ps' -P " +
                      kDriver);
  }

  ~PrintServer() {
    stop();
    env_.reset();
    path_.reset();
    ::cupsSetServer(nullptr);
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }

  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  const std::string& skipReason() const { return skip_; }
  // A CUPS command line (cupsreject PDF, cupsdisable PDF ...) against this server; true when it did.
  bool run(const std::string& commandLine) {
    const CommandResult r = runCommand(commandLine);
    EXPECT_EQ(r.exitCode, 0) << commandLine << ": " << r.output;
    return r.exitCode == 0;
  }
  // The server ends, as when it is shut down while the program runs.
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // The jobs the queue was given, finished or not.
  int jobCount() {
    cups_job_t* jobs = nullptr;
    const int n = ::cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "PDF", 0, CUPS_WHICHJOBS_ALL);
    ::cupsFreeJobs(n, jobs);
    return n;
  }
  // Waits until every job has left the queue (a minute at most); true when there were jobs and all
  // were printed. A job is the queue's once handed over: none there, none will come.
  bool waitForJobs() {
    for (int i = 0; i < 600; ++i) {
      cups_job_t* jobs = nullptr;
      const int n = ::cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "PDF", 0, CUPS_WHICHJOBS_ALL);
      if (n <= 0) return false;
      bool done = true, printed = true;
      for (int k = 0; k < n; ++k) {
        done = done && jobs[k].state >= IPP_JSTATE_CANCELED;
        printed = printed && jobs[k].state == IPP_JSTATE_COMPLETED;
      }
      ::cupsFreeJobs(n, jobs);
      if (done) return printed;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The document of the queue's newest job as the server was handed it, and its kind.
  struct Job {
    std::string format;
    std::string document;
  };
  Job newestJob() {
    cups_job_t* jobs = nullptr;
    const int n = ::cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "PDF", 0, CUPS_WHICHJOBS_ALL);
    Job newest;
    int id = 0;
    for (int k = 0; k < n; ++k)
      if (jobs[k].id > id) {
        id = jobs[k].id;
        newest.format = jobs[k].format ? jobs[k].format : "";
      }
    ::cupsFreeJobs(n, jobs);
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", id);
    if (id > 0) newest.document = readFile(dir_ / "spool" / name);
    return newest;
  }
  // Where the queue's pages go.
  std::filesystem::path output(const std::string& queue = "PDF") const { return dir_ / "out" / (queue + ".ps"); }
  std::string log() const { return readFile(dir_ / "log" / "error_log"); }

 private:
  std::string skip_;
  std::filesystem::path dir_;
  std::optional<ScopedEnv> env_;
  std::optional<ScopedEnv> path_;
  pid_t pid_ = -1;
};

}  // namespace qorva::test
