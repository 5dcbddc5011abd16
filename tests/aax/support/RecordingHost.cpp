/*
 * Implements the recording AAX host. Each description method turns its arguments into text and
 * passes it to RecordingHost::Call, which logs it, counts it per operation and answers from the
 * throw and failure tables. The New… methods log first, then hand out an object owned by the host,
 * or null when the matching give flag is off. Texts handed to the collection and effect are kept
 * with their pointers. The services and the controller store what they are told without going
 * through Call.
 */
#include "RecordingHost.h"

#include <cstdio>
#include <stdexcept>

namespace aaxtest
{

// Lowercase and unpadded, for example 255 gives "0xff"; 16 chars hold "0x", eight digits and the
// terminator.
std::string Hex(uint32_t value)
{
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

namespace
{
// A std::string cannot be built from a null pointer, so null is shown as "(null)".
std::string Text(const char* text)
{
  return text ? text : "(null)";
}
} // namespace

RecordingHost::RecordingHost() = default;
RecordingHost::~RecordingHost() = default;

// The call is logged and counted before any lookup, so thrown and failed calls still appear in the
// log. The count starts at 1: after FailNth(op, 2, r), the second call finds "op#2". A throw wins
// over both failure kinds, and an n-th failure wins over an every-call one.
AAX_Result RecordingHost::Call(const std::string& op, const std::string& arguments)
{
  log.push_back(arguments.empty() ? op : op + " " + arguments);
  const int n = ++mCallCounts[op];
  if (const auto thrown = mThrows.find(op); thrown != mThrows.end()) throw std::runtime_error(thrown->second);
  if (const auto nth = mFailures.find(op + "#" + std::to_string(n)); nth != mFailures.end())
    return nth->second;
  if (const auto every = mFailures.find(op); every != mFailures.end()) return every->second;
  return AAX_SUCCESS;
}

AAX_Result RecordingPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  // Stored before Call, so the property is kept even when the call is made to fail or throw.
  properties[property] = value;
  return mHost.Call("properties.AddProperty",
                    std::to_string(property) + " " + Hex(static_cast<uint32_t>(value)));
}

AAX_Result RecordingComponent::AddAudioIn(AAX_CFieldIndex field)
{
  return mHost.Call("component.AddAudioIn", std::to_string(field));
}

AAX_Result RecordingComponent::AddAudioOut(AAX_CFieldIndex field)
{
  return mHost.Call("component.AddAudioOut", std::to_string(field));
}

AAX_Result RecordingComponent::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return mHost.Call("component.AddAudioBufferLength", std::to_string(field));
}

AAX_Result RecordingComponent::AddSideChainIn(AAX_CFieldIndex field)
{
  return mHost.Call("component.AddSideChainIn", std::to_string(field));
}

AAX_Result RecordingComponent::AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name)
{
  return mHost.Call("component.AddAuxOutputStem",
                    std::to_string(field) + " " + Hex(stemFormat) + " " + Text(name));
}

AAX_Result RecordingComponent::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                           uint32_t channelMask)
{
  static const char* const kTypes[] = {"input", "output", "global", "transport"};
  // Type values outside 0 to 3 print as "?".
  const char* typeName = type >= 0 && type <= 3 ? kTypes[type] : "?";
  return mHost.Call("component.AddMIDINode",
                    std::to_string(field) + " " + typeName + " " + Text(name) + " " + Hex(channelMask));
}

// The meter IDs are not looked at; only their count is logged.
AAX_Result RecordingComponent::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID*, uint32_t meterCount)
{
  return mHost.Call("component.AddMeters", std::to_string(field) + " " + std::to_string(meterCount));
}

AAX_Result RecordingComponent::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize)
{
  return mHost.Call("component.AddPrivateData", std::to_string(field) + " " + std::to_string(dataSize));
}

AAX_IACFPropertyMap* RecordingComponent::NewPropertyMap()
{
  // Call's result is dropped, so a Fail on this operation does not make it return null; only
  // givePropertyMap does, though a Throw still propagates.
  mHost.Call("component.NewPropertyMap");
  if (!mHost.givePropertyMap) return nullptr;
  // The host owns the map, so the pointer lives as long as the host; Properties() returns the
  // first one made.
  mHost.mPropertyMaps.push_back(std::make_unique<RecordingPropertyMap>(mHost));
  return mHost.mPropertyMaps.back().get();
}

AAX_Result RecordingComponent::AddProcessProc_Native(AAX_CProcessProc proc, AAX_IACFPropertyMap* properties)
{
  // Kept before Call, so the process procedure is stored even when the call is made to fail.
  processProc = proc;
  return mHost.Call("component.AddProcessProc_Native",
                    std::string(proc ? "proc" : "null") + (properties ? " properties" : " null"));
}

AAX_IACFComponentDescriptor* RecordingEffect::NewComponentDescriptor()
{
  mHost.Call("effect.NewComponentDescriptor");
  if (!mHost.giveComponent) return nullptr;
  mHost.mComponents.push_back(std::make_unique<RecordingComponent>(mHost));
  return mHost.mComponents.back().get();
}

AAX_Result RecordingEffect::AddComponent(AAX_IACFComponentDescriptor* component)
{
  return mHost.Call("effect.AddComponent", component ? "component" : "null");
}

AAX_Result RecordingEffect::AddName(const char* name)
{
  // Keeps a copy and the raw pointer, so a test can later check that the pointer still reads as
  // the text at the call; null names are not kept.
  if (name) mHost.keptTexts.push_back({name, name});
  return mHost.Call("effect.AddName", Text(name));
}

AAX_Result RecordingEffect::AddCategory(uint32_t category)
{
  return mHost.Call("effect.AddCategory", Hex(category));
}

AAX_Result RecordingEffect::AddProcPtr(void* proc, int32_t procID)
{
  // Keyed by ID: a repeated ID replaces the earlier pointer.
  procs[procID] = proc;
  return mHost.Call("effect.AddProcPtr", std::to_string(procID) + (proc ? "" : " null"));
}

AAX_IACFEffectDescriptor* RecordingCollection::NewDescriptor()
{
  mHost.Call("collection.NewDescriptor");
  if (!mHost.giveDescriptor) return nullptr;
  mHost.mEffects.push_back(std::make_unique<RecordingEffect>(mHost));
  return mHost.mEffects.back().get();
}

AAX_Result RecordingCollection::AddEffect(const char* effectID, AAX_IACFEffectDescriptor* effect)
{
  if (effectID) mHost.keptTexts.push_back({effectID, effectID});
  return mHost.Call("collection.AddEffect", Text(effectID) + (effect ? "" : " null"));
}

AAX_Result RecordingCollection::SetManufacturerName(const char* name)
{
  if (name) mHost.keptTexts.push_back({name, name});
  return mHost.Call("collection.SetManufacturerName", Text(name));
}

AAX_Result RecordingCollection::AddPackageName(const char* name)
{
  if (name) mHost.keptTexts.push_back({name, name});
  return mHost.Call("collection.AddPackageName", Text(name));
}

AAX_Result RecordingCollection::SetPackageVersion(uint32_t version)
{
  return mHost.Call("collection.SetPackageVersion", Hex(version));
}

void* RecordingCollection::GetPluginDefinition()
{
  // Does not go through Call, so it is neither logged nor made to fail.
  return mHost.giveDefinition ? &mHost.definition : nullptr;
}

AAX_Result RecordingServices::HandleAssertFailure(const char* file, int32_t line, const char* note,
                                                  int32_t flags)
{
  std::string name = Text(file);
  // Both separators count: "a/b\\c.cpp" becomes "c.cpp".
  const size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  assertions.push_back({name, line, Text(note), flags});
  return AAX_SUCCESS;
}

AAX_Result RecordingServices::Trace(int32_t, const char* message)
{
  traces.push_back(Text(message));
  return AAX_SUCCESS;
}

AAX_Result RecordingController::GetSampleRate(AAX_CSampleRate* sampleRate) const
{
  // A null out-pointer gets an error instead of a write.
  if (!sampleRate) return AAX_ERROR_NULL_OBJECT;
  *sampleRate = mSampleRate;
  return AAX_SUCCESS;
}

AAX_Result RecordingController::SetSignalLatency(int32_t samples)
{
  // onCall runs before anything is recorded.
  if (onCall) onCall();
  latencies.push_back(samples);
  return AAX_SUCCESS;
}

AAX_Result RecordingController::PostSetValueRequest(const char* paramID, double normalizedValue)
{
  if (onCall) onCall();
  edits.push_back({Text(paramID), normalizedValue});
  // With log pointed at the host's log, edits appear in order among the description calls.
  if (log) log->push_back("host " + Text(paramID));
  return AAX_SUCCESS;
}

AAX_Result RecordingController::PostTouchRequest(const char*)
{
  // Touch and release are not recorded, only reported through onCall.
  if (onCall) onCall();
  return AAX_SUCCESS;
}

AAX_Result RecordingController::PostReleaseRequest(const char*)
{
  if (onCall) onCall();
  return AAX_SUCCESS;
}

} // namespace aaxtest
