// printqueue: the print server's queues, through libcups, on connections of our own whose every
// answer is waited for a few seconds at most.
#include "platform/ui/printqueue.h"

#include <cups/cups.h>

#include <chrono>
#include <memory>

namespace qorva {

namespace {

// A server further away than a dropped link or one that accepts and never answers has this long.
constexpr int kConnectMs = 3000;
constexpr double kAnswerSeconds = 2.0;
// Where this thread's print calls go while the server is out of reach: no socket can be there.
constexpr const char* kNowhere = "/dev/null/qorva-druckdienst";

// The server a guard of this thread put out of reach (libcups keeps its server per thread).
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

// One connection to the server; none while a guard keeps the server out of reach.
class Connection {
 public:
  Connection() {
    if (!closedServer.empty()) return;
    const auto start = std::chrono::steady_clock::now();
    http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMs, nullptr);
    if (http_) {
      httpSetTimeout(http_, kAnswerSeconds, nullptr, nullptr);
    } else {
      slow_ = std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(kConnectMs / 2);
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

 private:
  http_t* http_ = nullptr;
  bool slow_ = false;
};

enum class ServerState { Answers, NotRunning, Silent };

ServerState AskServer() {
  if (!closedServer.empty()) return ServerState::Silent;
  const Connection server;
  if (!server.get()) return server.timedOut() ? ServerState::Silent : ServerState::NotRunning;
  // Any answer will do, "no default printer" too.
  const IppMessage answer(cupsDoRequest(server.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
  return answer ? ServerState::Answers : ServerState::Silent;
}

}  // namespace

std::string PrintServerName() {
  if (!closedServer.empty()) return closedServer;
  const std::string host = cupsServer();
  if (host.empty() || host[0] == '/') return host;
  return host + ":" + std::to_string(ippPort());
}

std::string PrintServerRefusal() { return AskServer() == ServerState::Answers ? "" : Unreachable(); }

PrintServerGuard::PrintServerGuard() {
  const ServerState state = AskServer();
  if (state != ServerState::Silent) return;
  silent_ = Unreachable();
  if (!closedServer.empty()) return;  // an outer guard has it
  server_ = PrintServerName();
  closedServer = server_;
  cupsSetServer(kNowhere);
}

PrintServerGuard::~PrintServerGuard() {
  if (server_.empty()) return;
  closedServer.clear();
  cupsSetServer(server_.c_str());
}

std::string PrintQueueRefusal(const std::string& queue) {
  const Connection server;
  if (!server.get()) return Unreachable();
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   QueueName(queue).c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  const IppMessage answer(cupsDoRequest(server.get(), request, "/"));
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
  const Connection server;
  // The server's own question for its default first: it tells a server out of reach.
  const IppMessage answer(server.get() ? cupsDoRequest(server.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/")
                                       : nullptr);
  if (!answer) {
    cause = Unreachable();
    return "";
  }
  cups_dest_t* dest = cupsGetNamedDest(server.get(), nullptr, nullptr);
  if (!dest) {
    cause = "kein Drucker eingerichtet";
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
