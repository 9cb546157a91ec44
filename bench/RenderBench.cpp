// KORVO::RenderBlock: nanoseconds per stereo frame and the real-time factor at 44.1, 48 and
// 96 kHz for blocks of 64, 512 and 4096 frames, on a guitar-like stereo input, for each of the
// four models ("model:N") at the parameter defaults ("full:0") and with VOLUME 1 and VOLUME 2 at
// 10 ("full:1"), set through the parameters as a host sets them.
//
// Counters: "per_frame" is the CPU time per stereo frame (printed with its unit, e.g. 88.1ns;
// seconds in the JSON output); "rt_factor" is the real-time factor, seconds of audio rendered per
// second of CPU time (printed as a rate, e.g. 236/s). See bench/README.md for the comparison with
// the cost floor.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "plugin/KORVO.h"

namespace {

// xorshift32: deterministic noise in [-1, 1).
struct Noise {
  uint32_t s;
  double Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s / 2147483648.0 - 1.0;
  }
};

// A plucked string (Karplus-Strong): a delay line of one period with a lossy two-tap average.
struct String {
  std::vector<double> line = std::vector<double>(4096, 0.0);
  int length = 2;
  int pos = 0;
  double prev = 0.0;
  double loss = 0.0;

  void Pluck(double hz, double rate, double velocity, double decay, Noise& noise) {
    length = std::clamp(static_cast<int>(rate / hz + 0.5), 2, 4095);
    pos = 0;
    loss = decay;
    double lp = 0.0;
    const double bright = 0.15 + 0.7 * velocity;
    for (int i = 0; i < length; ++i) {
      lp += bright * (noise.Next() - lp);
      line[static_cast<size_t>(i)] = velocity * lp + 0.3 * line[static_cast<size_t>(i)];
    }
    prev = line[static_cast<size_t>(length - 1)];
  }
  double Tick() {
    const double y = line[static_cast<size_t>(pos)];
    line[static_cast<size_t>(pos)] = loss * 0.5 * (y + prev);
    prev = y;
    if (++pos == length) pos = 0;
    return y;
  }
};

// Ten seconds of strummed chords and single-note lines on six strings panned apart (so left and
// right differ), with a second of digital silence in the middle (tails decay towards denormals,
// as in a real take); peak -12 dBFS, rounded to single precision as a host delivers it.
struct GuitarInput {
  std::vector<double> left, right;

  explicit GuitarInput(double rate) {
    const size_t frames = static_cast<size_t>(10.0 * rate);
    left.assign(frames, 0.0);
    right.assign(frames, 0.0);
    const double open[6] = {82.4069, 110.0, 146.8324, 195.9977, 246.9417, 329.6276};
    const int chords[4][6] = {
        {0, 2, 2, 1, 0, 0}, {-1, 0, 2, 2, 2, 0}, {3, 2, 0, 0, 0, 3}, {0, 2, 2, 0, 0, 0}};
    const double pan[6] = {-0.6, -0.35, -0.1, 0.1, 0.35, 0.6};
    String strings[6];
    Noise noise{0x1F2E3D4Cu};
    const size_t beat = static_cast<size_t>(rate / 2.0);
    for (size_t t = 0; t < frames; ++t) {
      const size_t b = t / beat, inBeat = t % beat;
      const bool rest = t >= frames / 2 && t < frames / 2 + static_cast<size_t>(rate);
      if (rest) {
        if (t == frames / 2)
          for (String& s : strings) s.loss = 0.0, s.line.assign(s.line.size(), 0.0);
      } else if (b % 8 >= 6) {  // single notes, eighths on the low strings
        if (inBeat % (beat / 2) == 0) {
          const int string = static_cast<int>((t / (beat / 2)) % 2);
          const int fret = static_cast<int>((t / (beat / 2)) * 3 % 6);
          strings[string].Pluck(open[string] * std::pow(2.0, fret / 12.0), rate, 0.8, 0.9965,
                                noise);
        }
      } else {  // strums, down and up, strings 10 ms apart
        const int* chord = chords[(b / 8) % 4];
        const size_t spread = static_cast<size_t>(rate / 100.0);
        if (inBeat % spread == 0 && inBeat / spread < 6) {
          const int j = static_cast<int>(inBeat / spread);
          const int string = b % 2 == 0 ? j : 5 - j;
          if (chord[string] >= 0)
            strings[string].Pluck(open[string] * std::pow(2.0, chord[string] / 12.0), rate,
                                  b % 4 == 0 ? 0.9 : 0.6, 0.9985, noise);
        }
      }
      for (int s = 0; s < 6; ++s) {
        const double y = strings[s].Tick();
        left[t] += (0.5 - 0.45 * pan[s]) * y;
        right[t] += (0.5 + 0.45 * pan[s]) * y;
      }
    }
    double peak = 0.0;
    for (size_t t = 0; t < frames; ++t)
      peak = std::max({peak, std::fabs(left[t]), std::fabs(right[t])});
    const double gain = 0.251188643150958 / peak;
    for (size_t t = 0; t < frames; ++t) {
      left[t] = static_cast<float>(left[t] * gain);
      right[t] = static_cast<float>(right[t] * gain);
    }
  }
};

// The input for one rate, made once (the benchmark function runs several times per case).
GuitarInput& InputAt(double rate) {
  static GuitarInput at44100(44100.0), at48000(48000.0), at96000(96000.0);
  return rate == 44100.0 ? at44100 : rate == 48000.0 ? at48000 : at96000;
}

void BM_RenderBlock(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0));
  const int frames = static_cast<int>(state.range(1));
  const int model = static_cast<int>(state.range(2));
  const bool full = state.range(3) != 0;
  GuitarInput& input = InputAt(rate);
  const size_t length =
      input.left.size() / static_cast<size_t>(frames) * static_cast<size_t>(frames);
  std::vector<double> out0(static_cast<size_t>(frames)), out1(static_cast<size_t>(frames));
  double* outputs[2] = {out0.data(), out1.data()};

  KORVO plug{iplug::CreationInfo{}};
  plug.SetSampleRate(rate);
  plug.ResetProcessing();
  plug.ParamAt(kModel)->Set(static_cast<double>(model));
  plug.OnParamChange(kModel);
  if (full)
    for (const int index : {kVolume1, kVolume2}) {
      plug.ParamAt(index)->Set(10.0);
      plug.OnParamChange(index);
    }
  size_t at = 0;
  for (auto _ : state) {
    double* inputs[2] = {input.left.data() + at, input.right.data() + at};
    plug.RenderBlock(inputs, outputs, frames);
    benchmark::DoNotOptimize(out0.data());
    benchmark::DoNotOptimize(out1.data());
    benchmark::ClobberMemory();
    at += static_cast<size_t>(frames);
    if (at >= length) at = 0;
  }
  state.counters["per_frame"] = benchmark::Counter(
      frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["rt_factor"] =
      benchmark::Counter(frames / rate, benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_RenderBlock)
    ->ArgNames({"rate", "frames", "model", "full"})
    ->ArgsProduct({{44100, 48000, 96000}, {64, 512, 4096}, {0, 1, 2, 3}, {0, 1}})
    ->MinTime(0.5);

}  // namespace

BENCHMARK_MAIN();
