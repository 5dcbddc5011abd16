#pragma once

#include <string>
#include <vector>

#include "Config.h"
#include "IByteChunk.h"
#include "IGEditorDelegate.h"
#include "ParamGate.h"

namespace iplug
{

/** Parameter and preset store of a plug-in, with its state chunk. */
class IPluginBase : public igraphics::IGEditorDelegate
{
public:
  explicit IPluginBase(const Config& config);

  const Config& GetConfig() const { return mConfig; }
  const char* GetPluginName() const { return mConfig.pluginName; }
  const char* GetMfrName() const { return mConfig.mfrName; }
  int GetPluginVersion() const { return mConfig.vendorVersion; }
  int GetUniqueID() const { return mConfig.uniqueID; }
  int GetMfrID() const { return mConfig.mfrID; }
  const char* GetBundleID() const { return mConfig.bundleID; }
  const char* GetSharedResourcesSubPath() const override { return mConfig.sharedResourcesSubPath; }

  // Presets. Made during construction; read-only afterwards.
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  const char* GetPresetName(int idx) const;
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  /** Fills the first empty slot(s) with the current values of all parameters. */
  void MakeDefaultPreset(const char* name = "Empty", int nPresets = 1);
  /** Fills the next empty slot. After the count come that many pairs of parameter index (int) and value:
   * an int for an enumerated parameter, a double for any other. Unnamed parameters keep their current value.
   */
  void MakePresetFromNamedParams(const char* name, int nParamsNamed, ...);
  /** Restores a preset as a state restore with source preset recall; an index out of range is ignored. */
  bool RestorePreset(int idx);
  const IByteChunk* GetPresetChunk(int idx) const;

  // State chunk: every parameter's value in index order, 8 bytes each, little-endian.
  bool SerializeParams(IByteChunk& chunk) const;
  /** Stores the values read from startPos; returns the position after them, or -1 when the chunk ran short.
   */
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos)
  {
    return UnserializeParams(chunk, startPos);
  }

  /** Serialises parameter reactions, resets and restores across threads. */
  ParamGate& GetParamGate() { return mParamGate; }

private:
  struct IPreset
  {
    bool mInitialized = false;
    std::string mName;
    IByteChunk mChunk;
  };

  IPreset* NextEmptyPreset();

  Config mConfig;
  std::vector<IPreset> mPresets;
  int mCurrentPresetIdx = 0;
  ParamGate mParamGate;
};

} // namespace iplug
