// printqueue: the print server's queues, through libcups, on connections of our own whose every
// answer is waited for a few seconds at most.
#include "platform/ui/printqueue.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace qorva {

namespace {

// A server further away than a dropped link or one that accepts and never answers has this long.
constexpr int kConnectMs = 3000;
constexpr double kAnswerSeconds = 2.0;
// One look at the server asks what a print action asks of it (the default printer, the printers,
// the default's facts and its driver file): all of it, connection included, within this long. A
// server slower than that would hold the window for many times as long in the print dialog's own
// questions, which wait on the window's thread.
constexpr int kLookMs = 2000;
// Where this thread's print calls go while the server is out of reach: no socket can be there.
constexpr const char* kNowhere = "/dev/null/qorva-druckdienst";

// The guards alive on this thread, and the server they put out of reach (libcups keeps its server
// per thread).
thread_local int guards = 0;
thread_local std::string closedServer;

// The server knows a queue by its name; an instance ("PDF/entwurf") is the dialog's set of options.
std::string QueueName(const std::string& queue) { return queue.substr(0, queue.find('/')); }

struct IppDelete {
  void operator()(ipp_t* p) const { ippDelete(p); }
};
using IppMessage = std::unique_ptr<ipp_t, IppDelete>;

std::string Text(ipp_t* message, const char* name) {
  const char* v = ippGetString(ippFindAttribute(message, name, IPP_TAG_ZERO), 0, nullptr);
  return v ? v : "";
}

std::string Unreachable() { return "Druckdienst nicht erreichbar (" + PrintServerName() + ")"; }

// While a guard lives, a server found not answering (at the guard's look, or halfway through an
// action) stays out of reach of every print call of this thread until the outermost guard ends.
void CloseServer() {
  if (guards == 0 || !closedServer.empty()) return;
  closedServer = PrintServerName();
  cupsSetServer(kNowhere);
}

// One connection to the server; none while a guard keeps the server out of reach. Its questions
// share one time limit (budgetMs from its making), except a print file's, which gets each answer's.
class Connection {
 public:
  explicit Connection(int budgetMs = 0) {
    if (!closedServer.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    if (budgetMs > 0) end_ = start + std::chrono::milliseconds(budgetMs);
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                         budgetMs > 0 ? std::min(budgetMs, kConnectMs) : kConnectMs, nullptr);
    if (http_) {
      httpSetTimeout(http_, kAnswerSeconds, nullptr, nullptr);
    } else {
      slow_ = std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kConnectMs / 2);
      if (slow_) CloseServer();
    }
  }
  ~Connection() {
    if (http_) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }
  // The connection was not made because the server did not answer in time (not: refused at once).
  bool timedOut() const { return slow_; }

  // The server's answer to request (always taken), or none when it did not answer in time: the
  // server then counts as one that does not answer.
  IppMessage ask(ipp_t* request, const char* resource = "/") {
    if (!limit()) {
      ippDelete(request);
      return nullptr;
    }
    IppMessage answer(cupsDoRequest(http_, request, resource));
    if (!answer) CloseServer();
    return answer;
  }
  // What is left of the connection's time goes to the next answer; false when nothing is left.
  bool ready() { return limit(); }
  // The file at resource was answered (found or not) in time.
  bool fetch(const std::string& resource) {
    if (!limit()) return false;
    const int sink = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const http_status_t status = cupsGetFd(http_, resource.c_str(), sink);
    if (sink >= 0) ::close(sink);
    const bool answered = status != HTTP_STATUS_ERROR && status != HTTP_STATUS_NONE;
    if (!answered) CloseServer();
    return answered;
  }

 private:
  // Gives the next answer what is left of the connection's time; false when nothing is left.
  bool limit() {
    if (!http_) return false;
    if (end_ == std::chrono::steady_clock::time_point{}) return true;
    const double left = std::chrono::duration<double>(end_ - std::chrono::steady_clock::now()).count();
    if (left <= 0.05) {
      CloseServer();
      return false;
    }
    httpSetTimeout(http_, std::min(left, kAnswerSeconds), nullptr, nullptr);
    return true;
  }

  http_t* http_ = nullptr;
  bool slow_ = false;
  std::chrono::steady_clock::time_point end_{};
};

enum class ServerState { Answers, NotRunning, Silent };

IppMessage PrinterQuestion(ipp_op_t op, const std::string& queue, std::vector<const char*> wanted) {
  ipp_t* request = ippNewRequest(op);
  if (!queue.empty()) {
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     QueueName(queue).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  }
  if (!wanted.empty())
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                  nullptr, wanted.data());
  return IppMessage(request);
}

// Asks what a print action asks, within one time limit.
ServerState LookAtServer() {
  if (!closedServer.empty()) return ServerState::Silent;
  Connection server(kLookMs);
  if (!server.get()) return server.timedOut() ? ServerState::Silent : ServerState::NotRunning;
  // Any answer will do, "no default printer" too.
  const IppMessage byDefault = server.ask(ippNewRequest(IPP_OP_CUPS_GET_DEFAULT));
  if (!byDefault) return ServerState::Silent;
  if (!server.ask(PrinterQuestion(IPP_OP_CUPS_GET_PRINTERS, "", {"printer-name", "printer-type"}).release()))
    return ServerState::Silent;
  if (const std::string queue = Text(byDefault.get(), "printer-name"); !queue.empty()) {
    if (!server.ask(PrinterQuestion(IPP_OP_GET_PRINTER_ATTRIBUTES, queue, {}).release()) ||
        !server.fetch("/printers/" + queue + ".ppd"))
      return ServerState::Silent;
  }
  return ServerState::Answers;
}

}  // namespace

std::string PrintServerName() {
  if (!closedServer.empty()) return closedServer;
  const std::string host = cupsServer();
  if (host.empty() || host[0] == '/') return host;
  return host + ":" + std::to_string(ippPort());
}

std::string PrintServerRefusal() { return LookAtServer() == ServerState::Answers ? "" : Unreachable(); }

PrintServerGuard::PrintServerGuard() {
  ++guards;
  if (LookAtServer() == ServerState::Silent) {
    silent_ = Unreachable();
    CloseServer();
  }
}

PrintServerGuard::~PrintServerGuard() {
  if (--guards > 0 || closedServer.empty()) return;
  const std::string server = closedServer;
  closedServer.clear();
  cupsSetServer(server.c_str());
}

std::string PrintQueueRefusal(const std::string& queue) {
  Connection server(kLookMs);
  if (!server.get()) return Unreachable();
  const IppMessage answer = server.ask(
      PrinterQuestion(IPP_OP_GET_PRINTER_ATTRIBUTES, queue,
                      {"printer-state", "printer-state-message", "printer-is-accepting-jobs"})
          .release());
  if (!answer) return Unreachable();
  switch (const ipp_status_t status = ippGetStatusCode(answer.get())) {
    case IPP_STATUS_ERROR_NOT_FOUND:
      return "nicht vorhanden";
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
      return "keine Berechtigung";
    default:
      if (status >= IPP_STATUS_ERROR_BAD_REQUEST) return std::string("Druckdienst meldet: ") + cupsLastErrorString();
      break;
  }
  std::string cause;
  if (ippGetInteger(ippFindAttribute(answer.get(), "printer-state", IPP_TAG_ENUM), 0) == IPP_PSTATE_STOPPED)
    cause = "angehalten";
  if (ipp_attribute_t* a = ippFindAttribute(answer.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
      a && !ippGetBoolean(a, 0))
    cause += std::string(cause.empty() ? "" : ", ") + "nimmt keine Auftr\u00e4ge an";
  // What the administrator or the printer said about it ("Toner leer"); the server's own words for a
  // queue stopped or refusing without a reason given say nothing more.
  if (const std::string said = Text(answer.get(), "printer-state-message");
      !cause.empty() && !said.empty() && said != "Paused" && said != "Rejecting Jobs")
    cause += " (" + said + ")";
  return cause;
}

std::string DefaultPrintQueue(std::string& cause) {
  Connection server(kLookMs);
  // The server's own question for its default first: it tells a server out of reach.
  const IppMessage answer = server.get() ? server.ask(ippNewRequest(IPP_OP_CUPS_GET_DEFAULT)) : nullptr;
  if (!answer) {
    cause = Unreachable();
    return "";
  }
  cups_dest_t* dest = server.ready() ? cupsGetNamedDest(server.get(), nullptr, nullptr) : nullptr;
  if (!dest) {
    // A server that stopped answering halfway is no server without printers.
    const ipp_status_t status = cupsLastError();
    if (!server.ready() || status == IPP_STATUS_ERROR_INTERNAL || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      CloseServer();
      cause = Unreachable();
    } else {
      cause = "kein Drucker eingerichtet";
    }
    return "";
  }
  std::string queue = dest->name;
  if (dest->instance) queue += std::string("/") + dest->instance;
  cupsFreeDests(1, dest);
  return queue;
}

int SubmitPrintFile(const std::string& queue, const std::string& file, const std::string& title,
                    const std::vector<PrintJobOption>& options, std::string& cause) {
  const Connection server;
  if (!server.get()) {
    cause = Unreachable();
    return 0;
  }
  std::vector<cups_option_t> list;
  for (const auto& [name, value] : options)
    list.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
  const int count = static_cast<int>(list.size());
  cups_option_t* const data = list.empty() ? nullptr : list.data();
  // One Print-Job request with the file on this connection: libcups' own job calls ask the server
  // on a connection of their own, which waits a minute for each answer.
  const std::string name = QueueName(queue);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   name.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, title.c_str());
  cupsEncodeOptions2(request, count, data, IPP_TAG_OPERATION);  // the document's format ("raw") among them
  cupsEncodeOptions2(request, count, data, IPP_TAG_JOB);
  const IppMessage answer(cupsDoFileRequest(server.get(), request, ("/printers/" + name).c_str(), file.c_str()));
  if (answer && ippGetStatusCode(answer.get()) <= IPP_STATUS_OK_EVENTS_COMPLETE) {
    if (const int job = ippGetInteger(ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER), 0); job > 0)
      return job;
  }
  if (!answer) {
    CloseServer();
    cause = Unreachable();
    return 0;
  }
  // The refusal answers "not there" or "server gone" with a bare system error: a fresh look at the
  // queue names the cause; only a queue that looks able to print leaves the server's own answer.
  const std::string said = cupsLastErrorString();
  cause = PrintQueueRefusal(queue);
  if (cause.empty()) cause = "Auftrag abgelehnt (" + said + ")";
  return 0;
}

}  // namespace qorva
