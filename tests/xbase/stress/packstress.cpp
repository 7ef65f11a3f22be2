// Several programs on one shared table with memos: appenders that append under the append lock
// while a packer packs the table again and again, from a shared and from an exclusive open, and a
// check that every record an appender was told is stored is there once, with its own memo.
//
// Usage:
//   xbase_packstress create <table>
//   xbase_packstress append <table> <letter> <seconds>   the names of the records kept, one a line
//   xbase_packstress pack <table> <seconds> [shared]     what the packs came to, on the error stream;
//                                                        shared: only from shared opens (else shared
//                                                        and EXCLUSIVE by turns)
//   xbase_packstress read <table> <seconds>              opens and reads the table again and again;
//                                                        exit 0 when every record read had its own memo
//   xbase_packstress open <table> <seconds>              opens the table, reads its last record with its
//                                                        memo and closes it again, without a pause;
//                                                        exit 0 when no open was refused but at the
//                                                        bound of a pack's wait, and every memo its own
// Every refusal is counted by its code and words (the table's path left out).
//   xbase_packstress check <table> <list>...             the figures; exit 0 when nothing is lost,
//                                                        doubled or another record's memo
#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/services.h"
#include "platform/sysname.h"
#include "xbase/engine.h"
#include "xbase/enginestate.h"
#include "xbase/memo.h"
#include "xbase/recordlocks.h"
#include "xbase/tablecommands.h"
#include "xbase/tablefile.h"
#include "xbase/workareas.h"

namespace {

using namespace qorva;
using Clock = std::chrono::steady_clock;

std::string RecordName(char letter, long seq) {
  std::string digits = std::to_string(seq);
  return letter + std::string(digits.size() < 8 ? 8 - digits.size() : 0, '0') + digits;
}

// Each record's memo is its own: its name, and a length that varies from one to several blocks.
std::string MemoText(const std::string& name) {
  long seq = 0;
  for (size_t i = 1; i < name.size(); ++i) seq = seq * 10 + (name[i] >= '0' && name[i] <= '9' ? name[i] - '0' : 0);
  return "memo of " + name + std::string(static_cast<size_t>(seq % 7) * 150, static_cast<char>('a' + seq % 26));
}

// Runs one engine step; false when it failed (an error, or the engine's exception).
template <typename F>
bool Step(F&& f) {
  try {
    engineState.XbErrorCode = 0;
    f();
    return engineState.XbErrorCode == 0;
  } catch (...) {
    return false;
  }
}

// Refusals by their code and words, the table's path left out.
std::map<std::string, long> refusals;
std::string tableName;

void NoteRefusal() {
  std::string words = engineState.XbErrorContext;
  for (size_t at; !tableName.empty() && (at = words.find(tableName)) != std::string::npos;) words.replace(at, tableName.size(), "<t>");
  ++refusals[std::to_string(engineState.XbErrorCode) + " " + words];
}

void PrintRefusals(const std::string& who) {
  for (const auto& [why, times] : refusals) std::cerr << "  " << who << " refused " << times << "x: " << why << '\n';
}

// An open refused only because another program's pack kept the table past the bound of the wait.
bool AtTheBound() {
  return engineState.XbErrorCode == 32 &&
         engineState.XbErrorContext.find("wird gerade von einem anderen Programm gepackt") != std::string::npos;
}

void CloseQuietly() {
  try {
    CloseArea();
  } catch (...) {
  }
}

int Create(const std::string& table) {
  std::vector<TDbfFieldEntry> defs(3);
  defs[1] = {"NAME", 'C', 10, 0, 0};
  defs[2] = {"NOTE", 'M', 10, 0, 0};
  TDbfControlBlock cb;
  CreateDBF(cb, table, 2, defs);
  return engineState.XbErrorCode == 0 ? 0 : 1;
}

int AppendLoop(const std::string& table, char letter, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  long seq = 0;
  long told = 0, refused = 0;
  while (Clock::now() < end) {
    const std::string name = RecordName(letter, ++seq);
    // Every fourth record is appended marked deleted: the packs have something to remove.
    const bool deleted = seq % 4 == 0;
    bool stored = Step([&] { USE(table); });
    if (!stored) {
      NoteRefusal();
      CloseQuietly();
    }
    if (stored) {
      stored = Step([&] {
        if (!ALock()) {
          engineState.XbErrorCode = 33;
          engineState.XbErrorContext = "the append lock is held by another program";
          return;
        }
        const int32_t ref = AddMemo(MemoText(name));
        if (engineState.XbErrorCode != 0) return;
        ClearRecord();
        SetFieldText(1, name);
        SetFieldMemo(2, ref);
        SetDeletedFlag(deleted);
        qorva::Append();
        if (engineState.XbErrorCode != 0) return;
        Unlock();
      });
      // Told stored only once the table is closed with its count and end written.
      if (!stored) NoteRefusal();
      stored = Step([] { CloseArea(); }) && stored;
      if (!stored) CloseQuietly();
    }
    if (stored && !deleted) {
      std::cout << name << '\n';
      ++told;
    }
    if (!stored) ++refused;
  }
  std::cout.flush();
  std::cerr << "appender " << letter << ": " << told << " records told stored (and kept), " << refused << " appends not done\n";
  PrintRefusals(std::string("appender ") + letter);
  return 0;
}

int PackLoop(const std::string& table, int seconds, bool sharedOnly) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  long packed = 0, busy = 0, failed = 0, unopened = 0, silent = 0;
  for (bool exclusive = false; Clock::now() < end; exclusive = !sharedOnly && !exclusive) {
    if (!Step([&] { USE(table + (exclusive ? " EXCLUSIVE" : "")); })) {
      ++unopened;
      NoteRefusal();
      CloseQuietly();
      continue;
    }
    bool done = false;
    Step([&] { done = Pack(); });
    if (done && engineState.XbErrorCode == 0) {
      ++packed;
    } else {
      // Every pack not done names its cause.
      if (engineState.XbErrorCode == 0) ++silent;
      else if (engineState.XbErrorCode == 32 && engineState.XbErrorContext.find("anderswo") != std::string::npos) ++busy;
      else ++failed;
      NoteRefusal();
    }
    CloseQuietly();
    // A user packs now and then: the others get their turn between packs.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::cerr << "packer: " << packed << " packs done, " << busy << " refused while the table was open elsewhere, "
            << failed << " failed, " << silent << " not done without a cause, " << unopened << " opens not done\n";
  PrintRefusals("packer");
  return silent == 0 ? 0 : 1;
}

// A program that opens the table, reads its last record with its memo and closes it, again and
// again: an open is refused only at the bound of a pack's wait.
int OpenLoop(const std::string& table, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  long opens = 0, refused = 0, bound = 0, wrong = 0;
  while (Clock::now() < end) {
    if (!Step([&] { USE(table); })) {
      ++(AtTheBound() ? bound : refused);
      NoteRefusal();
      CloseQuietly();
      continue;
    }
    ++opens;
    const int32_t count = RecCount();
    std::string name, memo;
    bool deleted = false;
    if (count > 0 && (!Step([&] {
                        GO(count);
                        deleted = Deleted();
                        name = XbRTrim(GetFieldText(1));
                        ReadMemo(GetFieldMemo(2), memo);
                      }) ||
                      (!deleted && memo != MemoText(name))))
      ++wrong;
    CloseQuietly();
    // Closed a moment between opens, as a user's program is: a packer gets its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::cerr << "opener: " << opens << " opens, " << refused << " refused before the bound, " << bound
            << " refused at the bound of a pack's wait, " << wrong << " last records not read whole or with another's memo\n";
  PrintRefusals("opener");
  return refused == 0 && wrong == 0 ? 0 : 1;
}

// A reader beside a packer: each open reads every record with its memo; a record whose memo is
// another's (or unreadable) means it saw the files half packed.
int ReadLoop(const std::string& table, int seconds) {
  const auto end = Clock::now() + std::chrono::seconds(seconds);
  long reads = 0, records = 0, wrong = 0, unopened = 0;
  while (Clock::now() < end) {
    if (!Step([&] { USE(table); })) {
      ++unopened;
      NoteRefusal();
      CloseQuietly();
      continue;
    }
    const int32_t count = RecCount();
    for (int32_t n = 1; n <= count; ++n) {
      std::string name, memo;
      if (!Step([&] {
            GO(n);
            name = XbRTrim(GetFieldText(1));
            ReadMemo(GetFieldMemo(2), memo);
          }) ||
          memo != MemoText(name))
        ++wrong;
      ++records;
    }
    ++reads;
    CloseQuietly();
    // Closed a moment between reads, as a user's program is: a packer gets its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::cerr << "reader: " << reads << " reads of the whole table, " << records << " records, " << wrong
            << " not read whole or with another's memo, " << unopened << " opens not done\n";
  PrintRefusals("reader");
  return wrong == 0 ? 0 : 1;
}

int Check(const std::string& table, const std::vector<std::string>& lists) {
  std::map<std::string, int> told;
  for (const std::string& list : lists) {
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) ++told[line];
  }
  if (!Step([&] { USE(table + " EXCLUSIVE"); })) {
    std::cerr << "the table cannot be opened: " << XbErrorMessage() << '\n';
    return 2;
  }
  std::map<std::string, int> found;
  long wrongMemo = 0, records = 0;
  const int32_t count = RecCount();
  for (int32_t n = 1; n <= count; ++n) {
    std::string name, memo;
    bool deleted = false;
    if (!Step([&] {
          GO(n);
          deleted = Deleted();
          name = XbRTrim(GetFieldText(1));
          ReadMemo(GetFieldMemo(2), memo);
        })) {
      ++wrongMemo;
      continue;
    }
    if (deleted) continue;
    ++records;
    ++found[name];
    if (memo != MemoText(name)) ++wrongMemo;
  }
  CloseQuietly();
  long lost = 0, doubled = 0, unknown = 0;
  for (const auto& [name, times] : told)
    if (!found.count(name)) ++lost;
  for (const auto& [name, times] : found) {
    if (times > 1) ++doubled;
    if (!told.count(name)) ++unknown;
  }
  std::cout << "told stored " << told.size() << ", found " << records << ", lost " << lost << ", doubled " << doubled
            << ", not told " << unknown << ", memo not its own " << wrongMemo << '\n';
  return lost == 0 && doubled == 0 && wrongMemo == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 2) return 2;
  installServices(HeadlessServices());
  XbStartEngine();
  XbSetErrorReport(false);
  engineState.FileMode = XbModeReadWriteDenyNone;
  // The command line names the table as the system does; the engine takes the program's name of it.
  std::string table;
  if (!DosNameFromSys(args[1], table)) {
    std::cerr << "no DOS name: " << args[1] << "\n";
    return 2;
  }
  if (args[0] == "create") return Create(table);
  if (args[0] == "append" && args.size() == 4) return AppendLoop(table, args[2][0], std::stoi(args[3]));
  tableName = XbMsgName(table);
  if (args[0] == "pack" && (args.size() == 3 || (args.size() == 4 && args[3] == "shared")))
    return PackLoop(table, std::stoi(args[2]), args.size() == 4);
  if (args[0] == "read" && args.size() == 3) return ReadLoop(table, std::stoi(args[2]));
  if (args[0] == "open" && args.size() == 3) return OpenLoop(table, std::stoi(args[2]));
  if (args[0] == "check" && args.size() >= 3) return Check(table, {args.begin() + 2, args.end()});
  return 2;
}
