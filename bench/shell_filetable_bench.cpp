// How long File > Open (Table) takes to read and calculate the rows of 10,000 spring data files (the
// window is not part of it): every file read, its material found in the dBase material table and the
// spring calculated. Beside it, the same files merely read whole, the floor any table stands on; the
// ratio of the two medians is the figure that counts.
// And how long the table takes until its window shows for 400 spring files of nearly a megabyte each
// (a material typed in with a designation that long), with the peak memory of the run: the rows must
// not hold the megabytes of the files.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "bench/offscreenapp.h"
#include "foundation/programstate.h"
#include "foundation/utilstr.h"
#include "shell/filetable.h"
#include "shell/startup.h"
#include "shell/ui/filetablewindow.h"
#include "spring/springdatafile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 10000;
constexpr int kLargeFiles = 400;

// The shipped material table and a folder "federn" of `count` spring files, each the default spring
// as `vary` makes it from its bytes and its number.
struct SpringFolder {
  SpringFolder(int count, const std::function<std::string(const std::string&, int)>& vary) {
    std::string pattern = (fs::temp_directory_path() / "qorva-filetable-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path = pattern;
    const fs::path data = fs::path(QORVA_SOURCE_DIR) / "data";
    fs::copy_file(data / "yeb9wst.dbf", path / "yeb9wst.dbf");
    std::ifstream in(data / "null.qva", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::create_directory(path / "federn");
    for (int i = 0; i < count; ++i)
      std::ofstream(path / "federn" / ("feder" + qorva::IntStr(i) + ".qva"), std::ios::binary) << vary(bytes, i);
  }
  ~SpringFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

// 10,000 variants of the default spring, widths 10.00 to 59.99 twice.
const SpringFolder& Folder() {
  static const SpringFolder folder(kFiles, [](const std::string& bytes, int i) {
    const size_t w = bytes.find("\r\n50.0000000\r\n");
    if (w == std::string::npos) std::abort();
    std::string b = bytes;
    b.replace(w + 2, 10, qorva::RealStrFix(2, 7, 10 + (i % 5000) * 0.01L));
    return b;
  });
  return folder;
}

// 400 copies of the default spring with a material typed in whose designation fills the file to a
// little below the largest a spring file may be.
const SpringFolder& LargeFolder() {
  static const SpringFolder folder(kLargeFiles, [](const std::string& bytes, int i) {
    const std::string head = bytes + "Werkstoff andere\r\nFederstahl " + qorva::IntStr(i) + " ";
    const std::string values = "\r\n190000\r\n7.85\r\n1400\r\n1000\r\n---\r\n";
    return head + std::string(qorva::MaxSpringFileSize - head.size() - values.size() - 64, 'x') + values;
  });
  return folder;
}

void UseFolder(const SpringFolder& folder) {
  qorva::InitProgramModules({});
  qorva::SetProgramIdentity();
  qorva::programState.DbfDir = folder.path.string() + "/";
  qorva::programState.TempDir = folder.path.string() + "/";
  qorva::programState.DataDir = (folder.path / "federn").string() + "/";
}

// The floor: list the folder and read every file whole.
void BM_ReadSpringFilesWhole(benchmark::State& state) {
  const fs::path dir = Folder().path / "federn";
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    char buf[4096];
    for (const auto& e : fs::directory_iterator(dir)) {
      const int fd = ::open(e.path().c_str(), O_RDONLY);
      if (fd < 0) std::abort();
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes += static_cast<size_t>(n);
      ::close(fd);
    }
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["files"] = kFiles;
}
BENCHMARK(BM_ReadSpringFilesWhole)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FileTableOf10000Springs(benchmark::State& state) {
  UseFolder(Folder());
  qorva::GridRows table;
  for (auto _ : state) {
    table = qorva::ReadFileTable(qorva::programState.DataDir);
    benchmark::DoNotOptimize(table.data());
  }
  const size_t rows = table.size();
  // The last by name is feder9999, width 59.99, read with its material.
  if (rows != kFiles + 1 || table.back()[0] != "feder9999.qva" || table.back()[4].find("59.99") == std::string::npos ||
      table.back()[12].empty())
    state.SkipWithError("not every file was read into its row");
  state.counters["rows"] = static_cast<double>(rows - 1);
  qorva::ShutdownProgram();
}
BENCHMARK(BM_FileTableOf10000Springs)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

// File > Open (Table) until its window shows: the rows read and calculated, filled into the grid,
// the window shown and drawn once.
void BM_FileTableWindowOf400LargeSprings(benchmark::State& state) {
  qorva::bench::OffscreenApp();
  UseFolder(LargeFolder());
  size_t rows = 0;
  for (auto _ : state) {
    qorva::FileTableWindow window(nullptr);
    window.SetRows(qorva::ReadFileTable(qorva::programState.DataDir));
    window.SetColWidth(2, 90);
    window.SetColWidth(12, 120);
    window.show();
    QCoreApplication::processEvents();
    window.grab();
    rows = window.Rows().size();
  }
  if (rows != kLargeFiles + 1) state.SkipWithError("not every file got its row");
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  qorva::ShutdownProgram();
}
BENCHMARK(BM_FileTableWindowOf400LargeSprings)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
