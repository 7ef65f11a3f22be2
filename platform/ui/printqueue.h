#pragma once
// printqueue: the printers of the print server (CUPS) as a print meets them: whether a queue takes
// a job now, and a finished print file handed to a queue with the server's answer. Queue names are
// the print dialog's ("name" or "name/instance"); every text is UTF-8, the causes German as the user
// reads them. No Qt here.
// The questions of one look at the server share one time limit of a few seconds: one that accepts
// the connection and never answers (hung, overloaded, behind a dropped link), stops answering
// halfway or answers too slowly is told as one that does not run, never waited for.

#include <string>
#include <utility>
#include <vector>

namespace qorva {

// The print server as messages name it: its socket's path, else "host:port".
std::string PrintServerName();

// Why the print server cannot be asked now: "Druckdienst nicht erreichbar (name)" when it does not
// run or does not answer in time; empty when it answers.
std::string PrintServerRefusal();

// At its making a guard asks the server, within one time limit, what a print action asks of it (the
// default printer, the printers, the default's facts and driver file). While one lives, a print
// server found not answering then, or later by any print call of this thread, is out of reach of
// every print call of this thread, Qt's printer lists and print dialog included: they fail at once,
// as with a server that does not run, instead of waiting a minute for each answer. A server that
// answers, or plainly does not run, is left as it is. Guards nest; the outermost one gives the
// server back.
class PrintServerGuard {
 public:
  PrintServerGuard();
  ~PrintServerGuard();
  PrintServerGuard(const PrintServerGuard&) = delete;
  PrintServerGuard& operator=(const PrintServerGuard&) = delete;
  // Why the server is out of reach (as PrintServerRefusal) when it did not answer; else empty.
  const std::string& silent() const { return silent_; }

 private:
  std::string silent_;
  std::string server_;  // the server this guard put out of reach, given back at its end
};

// Why queue cannot take a job now: "nicht vorhanden", "angehalten", "nimmt keine Aufträge an" (with
// the server's message on the printer in brackets), "Druckdienst nicht erreichbar (name)", ... Empty
// when it takes jobs.
std::string PrintQueueRefusal(const std::string& queue);

// The default printer (the user's own choice of it included); empty with cause set when there is
// none or the print server is out of reach.
std::string DefaultPrintQueue(std::string& cause);

// A job option as the print server takes it (name, value).
using PrintJobOption = std::pair<std::string, std::string>;

// Hands file to queue as one job titled title. The job's number, or 0 with cause set to why the
// server did not take it (as PrintQueueRefusal says it, else the server's own answer).
int SubmitPrintFile(const std::string& queue, const std::string& file, const std::string& title,
                    const std::vector<PrintJobOption>& options, std::string& cause);

}  // namespace qorva
