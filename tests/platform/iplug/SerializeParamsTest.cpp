// The plug-in base's parameter save and restore and the notification of every parameter after a
// restore, on a framework object of its own whose hook records its calls.

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "IPluginBase.h"

namespace {

using iplug::ChunkBuffer;

// Three parameters: a continuous one (0 to 10, default 4), a stepped one (0 to 3, default 1), a
// continuous one (-1 to 1, default 0.25).
class Recorder final : public iplug::IPluginBase {
 public:
  Recorder() : IPluginBase(3, Config()) {
    ParamAt(0)->ConfigureContinuous("A", 4.0, 0.0, 10.0, 0.1);
    ParamAt(1)->ConfigureInteger("B", 1, 0, 3);
    ParamAt(2)->ConfigureContinuous("C", 0.25, -1.0, 1.0, 0.01);
  }

  struct Call {
    int index;
    iplug::EParamSource source;
    int sampleOffset;
    std::vector<double> values;  // every parameter's value at the call
    bool operator==(const Call&) const = default;
  };
  std::vector<Call> mCalls;
  std::vector<int> mHookCalls;

  void OnParamChange(int paramIdx, iplug::EParamSource source, int sampleOffset) override {
    mCalls.push_back({paramIdx, source, sampleOffset, Values()});
    IPluginBase::OnParamChange(paramIdx, source, sampleOffset);
  }
  void OnParamChange(int paramIdx) override { mHookCalls.push_back(paramIdx); }

  std::vector<double> Values() const {
    std::vector<double> values;
    for (int i = 0; i < NParams(); ++i) values.push_back(ParamAt(i)->CurrentValue());
    return values;
  }

 private:
  static iplug::PluginConfig Config() {
    iplug::PluginConfig config;
    config.mParamCount = 3;
    return config;
  }
};

ChunkBuffer Doubles(const std::vector<double>& values) {
  ChunkBuffer chunk;
  for (const double v : values) chunk.Put(&v);
  return chunk;
}

TEST(SerializeParams, AppendsEveryValueAsFloat64InIndexOrder) {
  Recorder plug;
  plug.ParamAt(2)->Set(-0.5);
  ChunkBuffer chunk;
  const int32_t head = 7;
  chunk.Put(&head);
  EXPECT_TRUE(plug.SerializeParams(chunk));
  ASSERT_EQ(chunk.Size(), 4 + 3 * 8);
  const double expected[3] = {4.0, 1.0, -0.5};
  EXPECT_EQ(std::memcmp(chunk.Data() + 4, expected, sizeof expected), 0);
}

// Whatever the reads found, the entry runs for every parameter in index order, after every value
// is stored, with source 2 (preset recall) and sample offset -1, and reaches the index-only hook.
TEST(UnserializeParams, NotifiesEveryParameterInOrderAfterStoring) {
  Recorder plug;
  const ChunkBuffer chunk = Doubles({7.0, 2.0, -0.75});
  EXPECT_EQ(plug.UnserializeParams(chunk, 0), 24);
  const std::vector<double> restored = {7.0, 2.0, -0.75};
  EXPECT_EQ(plug.Values(), restored);
  const std::vector<Recorder::Call> expected = {{0, iplug::kPresetRecall, -1, restored},
                                                {1, iplug::kPresetRecall, -1, restored},
                                                {2, iplug::kPresetRecall, -1, restored}};
  EXPECT_EQ(plug.mCalls, expected);
  EXPECT_EQ(plug.mHookCalls, (std::vector<int>{0, 1, 2}));
}

// Each value through the parameter's constraint; the first value that does not fit gives that
// parameter 0.0 constrained and ends the loop, so the ones after it keep their values.
TEST(UnserializeParams, ReadsWhileTheValuesFit) {
  struct Row {
    const char* name;
    std::vector<double> stored;
    int startPos;
    int result;
    std::vector<double> values;
  };
  const Row rows[] = {
      {"whole", {12.0, 2.5, -3.0}, 0, 24, {10.0, 3.0, -1.0}},
      {"longer", {1.0, 0.4, 0.5, 9.0}, 0, 24, {1.0, 0.0, 0.5}},
      {"from a position", {9.0, 3.0, 0.0, 0.5}, 8, 32, {3.0, 0.0, 0.5}},
      {"last missing", {1.0, 3.0}, 0, -1, {1.0, 3.0, 0.0}},
      {"second missing", {1.0}, 0, -1, {1.0, 0.0, 0.25}},
      {"first missing", {}, 0, -1, {0.0, 1.0, 0.25}},
      {"failed before", {1.0, 3.0, 0.5}, -1, -1, {4.0, 1.0, 0.25}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Recorder plug;
    EXPECT_EQ(plug.UnserializeParams(Doubles(row.stored), row.startPos), row.result);
    EXPECT_EQ(plug.Values(), row.values);
    EXPECT_EQ(plug.mHookCalls, (std::vector<int>{0, 1, 2}));
  }
}

}  // namespace
