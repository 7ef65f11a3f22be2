// printqueue: the print server's queues, through libcups.
#include "platform/ui/printqueue.h"

#include <cups/cups.h>

#include <memory>

namespace qorva {

namespace {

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

}  // namespace

std::string PrintQueueRefusal(const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                   QueueName(queue).c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-state", "printer-state-message", "printer-is-accepting-jobs"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  const IppMessage answer(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"));
  if (!answer) return "Druckdienst nicht erreichbar";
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
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (!dest) {
    // No default printer, or no server to ask: the server's own question for its default tells.
    const IppMessage answer(cupsDoRequest(CUPS_HTTP_DEFAULT, ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/"));
    cause = answer ? "kein Drucker eingerichtet" : "Druckdienst nicht erreichbar";
    return "";
  }
  std::string queue = dest->name;
  if (dest->instance) queue += std::string("/") + dest->instance;
  cupsFreeDests(1, dest);
  return queue;
}

int SubmitPrintFile(const std::string& queue, const std::string& file, const std::string& title,
                    const std::vector<PrintJobOption>& options, std::string& cause) {
  std::vector<cups_option_t> list;
  for (const auto& [name, value] : options)
    list.push_back({const_cast<char*>(name.c_str()), const_cast<char*>(value.c_str())});
  const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, QueueName(queue).c_str(), file.c_str(), title.c_str(),
                                 static_cast<int>(list.size()), list.empty() ? nullptr : list.data());
  if (job > 0) return job;
  // The refusal answers "not there" or "server gone" with a bare system error: a fresh look at the
  // queue names the cause; only a queue that looks able to print leaves the server's own answer.
  const std::string answer = cupsLastErrorString();
  cause = PrintQueueRefusal(queue);
  if (cause.empty()) cause = "Auftrag abgelehnt (" + answer + ")";
  return 0;
}

}  // namespace qorva
