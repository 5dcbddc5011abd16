/*
 * Each method passes its arguments unchanged to the host object in mHost and returns the host's
 * result. The New* methods wrap each new host object in a forwarder owned by its parent, so the
 * returned pointer stays valid as long as that parent. The Add* methods that take a forwarder
 * unwrap it back to its host object with dynamic_cast.
 */
#include "AAX_VCollection.h"

AAX_Result AAX_VPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value)
{
  return mHost->AddProperty(property, value);
}

AAX_Result AAX_VComponentDescriptor::AddAudioIn(AAX_CFieldIndex field)
{
  return mHost->AddAudioIn(field);
}

AAX_Result AAX_VComponentDescriptor::AddAudioOut(AAX_CFieldIndex field)
{
  return mHost->AddAudioOut(field);
}

AAX_Result AAX_VComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field)
{
  return mHost->AddAudioBufferLength(field);
}

AAX_Result AAX_VComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field)
{
  return mHost->AddSideChainIn(field);
}

AAX_Result AAX_VComponentDescriptor::AddAuxOutputStem(AAX_CFieldIndex field, uint32_t stemFormat,
                                                      const char* name)
{
  return mHost->AddAuxOutputStem(field, stemFormat, name);
}

AAX_Result AAX_VComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType type,
                                                 const char* name, uint32_t channelMask)
{
  return mHost->AddMIDINode(field, type, name, channelMask);
}

AAX_Result AAX_VComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                               uint32_t meterCount)
{
  return mHost->AddMeters(field, meterIDs, meterCount);
}

AAX_Result AAX_VComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t dataSize)
{
  return mHost->AddPrivateData(field, dataSize);
}

AAX_IPropertyMap* AAX_VComponentDescriptor::NewPropertyMap()
{
  AAX_IACFPropertyMap* host = mHost->NewPropertyMap();
  // When the host gives no map, nothing is stored and null is returned.
  if (!host) return nullptr;
  // Stored through unique_ptr so the returned address stays put when the vector grows.
  mPropertyMaps.push_back(std::make_unique<AAX_VPropertyMap>(host));
  return mPropertyMaps.back().get();
}

AAX_Result AAX_VComponentDescriptor::AddProcessProc_Native(AAX_CProcessProc proc,
                                                           AAX_IPropertyMap* properties)
{
  // A null map, or one not made by a forwarder, reaches the host as a null host map rather than
  // being refused.
  auto* map = dynamic_cast<AAX_VPropertyMap*>(properties);
  return mHost->AddProcessProc_Native(proc, map ? map->Host() : nullptr);
}

AAX_IComponentDescriptor* AAX_VEffectDescriptor::NewComponentDescriptor()
{
  AAX_IACFComponentDescriptor* host = mHost->NewComponentDescriptor();
  // As for property maps, a null host descriptor yields null and nothing is kept.
  if (!host) return nullptr;
  mComponents.push_back(std::make_unique<AAX_VComponentDescriptor>(host));
  return mComponents.back().get();
}

AAX_Result AAX_VEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component)
{
  // Unlike AddProcessProc_Native, a null or foreign component is refused here with
  // AAX_ERROR_NULL_OBJECT, and the host is not called.
  auto* forwarder = dynamic_cast<AAX_VComponentDescriptor*>(component);
  if (!forwarder) return AAX_ERROR_NULL_OBJECT;
  return mHost->AddComponent(forwarder->Host());
}

AAX_Result AAX_VEffectDescriptor::AddName(const char* name)
{
  return mHost->AddName(name);
}

AAX_Result AAX_VEffectDescriptor::AddCategory(uint32_t category)
{
  return mHost->AddCategory(category);
}

AAX_Result AAX_VEffectDescriptor::AddProcPtr(void* proc, int32_t procID)
{
  return mHost->AddProcPtr(proc, procID);
}

AAX_IEffectDescriptor* AAX_VCollection::NewDescriptor()
{
  AAX_IACFEffectDescriptor* host = mHost->NewDescriptor();
  if (!host) return nullptr;
  // The effect forwarder lives as long as this collection, which also keeps, through it, every
  // component and property-map forwarder made under it.
  mEffects.push_back(std::make_unique<AAX_VEffectDescriptor>(host));
  return mEffects.back().get();
}

AAX_Result AAX_VCollection::AddEffect(const char* effectID, AAX_IEffectDescriptor* effect)
{
  auto* forwarder = dynamic_cast<AAX_VEffectDescriptor*>(effect);
  // A null or foreign descriptor returns AAX_ERROR_NULL_OBJECT without calling the host.
  if (!forwarder) return AAX_ERROR_NULL_OBJECT;
  return mHost->AddEffect(effectID, forwarder->Host());
}

AAX_Result AAX_VCollection::SetManufacturerName(const char* name)
{
  return mHost->SetManufacturerName(name);
}

AAX_Result AAX_VCollection::AddPackageName(const char* name)
{
  return mHost->AddPackageName(name);
}

AAX_Result AAX_VCollection::SetPackageVersion(uint32_t version)
{
  return mHost->SetPackageVersion(version);
}
