/*
 * Hosts an installed LV2 plug-in through lilv for the timed comparison. The constructor loads the
 * world, finds the plug-in by URI, builds the URID map and unmap, the options and the feature
 * list, rejects the plug-in if it requires a feature outside that list, instantiates it, and lets
 * ConnectPorts give every port a buffer owned here before activation. Options and features point
 * into this object's members, so it must keep one address for its life, which LoadLv2 gives by
 * returning it on the heap. Process resets atom output room and runs the instance on the first n
 * frames.
 */
#include "Lv2Plugin.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Room per atom port in bytes, also given to the plug-in as the sequence size option.
constexpr size_t kAtomCapacity = 1 << 16;

/** URIs to numbers and back, as urid:map and urid:unmap give them; set up before the run, never during. */
class UridMap
{
public:
  LV2_URID Map(const char* uri)
  {
    // Ids are numbered from 1 in order of first request, so 0 is never given out; a URI seen
    // before returns its earlier id unchanged.
    const auto [it, added] = mIds.try_emplace(uri, static_cast<LV2_URID>(mIds.size() + 1));
    // Unmap hands out c_str() of the key stored here; std::map nodes never move, so that pointer
    // stays valid for the map's life.
    if (added) mUris[it->second] = it->first;
    return it->second;
  }
  const char* Unmap(LV2_URID id) const
  {
    const auto it = mUris.find(id);
    // An id never handed out unmaps to null.
    return it == mUris.end() ? nullptr : it->second.c_str();
  }

private:
  std::map<std::string, LV2_URID> mIds;
  std::map<LV2_URID, std::string> mUris;
};

/** The nodes of one query, freed together. */
class Nodes
{
public:
  explicit Nodes(LilvWorld* world) : mWorld(world) {}
  // Frees every node made through Uri when the query's scope ends, so the pointers Uri returns
  // must not be kept past that.
  ~Nodes()
  {
    for (LilvNode* node : mNodes)
      lilv_node_free(node);
  }
  // The list owns the node; callers get a const view only.
  const LilvNode* Uri(const char* uri) { return mNodes.emplace_back(lilv_new_uri(mWorld, uri)); }

private:
  LilvWorld* mWorld;
  std::vector<LilvNode*> mNodes;
};

class Lv2Plugin final : public TimedPlugin
{
public:
  Lv2Plugin(const std::string& uri, std::string name, double sampleRate, int maxBlock,
            const std::vector<std::pair<std::string, float>>& settings)
      : mName(std::move(name)), mWorld(lilv_world_new())
  {
    // Loads every installed bundle's description, so the lookup below only finds plug-ins present
    // on the system.
    lilv_world_load_all(mWorld);
    Nodes nodes(mWorld);
    const LilvPlugin* plugin =
        lilv_plugins_get_by_uri(lilv_world_get_all_plugins(mWorld), nodes.Uri(uri.c_str()));
    if (!plugin) throw std::runtime_error(uri + " is not installed (Debian: calf-plugins)");

    // Capture-less lambdas convert to the plain function pointers the LV2 structs take; the handle
    // is this object's UridMap, passed back on each call.
    mMap = {&mUrids, [](LV2_URID_Map_Handle h, const char* u) { return static_cast<UridMap*>(h)->Map(u); }};
    mUnmap = {&mUrids,
              [](LV2_URID_Unmap_Handle h, LV2_URID id) { return static_cast<UridMap*>(h)->Unmap(id); }};
    mRate = static_cast<float>(sampleRate);
    mMaxBlock = maxBlock;
    const LV2_URID atomInt = mUrids.Map(LV2_ATOM__Int), atomFloat = mUrids.Map(LV2_ATOM__Float);
    // Each option points at a member rather than a temporary, since the plug-in may read them
    // after instantiation; the minimum block is 1, maximum and nominal are the comparison's block.
    // The all-zero entry ends the array.
    mOptions = {
        {LV2_OPTIONS_INSTANCE, 0, mUrids.Map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), atomInt, &mOne},
        {LV2_OPTIONS_INSTANCE, 0, mUrids.Map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), atomInt,
         &mMaxBlock},
        {LV2_OPTIONS_INSTANCE, 0, mUrids.Map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), atomInt,
         &mMaxBlock},
        {LV2_OPTIONS_INSTANCE, 0, mUrids.Map(LV2_BUF_SIZE__sequenceSize), sizeof(int32_t), atomInt,
         &mAtomSize},
        {LV2_OPTIONS_INSTANCE, 0, mUrids.Map("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof(float),
         atomFloat, &mRate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    // Any feature a plug-in requires must appear in this list; boundedBlockLength carries no data
    // and only promises that blocks stay within the maximum given.
    mFeatureList = {{LV2_URID__map, &mMap},
                    {LV2_URID__unmap, &mUnmap},
                    {LV2_OPTIONS__options, mOptions.data()},
                    {LV2_BUF_SIZE__boundedBlockLength, nullptr}};
    // mFeatures holds addresses into mFeatureList, so that vector must not grow after this; the
    // trailing null ends the array lilv reads.
    for (const LV2_Feature& feature : mFeatureList)
      mFeatures.push_back(&feature);
    mFeatures.push_back(nullptr);

    LilvNodes* required = lilv_plugin_get_required_features(plugin);
    // Checks each required feature by URI before instantiating, so a plug-in that needs something
    // missing fails here with the feature named.
    LILV_FOREACH(nodes, i, required)
    {
      const char* feature = lilv_node_as_uri(lilv_nodes_get(required, i));
      bool given = false;
      for (const LV2_Feature& f : mFeatureList)
        given = given || std::strcmp(f.URI, feature) == 0;
      if (!given) throw std::runtime_error(uri + " needs " + feature + ", which this host does not give");
    }
    lilv_nodes_free(required);

    // Comes after the features and options are complete because the plug-in may keep their
    // pointers.
    mInstance = lilv_plugin_instantiate(plugin, sampleRate, mFeatures.data());
    if (!mInstance) throw std::runtime_error(uri + " does not instantiate");
    ConnectPorts(plugin, nodes, uri, settings);
    // Activation follows port connection, so the first run already has every buffer and control in
    // place.
    lilv_instance_activate(mInstance);
  }

  ~Lv2Plugin() override
  {
    // The instance is deactivated before it is freed, and the world is freed last because the
    // instance was made from its plug-in descriptions.
    if (mInstance)
    {
      lilv_instance_deactivate(mInstance);
      lilv_instance_free(mInstance);
    }
    lilv_world_free(mWorld);
  }

  const std::string& Name() const override { return mName; }
  // ConnectPorts guarantees at least two audio outputs, the first two in port order, so index 1 is
  // valid.
  const float* OutputLeft() const override { return mAudioOut[0]->data(); }
  const float* OutputRight() const override { return mAudioOut[1]->data(); }

  float* InputLeft() override { return mMainIn[0]->data(); }
  float* InputRight() override { return mMainIn[1]->data(); }

  // n must not exceed the maximum block, since every buffer is that long.
  void Process(int n) override
  {
    // An atom output's size says how much room there is; the plug-in overwrites it with what it wrote.
    for (auto* sequence : mAtomOutputs)
      sequence->atom.size = static_cast<uint32_t>(kAtomCapacity - sizeof(LV2_Atom));
    lilv_instance_run(mInstance, static_cast<uint32_t>(n));
  }

private:
  // Gives each port a buffer: audio ports a zeroed block, control ports a float in mControls, atom
  // ports an empty sequence; a port of another kind that is not optional aborts the load. Settings
  // are applied last, over the defaults.
  void ConnectPorts(const LilvPlugin* plugin, Nodes& nodes, const std::string& uri,
                    const std::vector<std::pair<std::string, float>>& settings)
  {
    const LilvNode* audio = nodes.Uri(LV2_CORE__AudioPort);
    const LilvNode* control = nodes.Uri(LV2_CORE__ControlPort);
    const LilvNode* input = nodes.Uri(LV2_CORE__InputPort);
    const LilvNode* atom = nodes.Uri(LV2_ATOM__AtomPort);
    const LilvNode* sideChain = nodes.Uri(LV2_CORE_PREFIX "isSideChain");
    const LilvNode* optional = nodes.Uri(LV2_CORE__connectionOptional);
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    // The ranges give both the defaults used below and the bounds each setting is checked against.
    std::vector<float> minimum(count), maximum(count), defaults(count);
    lilv_plugin_get_port_ranges_float(plugin, minimum.data(), maximum.data(), defaults.data());
    // Sized once to the port count before any address is taken, so the pointers handed to the
    // plug-in stay valid.
    mControls.assign(count, 0.f);
    const auto block = static_cast<size_t>(mMaxBlock);
    for (uint32_t p = 0; p < count; ++p)
    {
      const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
      const bool isInput = lilv_port_is_a(plugin, port, input);
      const std::string symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
      void* buffer = nullptr;
      if (lilv_port_is_a(plugin, port, audio))
      {
        // Each audio buffer sits behind its own unique_ptr, so its data pointer stays put as
        // mAudio grows; inputs the caller never fills, such as a side chain, stay zero.
        auto& samples = *mAudio.emplace_back(std::make_unique<std::vector<float>>(block, 0.f));
        // Only the first two non-side-chain audio inputs become InputLeft and InputRight.
        if (isInput && !lilv_port_has_property(plugin, port, sideChain) && mMainIn.size() < 2)
          mMainIn.push_back(&samples);
        if (!isInput) mAudioOut.push_back(&samples);
        buffer = samples.data();
      }
      else if (lilv_port_is_a(plugin, port, control))
      {
        // A port with no default, reported as NaN, starts at 0.
        mControls[p] = std::isnan(defaults[p]) ? 0.f : defaults[p];
        buffer = &mControls[p];
      }
      else if (lilv_port_is_a(plugin, port, atom))
      {
        // 8192 words of uint64_t make the 65536 bytes with 8-byte alignment, which atom headers
        // need.
        auto& bytes = *mAtom.emplace_back(std::make_unique<std::vector<uint64_t>>(kAtomCapacity / 8, 0));
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(bytes.data());
        // Inputs start as an empty sequence, a body header with no events; outputs are typed as
        // chunks and get their real room in Process.
        sequence->atom.type = mUrids.Map(isInput ? LV2_ATOM__Sequence : LV2_ATOM__Chunk);
        sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
        if (!isInput) mAtomOutputs.push_back(sequence);
        buffer = sequence;
      }
      else if (!lilv_port_has_property(plugin, port, optional))
        throw std::runtime_error(uri + ": port \"" + symbol + "\" is of a kind this host cannot feed");
      // An optional port of an unknown kind gets null, that is, stays unconnected.
      lilv_instance_connect_port(mInstance, p, buffer);
    }
    // Rejects anything without a main stereo pair in and out, since Pass feeds two channels and
    // the warm-up reads two.
    if (mMainIn.size() < 2 || mAudioOut.size() < 2) throw std::runtime_error(uri + " is not a stereo effect");
    for (const auto& [symbol, value] : settings)
    {
      LilvNode* name = lilv_new_string(mWorld, symbol.c_str());
      // The lookup node is freed as soon as the port is found; the port belongs to the plug-in
      // description.
      const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, name);
      lilv_node_free(name);
      if (!port) throw std::runtime_error(uri + " has no port \"" + symbol + "\"");
      const uint32_t p = lilv_port_get_index(plugin, port);
      // Written as a negated range test so that a NaN value, which fails every comparison, is
      // rejected too; a value of 2 for a port spanning -1 to 1 throws.
      if (!(value >= minimum[p] && value <= maximum[p]))
        throw std::runtime_error(uri + ": " + symbol + " takes " + std::to_string(minimum[p]) + " to " +
                                 std::to_string(maximum[p]));
      // The plug-in reads this float at each run, so the setting holds from the first block.
      mControls[p] = value;
    }
  }

  std::string mName;
  LilvWorld* mWorld;
  LilvInstance* mInstance = nullptr;
  UridMap mUrids;
  LV2_URID_Map mMap{};
  LV2_URID_Unmap mUnmap{};
  float mRate = 0.f;
  // Pointed to by the minBlockLength option.
  int32_t mOne = 1;
  int32_t mMaxBlock = 0;
  // Pointed to by the sequenceSize option: 65536.
  int32_t mAtomSize = static_cast<int32_t>(kAtomCapacity);
  std::vector<LV2_Options_Option> mOptions;
  std::vector<LV2_Feature> mFeatureList;
  std::vector<const LV2_Feature*> mFeatures;
  std::vector<float> mControls;
  std::vector<std::unique_ptr<std::vector<float>>> mAudio;
  std::vector<std::unique_ptr<std::vector<uint64_t>>> mAtom;
  std::vector<std::vector<float>*> mMainIn, mAudioOut;
  // Output sequences whose size Process resets before each run.
  std::vector<LV2_Atom_Sequence*> mAtomOutputs;
};
} // namespace

// The caller owns the result; a std::runtime_error from loading passes through.
std::unique_ptr<TimedPlugin> LoadLv2(const std::string& uri, std::string name, double sampleRate,
                                     int maxBlock, const std::vector<std::pair<std::string, float>>& settings)
{
  return std::make_unique<Lv2Plugin>(uri, std::move(name), sampleRate, maxBlock, settings);
}
