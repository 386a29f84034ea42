// What a screen reader's bridge costs the program on its pages: reading a
// page's layout (which texts label which fields, which texts form the
// drives table), and walking a page's whole accessible tree as the bridge
// does when a screen reader reviews it (every object's children, name,
// role and state). The pages are the program's own, filled from this
// machine's real host, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QWidget>
#include <cstdlib>

#include "pages/pages.h"
#include "pm/qt/reading.h"
#include "pm/qt/windows.h"
#include "resources/resid.h"

namespace {

HWND Page(ULONG idDlg, PFNWP pfn) {
  static HAB hab = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return WinInitialize(0);
  }();
  (void)hab;
  HWND hwnd = WinLoadDlg(HWND_DESKTOP, HWND_DESKTOP, pfn, NULLHANDLE, idDlg, NULL);
  WinShowWindow(hwnd, TRUE);
  return hwnd;
}

int Walk(QAccessibleInterface *iface) {
  int n = 1;
  benchmark::DoNotOptimize(iface->text(QAccessible::Name));
  benchmark::DoNotOptimize(iface->role());
  benchmark::DoNotOptimize(iface->state());
  for (int i = 0; i < iface->childCount(); ++i)
    if (QAccessibleInterface *c = iface->child(i))
      n += Walk(c);
  return n;
}

void BM_ReadSystemPage(benchmark::State &state) {
  static HWND hwnd = Page(IDD_PAGE1, wpPage1);
  for (auto _ : state)
    benchmark::DoNotOptimize(PmReadDialog(PmFind(hwnd)));
}
BENCHMARK(BM_ReadSystemPage)->Unit(benchmark::kMicrosecond);

void BM_ReadLocalDrivesPage(benchmark::State &state) {
  static HWND hwnd = Page(IDD_PAGE3, wpPage3);
  for (auto _ : state)
    benchmark::DoNotOptimize(PmReadDialog(PmFind(hwnd)));
}
BENCHMARK(BM_ReadLocalDrivesPage)->Unit(benchmark::kMicrosecond);

void BM_WalkSystemPage(benchmark::State &state) {
  static HWND hwnd = Page(IDD_PAGE1, wpPage1);
  QAccessibleInterface *page = QAccessible::queryAccessibleInterface(PmFind(hwnd)->w);
  for (auto _ : state)
    state.counters["objects"] = Walk(page);
}
BENCHMARK(BM_WalkSystemPage)->Unit(benchmark::kMillisecond);

void BM_WalkLocalDrivesPage(benchmark::State &state) {
  static HWND hwnd = Page(IDD_PAGE3, wpPage3);
  QAccessibleInterface *page = QAccessible::queryAccessibleInterface(PmFind(hwnd)->w);
  for (auto _ : state)
    state.counters["objects"] = Walk(page);
}
BENCHMARK(BM_WalkLocalDrivesPage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
