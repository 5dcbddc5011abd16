/*
 * Declares one forwarder per level of the description tree: collection, effect descriptor,
 * component descriptor and property map. A collection owns its effect forwarders, an effect owns
 * its component forwarders, and a component owns its property-map forwarders, each in a vector of
 * unique_ptr. Destroying the collection therefore frees the whole tree, while the host objects
 * each one wraps stay untouched. Host() hands the wrapped host object back for the unwrapping in
 * AddEffect, AddComponent and AddProcessProc_Native.
 */
#pragma once

#include <memory>
#include <vector>

#include "AAX_ICollection.h"

/** Forwarders from the module's description interfaces to the host's. Each owns the forwarders it hands out;
 * the host objects behind them are the host's. */
class AAX_VPropertyMap final : public AAX_IPropertyMap
{
public:
  explicit AAX_VPropertyMap(AAX_IACFPropertyMap* host) : mHost(host) {}
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
  AAX_IACFPropertyMap* Host() const { return mHost; }

private:
  /* Not owned; the forwarding methods call through it directly, so it must be non-null for any
     call. */
  AAX_IACFPropertyMap* mHost;
};

class AAX_VComponentDescriptor final : public AAX_IComponentDescriptor
{
public:
  explicit AAX_VComponentDescriptor(AAX_IACFComponentDescriptor* host) : mHost(host) {}
  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat, const char* name) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type, const char* name,
                         uint32_t channelMask) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t meterCount) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t dataSize) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_CProcessProc proc, AAX_IPropertyMap* properties) override;
  AAX_IACFComponentDescriptor* Host() const { return mHost; }

private:
  AAX_IACFComponentDescriptor* mHost;
  /* Filled by NewPropertyMap and freed with this descriptor. */
  std::vector<std::unique_ptr<AAX_VPropertyMap>> mPropertyMaps;
};

class AAX_VEffectDescriptor final : public AAX_IEffectDescriptor
{
public:
  explicit AAX_VEffectDescriptor(AAX_IACFEffectDescriptor* host) : mHost(host) {}
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddName(const char* name) override;
  AAX_Result AddCategory(uint32_t category) override;
  AAX_Result AddProcPtr(void* proc, int32_t procID) override;
  AAX_IACFEffectDescriptor* Host() const { return mHost; }

private:
  AAX_IACFEffectDescriptor* mHost;
  /* Filled by NewComponentDescriptor; destroying this descriptor frees these and, with them, their
     property maps. */
  std::vector<std::unique_ptr<AAX_VComponentDescriptor>> mComponents;
};

class AAX_VCollection final : public AAX_ICollection
{
public:
  /* Explicit, so a raw host pointer never converts silently into a collection. */
  explicit AAX_VCollection(AAX_IACFCollection* host) : mHost(host) {}
  AAX_IEffectDescriptor* NewDescriptor() override;
  AAX_Result AddEffect(const char* effectID, AAX_IEffectDescriptor* effect) override;
  AAX_Result SetManufacturerName(const char* name) override;
  AAX_Result AddPackageName(const char* name) override;
  AAX_Result SetPackageVersion(uint32_t version) override;
  AAX_IACFCollection* Host() const { return mHost; }

private:
  AAX_IACFCollection* mHost;
  /* Filled by NewDescriptor and freed when the collection goes out of scope. */
  std::vector<std::unique_ptr<AAX_VEffectDescriptor>> mEffects;
};
