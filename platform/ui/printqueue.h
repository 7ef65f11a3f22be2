#pragma once
// printqueue: the printers of the print server (CUPS) as a print meets them: whether a queue takes
// a job now, and a finished print file handed to a queue with the server's answer. Queue names are
// the print dialog's ("name" or "name/instance"); every text is UTF-8, the causes German as the user
// reads them. No Qt here.

#include <string>
#include <utility>
#include <vector>

namespace qorva {

// Why queue cannot take a job now: "nicht vorhanden", "angehalten", "nimmt keine Aufträge an" (with
// the server's message on the printer in brackets), "Druckdienst nicht erreichbar", ... Empty when it
// takes jobs.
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
