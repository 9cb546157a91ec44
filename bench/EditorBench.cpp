// The editor's drawing: one frame of a knob drag (a pointer move on VOLUME 1 and the display tick
// that draws and presents it) at windows of 600, 1200, 2400 and 4800 pixels; and the whole
// `korvo editor` picture of 4800 pixels (--scale 2 --screen-scale 4), run as a command.
//
// Counter of the command: "peak_MB", its peak resident memory (the maximum resident set size, as
// /usr/bin/time reports it), in units of 1000 kB. See bench/README.md for the procedure.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "IGraphicsWin.h"
#include "plugin/KORVO.h"
#include "windows.h"

extern char** environ;

namespace {

// The statistics of the repetitions quoted: the smallest time, the largest peak.
double Min(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}
double Max(const std::vector<double>& v) {
  return *std::max_element(v.begin(), v.end());
}

// This program's module handle. Naming GetModuleHandleExA links the core's module unit too, which
// registers the embedded images and font under that handle at start-up, as a loaded plug-in
// library does with its own.
HMODULE ThisModule() {
  static const int inThisModule = 0;
  HMODULE module = nullptr;
  GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                     reinterpret_cast<LPCSTR>(&inThisModule), &module);
  return module;
}

LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// An instance with its editor open in a view of the host's at a screen scale and a draw scale.
class OpenEditor {
 public:
  OpenEditor(int screenScale, float drawScale) : mPlug(iplug::CreationInfo{}) {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &ViewProc;
      wc.lpszClassName = "EditorBenchView";
      return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    mView = CreateWindowExA(0, "EditorBenchView", "view", WS_VISIBLE, 0, 0, 600, 600, nullptr,
                            nullptr, nullptr, nullptr);
    korvo_win::SetWindowDpi(mView, static_cast<UINT>(96 * screenScale));
    mPlug.OpenEditorWindow(mView);
    UI().SetEditorSize(600, 600, drawScale);
    korvo_win::RunMessageLoopFor(100);
  }
  ~OpenEditor() {
    mPlug.CloseEditorWindow();
    DestroyWindow(mView);
  }

  iplug::igraphics::IGraphicsWin& UI() {
    return *static_cast<iplug::igraphics::IGraphicsWin*>(mPlug.GetUI());
  }
  HWND Window() const { return GetWindow(mView, GW_CHILD); }

 private:
  KORVO mPlug;
  HWND mView = nullptr;
};

// A drag on VOLUME 1 that moves one pixel up and back down in turn (each move changes the value,
// its bubble's text and the knob's mark), each move followed by one display tick.
void KnobDragFrame(benchmark::State& state) {
  const int pixels = static_cast<int>(state.range(0));
  const int screenScale = pixels >= 2400 ? pixels / 1200 : 1;
  const float drawScale = static_cast<float>(pixels) / 600.0f / static_cast<float>(screenScale);
  if (!ThisModule()) {
    state.SkipWithError("no module handle for the editor's resources");
    return;
  }
  OpenEditor editor(screenScale, drawScale);
  const float s = editor.UI().GetDrawScale() * editor.UI().GetScreenScale();
  const int x = static_cast<int>(107 * s), y = static_cast<int>(105 * s);
  const HWND window = editor.Window();
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  const int passesBefore = editor.UI().DrawPassCount();
  int step = 0;
  for (auto _ : state) {
    SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y - (++step & 1)));
    korvo_win::RunMessageLoopFor(15);
  }
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  state.counters["window_px"] = editor.UI().PixelWidth();
  // 1 when every tick drew the move it followed.
  state.counters["draws_per_frame"] =
      static_cast<double>(editor.UI().DrawPassCount() - passesBefore) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}
BENCHMARK(KnobDragFrame)
    ->Arg(600)
    ->Arg(1200)
    ->Arg(2400)
    ->Arg(4800)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", Min);

// `korvo editor OUT.png --scale 2 --screen-scale 4`, the command built beside the library, from
// its start to its exit (wall clock), run under /usr/bin/time for its peak memory: a process
// spawned from this one would count this one's own peak (the editors of the frame benchmarks) in
// its own, while time's child starts from time's few pages.
void EditorPicture4800(benchmark::State& state) {
  const std::string stem = "/tmp/korvo-editor-bench-" + std::to_string(getpid());
  const std::string out = stem + ".png", peak = stem + ".peak";
  std::vector<std::string> args{"/usr/bin/time",  "-f",     "%M", "-o",      peak,
                                KORVO_CLI,        "editor", out,  "--scale", "2",
                                "--screen-scale", "4"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  long peakKb = 0;
  for (auto _ : state) {
    pid_t child = 0;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
      state.SkipWithError("/usr/bin/time could not be started");
      break;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the korvo command failed");
      break;
    }
    long kb = 0;
    if (std::FILE* f = std::fopen(peak.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &kb) != 1) kb = 0;
      std::fclose(f);
    }
    peakKb = std::max(peakKb, kb);
  }
  std::remove(out.c_str());
  std::remove(peak.c_str());
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1000.0;
}
BENCHMARK(EditorPicture4800)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->ComputeStatistics("min", Min)
    ->ComputeStatistics("max", Max);

}  // namespace
