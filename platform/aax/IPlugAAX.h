#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "Config.h"
#include "IPlugAAX_Parameters.h"
#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

namespace iplug
{

/** The AAX plug-in base: the effect-parameters object an AAX host holds, with its render callback.
 *
 * Threads: the host's parameter, chunk and initialisation calls run on its own threads and enter the
 * parameter gate (they may wait); the calls to the host's controller are made outside it
 * (IPlugAPIBase::CallHost). RenderAudio runs on the audio thread and only tries the gate. The host's
 * parameters are "Master Bypass" and then one per plug-in parameter, identified by index + 1 in decimal. */
class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters
{
public:
  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override;

  /** The reaction of every parameter once, in index order, so that every derived value is defined before the
   * first block; the platform runs no reactions at start-up. Thread: the creating thread. */
  void DefineDerivedValues();

  // --- AAX_IEffectParameters: chunks. Host threads.
  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;

  /** Audio thread: a reset before a block longer than any before it, then the block, its output replaced by
   * the pass-through while Master Bypass is on. */
  void RenderAudio(const AAX_SIPlugRenderInfo& renderInfo) override;

  // --- Platform
  void SetLatency(int latency) override;

  static constexpr const char* kMasterBypassID = "MasterBypassID";
  /** Frames converted to double precision at a time; longer blocks run in parts of this size. */
  static constexpr int kMaxFramesPerPart = 1024;

protected:
  /** Host thread, before any render call: the host parameters, the sample rate, then OnReset. */
  AAX_Result EffectInit() override;
  /** Host threads, outside the render call: Master Bypass is stored; any other parameter is stored and its
   * reaction runs with the host as source. */
  void UpdateParameterNormalizedValue(HostParameter& param, double value) override;

  /** The thread of the change (never the render call): an edit of the host parameter. */
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void BeginInformHostOfParamChange(int paramIdx) override;
  void EndInformHostOfParamChange(int paramIdx) override;

private:
  /** Tells the host a latency set while it could not be told. Host threads. */
  void ReportPendingLatency();
  /** Tells the host the latency, or, should the host have uninitialised the instance meanwhile, keeps it
   * pending. Outside the parameter gate. */
  void TellHostLatency(int latency);
  static std::string HostParameterID(int paramIdx);

  std::atomic<HostParameter*> mMasterBypass{nullptr}; // set once by EffectInit, read by the render call
  std::vector<HostParameter*> mParamsByIndex;         // plug-in parameter index to host parameter
  std::atomic<bool> mLatencyReportPending{false};
  std::vector<double> mConvertIn[2], mConvertOut[2]; // sized at construction, audio thread only
};

/** Creates one instance; made by the plug-in. */
IPlugAAX* MakePlug(const InstanceInfo& info);

} // namespace iplug
