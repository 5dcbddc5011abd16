/*
 * Keeps a fixed number of preset slots, each holding a name and a chunk of parameter values. The
 * slots are filled during construction by MakeDefaultPreset or MakePresetFromNamedParams and
 * restored by RestorePreset through UnserializeState. Chunks carry one double per parameter in
 * index order, written by SerializeParams and read back by UnserializeParams.
 */
#include "IPluginBase.h"

#include <cstdarg>

namespace iplug
{

IPluginBase::IPluginBase(const Config& config) : IGEditorDelegate(config.nParams), mConfig(config)
{
  // Slots start uninitialised, and NextEmptyPreset hands them out in index order.
  mPresets.resize(static_cast<size_t>(config.nPresets));
}

const char* IPluginBase::GetPresetName(int idx) const
{
  if (idx < 0 || idx >= NPresets()) return "";
  return mPresets[static_cast<size_t>(idx)].mName.c_str();
}

const IByteChunk* IPluginBase::GetPresetChunk(int idx) const
{
  if (idx < 0 || idx >= NPresets()) return nullptr;
  return &mPresets[static_cast<size_t>(idx)].mChunk;
}

IPluginBase::IPreset* IPluginBase::NextEmptyPreset()
{
  for (auto& preset : mPresets)
    if (!preset.mInitialized) return &preset;
  return nullptr;
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets)
{
  for (int i = 0; i < nPresets; ++i)
  {
    IPreset* preset = NextEmptyPreset();
    // Stops early once slots run out: asking for 3 with 2 empty fills 2.
    if (!preset) return;
    preset->mInitialized = true;
    preset->mName = name ? name : "";
    preset->mChunk.Clear();
    SerializeParams(preset->mChunk);
  }
}

void IPluginBase::MakePresetFromNamedParams(const char* name, int nParamsNamed, ...)
{
  IPreset* preset = NextEmptyPreset();
  if (!preset) return;

  std::vector<double> values(static_cast<size_t>(NParams()));
  for (int i = 0; i < NParams(); ++i)
    values[static_cast<size_t>(i)] = GetParam(i)->Value();

  va_list args;
  va_start(args, nParamsNamed);
  for (int i = 0; i < nParamsNamed; ++i)
  {
    const int paramIdx = va_arg(args, int);
    const IParam* param = GetParam(paramIdx);
    // The value's type on the argument list follows the kind of the parameter it names.
    const bool isWhole = param && (param->Type() == IParam::kTypeEnum || param->Type() == IParam::kTypeInt ||
                                   param->Type() == IParam::kTypeBool);
    // An index with no parameter has its value read as a double and then dropped.
    const double value = isWhole ? static_cast<double>(va_arg(args, int)) : va_arg(args, double);
    if (param) values[static_cast<size_t>(paramIdx)] = value;
  }
  va_end(args);

  preset->mInitialized = true;
  preset->mName = name ? name : "";
  preset->mChunk.Clear();
  // Written directly rather than through SerializeParams, so the chunk holds the mixed values
  // instead of the live ones, in the same layout.
  for (double value : values)
    preset->mChunk.PutDouble(value);
}

bool IPluginBase::RestorePreset(int idx)
{
  if (idx < 0 || idx >= NPresets() || !mPresets[static_cast<size_t>(idx)].mInitialized) return false;
  ParamGateScope gate(mParamGate);
  // The gate is held across the read, the reset and the restore notification, and the current
  // index is set before OnRestoreState runs.
  UnserializeState(mPresets[static_cast<size_t>(idx)].mChunk, 0);
  OnParamReset(kPresetRecall);
  mCurrentPresetIdx = idx;
  OnRestoreState();
  return true;
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const
{
  for (int i = 0; i < NParams(); ++i)
    chunk.PutDouble(GetParam(i)->Value());
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos)
{
  int pos = startPos;
  for (int i = 0; i < NParams(); ++i)
  {
    double value = 0.0;
    pos = chunk.GetDouble(value, pos);
    // When the chunk runs short, the current parameter is set to 0.0, reading stops and the
    // negative position is returned. With 4 parameters and 2 doubles, the third parameter gets 0.0
    // and the fourth keeps its value.
    if (pos < 0) value = 0.0;
    GetParam(i)->Set(value);
    if (pos < 0) break;
  }
  return pos;
}

} // namespace iplug
