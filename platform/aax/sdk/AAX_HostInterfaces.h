#pragma once

// The interfaces between an AAX host and this module: abstract classes with virtual functions only, no data,
// no overloads and no virtual destructors, so that a host compiled apart calls them through the same table
// layout.
// The host implements the AAX_IACF* description interfaces, AAX_IACFHostServices and AAX_IController; the
// module implements AAX_IEffectParameters and AAX_IEffectGUI. Objects are released by the side that made
// them.

#include <cstddef>

#include "AAX.h"

class AAX_IACFPropertyMap;
class AAX_IACFComponentDescriptor;
class AAX_IACFEffectDescriptor;

/** The render callback: one call for a run of instances, each with its own render record. */
struct AAX_SIPlugRenderInfo;
using AAX_CProcessProc = void (*)(AAX_SIPlugRenderInfo* const instancesBegin[], const void* instancesEnd);

/** Host services handed to ACFStartup: the assertion hook and the trace. */
class AAX_IACFHostServices
{
public:
  virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) = 0;
  virtual AAX_Result Trace(int32_t priority, const char* message) = 0;

protected:
  ~AAX_IACFHostServices() = default;
};

class AAX_IACFPropertyMap
{
public:
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;

protected:
  ~AAX_IACFPropertyMap() = default;
};

/** One algorithm component. Field indices name the slots of the render record. */
class AAX_IACFComponentDescriptor
{
public:
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                                 uint32_t channelMask) = 0;
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t meterCount) = 0;
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) = 0;
  /** A new property map owned by the host, or null. */
  virtual AAX_IACFPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IACFPropertyMap* properties) = 0;

protected:
  ~AAX_IACFComponentDescriptor() = default;
};

class AAX_IACFEffectDescriptor
{
public:
  /** A new component descriptor owned by the host, or null. */
  virtual AAX_IACFComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IACFComponentDescriptor* component) = 0;
  virtual AAX_Result AddName(const char* name) = 0;
  virtual AAX_Result AddCategory(uint32_t category) = 0;
  /** proc is a creation procedure, told apart by procID (AAX_EProcPtrID). */
  virtual AAX_Result AddProcPtr(void* proc, int32_t procID) = 0;

protected:
  ~AAX_IACFEffectDescriptor() = default;
};

/** The host's collection of the module's effects. */
class AAX_IACFCollection
{
public:
  /** A new effect descriptor owned by the host, or null. */
  virtual AAX_IACFEffectDescriptor* NewDescriptor() = 0;
  virtual AAX_Result AddEffect(const char* effectID, AAX_IACFEffectDescriptor* effect) = 0;
  virtual AAX_Result SetManufacturerName(const char* name) = 0;
  virtual AAX_Result AddPackageName(const char* name) = 0;
  virtual AAX_Result SetPackageVersion(uint32_t version) = 0;
  /** The host's finished definition of the module, or null when the host cannot give one. */
  virtual void* GetPluginDefinition() = 0;

protected:
  ~AAX_IACFCollection() = default;
};

/** What an effect instance may ask of and tell its host. */
class AAX_IController
{
public:
  virtual AAX_Result GetSampleRate(AAX_CSampleRate* sampleRate) const = 0;
  virtual AAX_Result SetSignalLatency(int32_t samples) = 0;
  /** An edit of a host parameter made by the plug-in; the host records it and does not send it back. */
  virtual AAX_Result PostSetValueRequest(const char* paramID, double normalizedValue) = 0;
  virtual AAX_Result PostTouchRequest(const char* paramID) = 0;
  virtual AAX_Result PostReleaseRequest(const char* paramID) = 0;

protected:
  ~AAX_IController() = default;
};

/** An effect instance, made by creation procedure 0. */
class AAX_IEffectParameters
{
public:
  /** Destroys the instance. */
  virtual void Release() = 0;
  virtual AAX_Result Initialize(AAX_IController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;
  /** Fills a field of the render record that the instance owns (its private data). */
  virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t dataSize) const = 0;

  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  /** Copies the identifier of the parameter at index, terminated, into id (capacity bytes). */
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, char* id, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterName(const char* paramID, char* name, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(const char* paramID, double* value) const = 0;
  /** A host update of a parameter. */
  virtual AAX_Result SetParameterNormalizedValue(const char* paramID, double value) = 0;
  /** The number of values a stepped parameter takes (2 for a switch); 0 for a continuous one. */
  virtual AAX_Result GetParameterNumberOfSteps(const char* paramID, int32_t* numSteps) const = 0;
  /** 1 when the host may automate the parameter, else 0. */
  virtual AAX_Result GetParameterIsAutomatable(const char* paramID, AAX_CBoolean* automatable) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(const char* paramID, double* value) const = 0;
  /** The display text of a normalised value (0 to 1) with its unit, at most maxLength characters, copied
   * terminated into text (capacity bytes). */
  virtual AAX_Result GetParameterValueString(const char* paramID, double normalizedValue, int32_t maxLength,
                                             char* text, int32_t capacity) const = 0;
  /** The normalised value of a display text, with or without its unit. */
  virtual AAX_Result GetParameterValueFromString(const char* paramID, const char* text,
                                                 double* normalizedValue) const = 0;
  /** The parameter's name cut to at most length characters, copied terminated into name (capacity bytes). */
  virtual AAX_Result GetParameterNameOfLength(const char* paramID, int32_t length, char* name,
                                              int32_t capacity) const = 0;

  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const = 0;
  /** Writes fSize and fData; chunk must hold GetChunkSize bytes of data. */
  virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;

protected:
  ~AAX_IEffectParameters() = default;
};

/** The kind of window a host's view container holds. */
enum AAX_EViewContainer_Type : int32_t
{
  AAX_eViewContainer_Type_NULL = 0,
  AAX_eViewContainer_Type_NSView = 1,
  AAX_eViewContainer_Type_UIView = 2,
  AAX_eViewContainer_Type_HWND = 3,
};

/** The host's place for an editor's view: its window, and the view-size request. User-interface thread. */
class AAX_IViewContainer
{
public:
  virtual int32_t GetType() = 0;
  /** The host's window (an HWND on Windows). */
  virtual void* GetPtr() = 0;
  /** Asks the host to give the view this size in pixels. */
  virtual AAX_Result SetViewSize(float width, float height) = 0;

protected:
  ~AAX_IViewContainer() = default;
};

/** An effect's editor object, made by creation procedure 1. */
class AAX_IEffectGUI
{
public:
  virtual void Release() = 0;
  /** The view's size in pixels. */
  virtual AAX_Result GetViewSize(float* width, float* height) const = 0;
  /** Pairs the editor with the instance whose effect-parameters object the host gives. */
  virtual AAX_Result Initialize(AAX_IEffectParameters* effectParameters) = 0;
  virtual AAX_Result Uninitialize() = 0;
  /** Opens the view in the container, or closes it when the container is null. User-interface thread. */
  virtual AAX_Result SetViewContainer(AAX_IViewContainer* container) = 0;

protected:
  ~AAX_IEffectGUI() = default;
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

/** The render record: one pointer-sized slot per field, in field order. */
enum AAX_EPlugField : AAX_CFieldIndex
{
  kAAX_FieldAudioIn = 0,
  kAAX_FieldAudioOut = 1,
  kAAX_FieldBufferLength = 2,
  kAAX_FieldSideChainIn = 3,
  kAAX_FieldInputMIDI = 4,
  kAAX_FieldOutputMIDI = 5,
  kAAX_FieldGlobalMIDI = 6,
  kAAX_FieldTransport = 7,
  kAAX_FieldPrivateData = 8,
};

/** The module's own receiver of render calls; the host only carries the pointer. */
class AAX_IRenderTarget;

struct AAX_SIPlugRenderInfo
{
  float** mAudioInputs;
  float** mAudioOutputs;
  int32_t* mNumSamples;
  int32_t* mSideChainChannel;
  void* mInputMIDINode;
  void* mOutputMIDINode;
  void* mGlobalMIDINode;
  void* mTransportNode;
  /** The instance's private data, filled by ResetFieldData. */
  AAX_IRenderTarget** mPrivateData;
};
static_assert(offsetof(AAX_SIPlugRenderInfo, mPrivateData) == kAAX_FieldPrivateData * sizeof(void*));
