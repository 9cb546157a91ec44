/*
 * Drives one effect instance through its AAX interfaces. The constructor takes the algorithm's
 * first process procedure and stem formats and lays out the render context as one pointer per
 * declared field. It then makes the parameters object. Initialise creates the controller, stores
 * the sample rate the context points at, and resets the private-data fields. Before that, Render
 * would read a sample rate of 0. Render fills the context's channel lists and frame count and
 * calls the procedure. Failing queries throw HostError through CheckResult, while Automate,
 * SetMasterBypass and LoadState return the plug-in's answer.
 */
#include "EffectInstance.h"

#include <algorithm>
#include <limits>

#include "HostError.h"

namespace korvo_host {

namespace {

// The longest display text the host asks for.
constexpr int32_t kMaxTextLength = 64;

int StemChannels(uint32_t format) {
  // A format of none has no channels; any other format's count comes from the AAX stem-format
  // macro.
  return format == AAX_eStemFormat_None ? 0 : AAX_STEM_FORMAT_CHANNEL_COUNT(format);
}

int StemChannels(std::optional<AAX_CPropertyValue> format) {
  // An absent property counts as zero channels, so an algorithm without stem formats matches only
  // a request for 0 channels.
  return format ? StemChannels(static_cast<uint32_t>(*format)) : 0;
}

}  // namespace

const ComponentRecord* FindAlgorithm(const EffectRecord& effect, int channels) {
  for (const ComponentRecord* algorithm : effect.Algorithms()) {
    const PropertyMapRecord* properties = algorithm->ProcessProperties();
    // Both the main input and the main output must match; the first such algorithm in the effect's
    // order wins, and one without process properties is skipped.
    if (properties && StemChannels(properties->Find(kInputStemFormatProperty)) == channels &&
        StemChannels(properties->Find(kOutputStemFormatProperty)) == channels)
      return algorithm;
  }
  return nullptr;
}

EffectInstance::EffectInstance(const EffectRecord& effect, const ComponentRecord& algorithm) {
  const PropertyMapRecord* properties = algorithm.ProcessProperties();
  // Only the first process procedure is used; a missing procedure or property map is refused
  // before any layout is made.
  if (algorithm.processProcs.empty() || !algorithm.processProcs.front().proc || !properties)
    throw HostError("the algorithm has no native render procedure with host properties");
  mRenderProc = algorithm.processProcs.front().proc;
  mInputFormat = static_cast<AAX_EStemFormat>(
      properties->Find(kInputStemFormatProperty).value_or(AAX_eStemFormat_None));
  mOutputFormat = static_cast<AAX_EStemFormat>(
      properties->Find(kOutputStemFormatProperty).value_or(AAX_eStemFormat_None));
  LayOutContext(algorithm);
  mParameters = CreateParameters(effect);
}

void EffectInstance::LayOutContext(const ComponentRecord& algorithm) {
  // The field count is one past the highest index, so fields may be declared in any order and with
  // gaps, which stay null. A field with index -1 adds nothing, because it gives 0.
  AAX_CFieldIndex fieldCount = 0;
  for (const FieldRecord& field : algorithm.fields)
    fieldCount = std::max(fieldCount, static_cast<AAX_CFieldIndex>(field.index + 1));
  mFields.assign(static_cast<size_t>(fieldCount), nullptr);
  // Outputs are the main output's channels plus every auxiliary stem's; a stereo main with one
  // mono auxiliary stem gives 3.
  int outputChannels = StemChannels(mOutputFormat);
  for (const AuxStemRecord& stem : algorithm.auxStems)
    outputChannels += AAX_STEM_FORMAT_CHANNEL_COUNT(stem.format);
  mInputs.assign(static_cast<size_t>(StemChannels(mInputFormat)), nullptr);
  mOutputs.assign(static_cast<size_t>(outputChannels), nullptr);
  size_t meterCount = 0;
  for (const FieldRecord& field : algorithm.fields)
    if (field.kind == FieldKind::kMeters) meterCount += field.meterIds.size();
  // mMeters is not resized after this, so the pointers to its elements stay valid; each meter
  // field takes a consecutive slice of mMeterPointers.
  mMeters.assign(meterCount, 0.0f);
  for (float& meter : mMeters) mMeterPointers.push_back(&meter);

  // nextMeter walks the fields in the same order that counted the meters, so each field's slice
  // starts where the previous one ended.
  size_t nextMeter = 0;
  for (const FieldRecord& field : algorithm.fields)
    if (field.index >= 0) mFields[static_cast<size_t>(field.index)] = FieldData(field, nextMeter);
}

void* EffectInstance::FieldData(const FieldRecord& field, size_t& nextMeter) {
  // A zeroed, 8-byte aligned block of at least `bytes` bytes.
  auto block = [this](int64_t bytes) -> void* {
    // Rounds up to whole 8-byte words, at least one: 4 bytes is 1 word, 12 bytes is 2, and 0 or
    // negative is 1. Each block is its own vector, and moving one on growth of mBlocks keeps its
    // data in place, so earlier pointers stay valid.
    const size_t words = (static_cast<size_t>(std::max<int64_t>(bytes, 8)) + 7) / 8;
    return mBlocks.emplace_back(words, 0).data();
  };
  switch (field.kind) {
    case FieldKind::kAudioIn:
      // The audio fields point at the channel-pointer arrays themselves, which Render refills each
      // block; those arrays were sized before this call.
      return mInputs.data();
    case FieldKind::kAudioOut:
      return mOutputs.data();
    case FieldKind::kAudioBufferLength:
      return &mFrames;
    case FieldKind::kSampleRate:
      return &mSampleRate;
    case FieldKind::kMeters: {
      // This field's meters are the next field.meterIds.size() pointers: fields with 2 and then 3
      // meters get slices starting at 0 and 2.
      float** meters = mMeterPointers.data() + nextMeter;
      nextMeter += field.meterIds.size();
      return meters;
    }
    case FieldKind::kPrivateData:
      // Negative sizes and sizes above INT32_MAX are refused with the field named; an accepted
      // size is recorded for ResetFieldData in Initialise.
      if (field.size < 0 || field.size > std::numeric_limits<int32_t>::max())
        throw HostError("the algorithm declares private data of " + std::to_string(field.size) +
                        " bytes in field " + std::to_string(field.index));
      mPrivateFields.push_back({field.index, static_cast<uint32_t>(field.size)});
      return block(field.size);
    case FieldKind::kDataInPort:
      // A data-in port gets a block of its declared size, and a zero or negative size still gets
      // one zeroed word.
      return block(field.size);
    case FieldKind::kReserved:
      // Reserved fields get one zeroed word; MIDI nodes and side-chain inputs get a fixed 64-byte
      // block.
      return block(4);
    case FieldKind::kMIDINode:
    case FieldKind::kSideChainIn:
      return block(64);
  }
  // Reached only for a kind outside the switch, whose field pointer is then null.
  return nullptr;
}

AAX_IACFEffectParameters* EffectInstance::CreateParameters(const EffectRecord& effect) {
  const AAX_CCreateObjectProc create = effect.CreateProc(kAAX_ProcPtrID_Create_EffectParameters);
  if (!create) throw HostError("the effect has no create procedure 0");
  IACFUnknown* object = create();
  if (!object) throw HostError("create procedure 0 made no object");
  void* parameters = nullptr;
  const ACFRESULT found = object->QueryInterface(IID_IAAXEffectParametersV1, &parameters);
  // The creation reference is dropped once the interface is obtained; mParameters alone is
  // released later.
  object->Release();
  if (found != ACF_OK || !parameters)
    throw HostError("the effect object offers no effect-parameters interface");
  return static_cast<AAX_IACFEffectParameters*>(parameters);
}

EffectInstance::~EffectInstance() {
  // Uninitialize is paired only with a successful Initialize; Release always applies, since a
  // constructed instance always holds mParameters.
  if (mInitialised) mParameters->Uninitialize();
  mParameters->Release();
}

void EffectInstance::Initialise(AAX_CSampleRate sampleRate) {
  mController = std::make_unique<Controller>(sampleRate, mInputFormat, mOutputFormat);
  // Stored before Initialize, so the context's sample-rate field is already set when the plug-in
  // is first called.
  mSampleRate = sampleRate;
  CheckResult(mParameters->Initialize(mController.get()), "Initialize");
  // Set before the resets, so even if a ResetFieldData fails, the destructor still uninitialises.
  mInitialised = true;
  // Private fields are reset in declaration order, each with its zeroed block and its declared
  // size.
  for (const PrivateField& field : mPrivateFields)
    CheckResult(mParameters->ResetFieldData(field.index, mFields[static_cast<size_t>(field.index)],
                                            field.size),
                "ResetFieldData " + std::to_string(field.index));
}

std::vector<HostParameter> EffectInstance::Parameters() const {
  int32_t count = 0;
  // Each query throws on failure with the call and the parameter named, so the first failing query
  // ends the whole listing.
  CheckResult(mParameters->GetNumberOfParameters(&count), "GetNumberOfParameters");
  std::vector<HostParameter> parameters;
  for (int32_t index = 0; index < count; ++index) {
    HostParameter parameter;
    // One AAX_CString is reused: the identifier is copied into parameter.id before the name query
    // overwrites the text.
    AAX_CString text;
    CheckResult(mParameters->GetParameterIDFromIndex(index, &text),
                "GetParameterIDFromIndex " + std::to_string(index));
    parameter.id = text.Get();
    const std::string call = " of parameter '" + parameter.id + "'";
    CheckResult(mParameters->GetParameterName(parameter.id.c_str(), &text),
                "GetParameterName" + call);
    parameter.name = text.Get();
    CheckResult(mParameters->GetParameterNumberOfSteps(parameter.id.c_str(), &parameter.steps),
                "GetParameterNumberOfSteps" + call);
    AAX_CBoolean automatable = 0;
    CheckResult(mParameters->GetParameterIsAutomatable(parameter.id.c_str(), &automatable),
                "GetParameterIsAutomatable" + call);
    parameter.automatable = automatable != 0;
    CheckResult(mParameters->GetParameterDefaultNormalizedValue(parameter.id.c_str(),
                                                                &parameter.defaultValue),
                "GetParameterDefaultNormalizedValue" + call);
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

std::string EffectInstance::MasterBypassId() const {
  AAX_CString id;
  CheckResult(mParameters->GetMasterBypassParameter(&id), "GetMasterBypassParameter");
  return id.Get();
}

AAX_Result EffectInstance::Automate(const std::string& id, double normalizedValue) {
  return mParameters->UpdateParameterNormalizedValue(id.c_str(), normalizedValue,
                                                     AAX_eUpdateSource_Parameter);
}

AAX_Result EffectInstance::SetMasterBypass(bool on) {
  // The bypass identifier is asked of the instance anew on each call, then 1.0 or 0.0 is applied
  // to it.
  return Automate(MasterBypassId(), on ? 1.0 : 0.0);
}

double EffectInstance::NormalizedValue(const std::string& id) const {
  double value = 0.0;
  CheckResult(mParameters->GetParameterNormalizedValue(id.c_str(), &value),
              "GetParameterNormalizedValue of parameter '" + id + "'");
  return value;
}

std::string EffectInstance::ValueText(const std::string& id) const {
  AAX_CString text;
  // Display texts are requested with a cap of kMaxTextLength, 64.
  CheckResult(mParameters->GetParameterValueString(id.c_str(), &text, kMaxTextLength),
              "GetParameterValueString of parameter '" + id + "'");
  return text.Get();
}

std::string EffectInstance::ValueText(const std::string& id, double normalizedValue) const {
  AAX_CString text;
  CheckResult(
      mParameters->GetParameterStringFromValue(id.c_str(), normalizedValue, &text, kMaxTextLength),
      "GetParameterStringFromValue of parameter '" + id + "'");
  return text.Get();
}

AAX_CTypeID EffectInstance::ChunkId() const {
  AAX_CTypeID id = 0;
  // State always goes through chunk index 0.
  CheckResult(mParameters->GetChunkIDFromIndex(0, &id), "GetChunkIDFromIndex 0");
  return id;
}

uint32_t EffectInstance::StateSize() const {
  uint32_t size = 0;
  // The size query uses the current identifier of chunk 0.
  CheckResult(mParameters->GetChunkSize(ChunkId(), &size), "GetChunkSize");
  return size;
}

std::vector<uint8_t> EffectInstance::SaveState() const {
  const AAX_CTypeID id = ChunkId();
  const uint32_t size = StateSize();
  // The record is sized for the announced payload. After GetChunk, the guard must be intact and
  // the written size between 0 and the announced size, or the call is reported and no payload is
  // read.
  ChunkRecord record(ChunkRecord::RecordSize(size));
  CheckResult(mParameters->GetChunk(id, record.Get()), "GetChunk");
  if (!record.GuardIntact() || record.Get()->fSize < 0 ||
      static_cast<uint32_t>(record.Get()->fSize) > size)
    throw HostError("GetChunk wrote beyond the record of " + std::to_string(size) + " bytes");
  return record.Payload();
}

AAX_Result EffectInstance::LoadState(const std::vector<uint8_t>& payload) {
  // The payload is wrapped under chunk 0's identifier; the plug-in's answer is returned unchecked.
  const ChunkRecord record = ChunkRecord::Holding(ChunkId(), payload);
  return mParameters->SetChunk(record.Get()->fChunkID, record.Get());
}

void EffectInstance::Render(const float* const* inputs, float* const* outputs,
                            int32_t nFrames) noexcept {
  // The context's channel lists are the host's; the plug-in reads the inputs only.
  for (size_t c = 0; c < mInputs.size(); ++c) mInputs[c] = const_cast<float*>(inputs[c]);
  for (size_t c = 0; c < mOutputs.size(); ++c) mOutputs[c] = outputs[c];
  mFrames = nFrames;
  // The render procedure takes a range of context pointers; here it is a range of one, this
  // instance's context.
  void* const instances[1] = {mFields.data()};
  mRenderProc(instances, instances + 1);
}

bool EffectInstance::PrepareForBlocks(float* const* inputs, float* const* outputs,
                                      int32_t nFrames) {
  // A negative frame count fills and compares no samples, but Render still receives nFrames as
  // given.
  const size_t frames = static_cast<size_t>(std::max(nFrames, 0));
  // A ramp of non-zero values, exact in single precision, different on each channel.
  constexpr int kPatternLength = 251;
  for (int c = 0; c < InputChannels(); ++c)
    for (size_t i = 0; i < frames; ++i)
      inputs[c][i] =
          static_cast<float>(static_cast<int>(i % kPatternLength) + 1 + c * 1000) / 1024.0f;
  // Bypass is on for the one block, so the comparison below tests pass-through; it is turned off
  // again afterwards.
  CheckResult(SetMasterBypass(true), "UpdateParameterNormalizedValue of the master bypass");
  Render(inputs, outputs, nFrames);
  CheckResult(SetMasterBypass(false), "UpdateParameterNormalizedValue of the master bypass");
  // Only channels present on both sides are compared, sample for sample and exactly; extra output
  // channels are not checked.
  for (int c = 0; c < std::min(InputChannels(), OutputChannels()); ++c)
    if (!std::equal(inputs[c], inputs[c] + frames, outputs[c])) return false;
  return true;
}

}  // namespace korvo_host
