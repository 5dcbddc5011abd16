// A recording AAX host for the tests: description interfaces that log every call in order and can be told
// to fail or throw, host services that keep assertions and traces, and a controller that keeps what the
// plug-in tells it. Plain C++, built natively and for Windows.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AAX_HostInterfaces.h"

namespace aaxtest
{

class RecordingHost;

class RecordingPropertyMap final : public AAX_IACFPropertyMap
{
public:
  explicit RecordingPropertyMap(RecordingHost& host) : mHost(host) {}
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
  std::map<uint32_t, int32_t> properties;

private:
  RecordingHost& mHost;
};

class RecordingComponent final : public AAX_IACFComponentDescriptor
{
public:
  explicit RecordingComponent(RecordingHost& host) : mHost(host) {}
  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t meterCount) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) override;
  AAX_IACFPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IACFPropertyMap* properties) override;

  AAX_CProcessProc processProc = nullptr;

private:
  RecordingHost& mHost;
};

class RecordingEffect final : public AAX_IACFEffectDescriptor
{
public:
  explicit RecordingEffect(RecordingHost& host) : mHost(host) {}
  AAX_IACFComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IACFComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(void* proc, int32_t procID) override;

  std::map<int32_t, void*> procs;

private:
  RecordingHost& mHost;
};

class RecordingCollection final : public AAX_IACFCollection
{
public:
  explicit RecordingCollection(RecordingHost& host) : mHost(host) {}
  AAX_IACFEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IACFEffectDescriptor* effect) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  void* GetPluginDefinition() override;

private:
  RecordingHost& mHost;
};

class RecordingServices final : public AAX_IACFHostServices
{
public:
  struct Assertion
  {
    std::string file; // file name without its folder
    int32_t line;
    std::string condition;
    int32_t flags;
  };
  AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) override;
  AAX_Result Trace(int32_t priority, const char* message) override;

  std::vector<Assertion> assertions;
  std::vector<std::string> traces;
};

/** The host side of one registration. Calls are logged as "<object>.<operation> <arguments>". */
class RecordingHost
{
public:
  RecordingHost();
  ~RecordingHost();

  /** Every call of op answers result. */
  void Fail(const std::string& op, AAX_Result result) { mFailures[op] = result; }
  /** The n-th call (from 1) of op answers result. */
  void FailNth(const std::string& op, int n, AAX_Result result)
  {
    mFailures[op + "#" + std::to_string(n)] = result;
  }
  /** op throws a std::runtime_error with the text. */
  void Throw(const std::string& op, const std::string& text) { mThrows[op] = text; }

  /** Logs the call and answers with its result (or throws). */
  AAX_Result Call(const std::string& op, const std::string& arguments = "");

  AAX_IACFCollection* Collection() { return &mCollection; }
  RecordingEffect* Effect() { return mEffects.empty() ? nullptr : mEffects.front().get(); }
  RecordingComponent* Component() { return mComponents.empty() ? nullptr : mComponents.front().get(); }
  RecordingPropertyMap* Properties() { return mPropertyMaps.empty() ? nullptr : mPropertyMaps.front().get(); }

  bool giveDescriptor = true;
  bool giveComponent = true;
  bool givePropertyMap = true;
  bool giveDefinition = true;
  int definition = 0; // its address is the definition handed out
  std::vector<std::string> log;

  /** A text the plug-in handed over, as a host that keeps the pointer: the text at the call and the pointer.
   */
  struct KeptText
  {
    std::string atCall;
    const char* pointer;
  };
  std::vector<KeptText> keptTexts; // names, package names, effect ID, manufacturer name

private:
  friend class RecordingCollection;
  friend class RecordingEffect;
  friend class RecordingComponent;

  RecordingCollection mCollection{*this};
  std::vector<std::unique_ptr<RecordingEffect>> mEffects;
  std::vector<std::unique_ptr<RecordingComponent>> mComponents;
  std::vector<std::unique_ptr<RecordingPropertyMap>> mPropertyMaps;
  std::map<std::string, AAX_Result> mFailures;
  std::map<std::string, std::string> mThrows;
  std::map<std::string, int> mCallCounts;
};

/** A controller with a fixed sample rate that keeps the latencies and edits it is told. */
class RecordingController final : public AAX_IController
{
public:
  explicit RecordingController(float sampleRate) : mSampleRate(sampleRate) {}
  AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) const override;
  AAX_Result SetSignalLatency(int32_t samples) override;
  AAX_Result PostSetValueRequest(const char* paramID, double normalizedValue) override;
  AAX_Result PostTouchRequest(const char* paramID) override;
  AAX_Result PostReleaseRequest(const char* paramID) override;

  struct Edit
  {
    std::string id;
    double value;
  };
  std::vector<int32_t> latencies;
  std::vector<Edit> edits;
  std::vector<std::string>* log = nullptr; // when set, edits are logged there too
  /** Called first in every call that tells the host something, on the plug-in's calling thread. */
  std::function<void()> onCall;

private:
  float mSampleRate;
};

std::string Hex(uint32_t value);

} // namespace aaxtest
