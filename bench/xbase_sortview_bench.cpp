// The browse window over a table of 200,000 records, in file order and sorted by a column title:
// a search through the whole table, a delete from the navigator and a pack, as the user starts them.
// A sorted view keeps its order without reading every record again, so its search and delete
// should take no more than twice what they take in file order; sort_ms is the column-title sort.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QToolButton>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

#include "bench/offscreenapp.h"
#include "bench/xbase_bigtable.h"
#include "platform/prompts.h"
#include "platform/scriptedprompter.h"
#include "xbase/access/tablehost.h"
#include "xbase/access/ui/browsewindow.h"
#include "xbase/ui/datagrid.h"
#include "xbase/ui/datanavigator.h"

namespace {

using qorva::bench::BigTable;
using qorva::bench::kLastName;

constexpr int32_t kRows = 200000;

// The first 200,000 records of the big table, the last one renamed so that it comes last in the
// file and in the sorted order alike: a search for it reads the whole table either way.
std::string FreshTable(const std::string& name) {
  static const std::string bytes = [] {
    std::ifstream in(BigTable(), std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), {});
    const uint16_t headerLen = static_cast<uint8_t>(b[8]) | static_cast<uint8_t>(b[9]) << 8;
    b.resize(headerLen + static_cast<size_t>(kRows) * 40);
    const std::string last = std::string(kLastName) + std::string(20 - std::string(kLastName).size(), ' ');
    b.replace(headerLen + static_cast<size_t>(kRows - 1) * 40 + 1, 20, last);
    b.push_back('\x1A');
    for (int k = 0; k < 4; ++k) b[4 + k] = static_cast<char>(static_cast<uint32_t>(kRows) >> (8 * k));
    return b;
  }();
  const std::string p = (qorva::bench::DataDir() / name).string();
  std::filesystem::remove(qorva::bench::DataDir() / "$kwetemp.ndx");
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return p;
}

double Ms(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// The browse window in edit mode over a fresh copy of the table, sorted by NAME when asked.
struct Window {
  std::unique_ptr<qorva::BrowseWindow> form;
  double sortMs = 0;
  Window(bool sorted, const std::string& name) {
    qorva::bench::OffscreenApp();
    qorva::bench::StartEngine();
    qorva::tableHost.Table.OpenFile(FreshTable(name));
    form = std::make_unique<qorva::BrowseWindow>();
    if (!form->Prepare("", 0)) return;
    form->resize(800, 600);
    form->show();
    if (sorted) {
      const auto t0 = std::chrono::steady_clock::now();
      form->XbGrid1DepressTitle(0);
      sortMs = Ms(t0);
    }
  }
  ~Window() {
    form.reset();
    qorva::tableHost.Table.Resume();
    qorva::tableHost.Table.CloseFile();
  }
  void First() { form->XbNavigator1->button(qorva::DataNavigator::First)->click(); }
};

// Search from the first record for the last one, as Search Next does.
void BM_SortViewSearch(benchmark::State& state) {
  Window w(state.range(0) != 0, "search.dbf");
  if (!w.form->xbdbf.Active()) state.SkipWithError("the window did not open");
  double total = 0;
  for (auto _ : state) {
    w.First();
    qorva::BrowseSearchTerm() = kLastName;
    const auto t0 = std::chrono::steady_clock::now();
    w.form->searchNextButtonClicked();
    const double ms = Ms(t0);
    total += ms;
    state.SetIterationTime(ms / 1000);
    if (w.form->xbdbf.RecNo() != kRows) state.SkipWithError("the last record was not found");
  }
  state.counters["search_ms"] = total / static_cast<double>(state.iterations());
  if (state.range(0) != 0) state.counters["sort_ms"] = w.sortMs;
}

// The navigator's Delete button on a record in the middle of the view; it restores it again
// between the timings.
void BM_SortViewDelete(benchmark::State& state) {
  Window w(state.range(0) != 0, "delete.dbf");
  if (!w.form->xbdbf.Active()) state.SkipWithError("the window did not open");
  qorva::DataGrid* grid = w.form->XbGrid1;
  grid->setCurrentIndex(grid->gridModel()->index(kRows / 2, 0));
  QToolButton* del = w.form->XbNavigator1->button(qorva::DataNavigator::Delete);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    del->click();
    const double ms = Ms(t0);
    total += ms;
    state.SetIterationTime(ms / 1000);
    if (!w.form->xbdbf.IsRecordDeleted()) state.SkipWithError("the record was not deleted");
    del->click();  // restored for the next round
  }
  state.counters["delete_ms"] = total / static_cast<double>(state.iterations());
}

// Edit > Pack after one record was deleted, the question answered Yes.
void BM_SortViewPack(benchmark::State& state) {
  Window w(state.range(0) != 0, "pack.dbf");
  if (!w.form->xbdbf.Active()) state.SkipWithError("the window did not open");
  auto scripted = std::make_unique<qorva::ScriptedPrompter>();
  qorva::ScriptedPrompter* answers = scripted.get();
  auto previous = qorva::installPrompter(std::move(scripted));
  qorva::DataGrid* grid = w.form->XbGrid1;
  double total = 0;
  for (auto _ : state) {
    grid->setCurrentIndex(grid->gridModel()->index(kRows / 2, 0));
    w.form->XbNavigator1->button(qorva::DataNavigator::Delete)->click();
    const int32_t before = w.form->xbdbf.RecordCount();
    if (qorva::tableHost.Table.PackWarning().empty())
      answers->push(qorva::YesNoCancel::Yes);
    else
      answers->push(true);
    const auto t0 = std::chrono::steady_clock::now();
    w.form->editPackTriggered();
    const double ms = Ms(t0);
    total += ms;
    state.SetIterationTime(ms / 1000);
    if (w.form->xbdbf.RecordCount() != before - 1) state.SkipWithError("the pack removed nothing");
  }
  qorva::installPrompter(std::move(previous));
  state.counters["pack_ms"] = total / static_cast<double>(state.iterations());
}

BENCHMARK(BM_SortViewSearch)->ArgName("sorted")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortViewDelete)->ArgName("sorted")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);
BENCHMARK(BM_SortViewPack)->ArgName("sorted")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
