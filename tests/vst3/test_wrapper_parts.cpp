// The plain classes of the VST 3 wrapper and of platform/vst3, tested directly.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "IPlugVST3_BlockSends.h"
#include "IPlugVST3_Buffers.h"
#include "IPlugVST3_HostOutbox.h"
#include "IPlugVST3_PendingChanges.h"
#include "IPlugVST3_ProcessorBase.h"
#include "IPlugVST3_State.h"
#include "PluginFactory.h"
#include "TestHost.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(Vst3Parts, PendingChangesKeepArrivalOrderAndTheNewestValueAndOffset)
{
  // The template argument 8 sets the range of indices the list admits: 0 to 7, so index 9 below
  // never gets a slot.
  iplug::PendingParamChanges<8> pending;
  pending.Add(5, 10, 0.1);
  pending.Add(2, 20, 0.2);
  // A second change of index 5 keeps its first slot, ahead of index 2, but takes the newer offset
  // 30 and value 0.3; Count therefore stays 2.
  pending.Add(5, 30, 0.3);
  pending.Add(9, 0, 0.4); // out of range
  ASSERT_EQ(pending.Count(), 2);
  EXPECT_EQ(pending[0].paramIdx, 5);
  EXPECT_EQ(pending[0].sampleOffset, 30);
  EXPECT_EQ(pending[0].value, 0.3);
  EXPECT_EQ(pending[1].paramIdx, 2);
  EXPECT_EQ(pending[1].value, 0.2);
  // CarryOver keeps every entry and its value but zeroes each offset, so changes held over are
  // made at the start of the following block.
  pending.CarryOver();
  EXPECT_EQ(pending[0].sampleOffset, 0);
  EXPECT_EQ(pending[1].sampleOffset, 0);
  pending.Clear();
  EXPECT_TRUE(pending.Empty());
  // After Clear nothing is remembered, so index 2 takes slot 0 afresh instead of being merged with
  // its earlier entry.
  pending.Add(2, 1, 0.5);
  ASSERT_EQ(pending.Count(), 1);
  EXPECT_EQ(pending[0].paramIdx, 2);
}

TEST(Vst3Parts, BlockSendsTellTheNewestSentValueUnlessTheHostChangedItAfter)
{
  iplug::BlockSends<8> sends;
  // Sent and SetByHost take a parameter index; the template argument 8 again bounds the indices
  // kept, which is why 9 is dropped.
  sends.Sent(3, 0.25);
  sends.Sent(1, 0.5);
  sends.Sent(3, 0.75); // keeps its place, newest value
  sends.SetByHost(1);  // the host's own later change overrules the send
  sends.SetByHost(6);  // never sent: nothing to tell
  sends.Sent(9, 1.0);  // out of range
  // A host change before any send has nothing to cancel, so the send of 4 that follows it still
  // counts.
  sends.SetByHost(4);
  sends.Sent(4, 0.125); // sent after the host's change: told
  std::vector<std::pair<int, double>> told;
  auto tell = [&](int paramIdx, double value) { told.emplace_back(paramIdx, value); };
  // Survivors are told in first-send order: 3 with 0.75, then 4 with 0.125; 1 was cancelled by the
  // host's later change, and 6 and 9 never had entries.
  sends.TellAndClear(tell);
  EXPECT_EQ(told, (std::vector<std::pair<int, double>>{{3, 0.75}, {4, 0.125}}));
  told.clear();
  // The first call emptied the table, so a second one tells nothing.
  sends.TellAndClear(tell);
  EXPECT_TRUE(told.empty());
  sends.Sent(1, 0.0); // forgotten entirely by the clear: listed and told afresh
  sends.TellAndClear(tell);
  EXPECT_EQ(told, (std::vector<std::pair<int, double>>{{1, 0.0}}));
}

namespace
{
/** A processing side of three parameters whose reactions record what each saw. */
class RecordingProcessor final : public iplug::IPlugAPIBase, public iplug::IPlugVST3ProcessorBase
{
public:
  // One OnParamChange call: the parameter, its offset and a snapshot of all three values; the
  // defaulted == compares all three fields.
  struct Reaction
  {
    int paramIdx;
    int sampleOffset;
    std::vector<double> values; // of all three parameters, as the reaction found them
    bool operator==(const Reaction&) const = default;
  };

  // Each base gets its own Config from MakeConfig, both describing three parameters with stereo in
  // and out.
  RecordingProcessor() : IPlugAPIBase(MakeConfig()), IPlugVST3ProcessorBase(MakeConfig())
  {
    // Every parameter is a 0..1 double starting at 0, so the first snapshots start from {0, 0, 0}.
    for (int i = 0; i < NParams(); ++i)
      GetParam(i)->InitDouble("p", 0.0, 0.0, 1.0, 0.0);
  }

  void OnParamChange(int paramIdx, iplug::EParamSource, int sampleOffset) override
  {
    reactions.push_back(
        {paramIdx, sampleOffset, {GetParam(0)->Value(), GetParam(1)->Value(), GetParam(2)->Value()}});
  }
  void ProcessBlock(double**, double**, int) override {}

  /** Only the parameter changes of a processing call. */
  void Process(testhost::ParameterChanges& changes)
  {
    // Only inputParameterChanges is filled in; ProcessParameterChanges reads it with this object
    // as the plug-in, so no audio buses are needed.
    ProcessData data;
    data.inputParameterChanges = &changes;
    ProcessParameterChanges(*this, data);
  }

  std::vector<Reaction> reactions;

protected:
  // The override leaves host notifications out, so the recorded reactions are the only visible
  // effect.
  void InformHostOfParamChange(int, double) override {}

private:
  static iplug::Config MakeConfig()
  {
    iplug::Config config;
    config.nParams = 3;
    config.channelIOStr = "2-2";
    return config;
  }
};
} // namespace

TEST(Vst3Parts, AutomationIsStoredAndReactedToInArrivalOrderAndWaitsWhileTheGateIsHeld)
{
  RecordingProcessor plug;
  using Reaction = RecordingProcessor::Reaction;

  // Each reaction sees the values before the host's later changes in the same block.
  testhost::ParameterChanges first;
  first.Add(1, 0.5, 3);
  first.Add(0, 0.2, 2);
  // Parameter 0's two points give one reaction, at offset 7 with 0.25, placed after parameter 1
  // because parameter 1's change arrived first.
  first.Add(0, 0.25, 7); // the last point counts
  plug.Process(first);
  // The first snapshot still shows parameter 0 at 0.0; its 0.25 appears only in the reaction that
  // belongs to it.
  EXPECT_EQ(plug.reactions, (std::vector<Reaction>{{1, 3, {0.0, 0.5, 0.0}}, {0, 7, {0.25, 0.5, 0.0}}}));
  plug.reactions.clear();

  // Another thread inside the gate: the audio thread neither waits nor stores; the changes wait.
  std::promise<void> entered, leave;
  std::thread holder(
      [&]
      {
        // The gate stays held for the thread's whole life, until the main thread sets leave.
        iplug::ParamGateScope gate(plug.GetParamGate());
        entered.set_value();
        leave.get_future().wait();
      });
  // Waiting here ensures the gate is already held when Process runs; without it the test would
  // race the holder thread.
  entered.get_future().wait();
  testhost::ParameterChanges blocked;
  blocked.Add(2, 0.75, 5);
  blocked.Add(0, 1.0, 9);
  plug.Process(blocked);
  EXPECT_TRUE(plug.reactions.empty());
  // Neither change is stored while the gate is held, so both parameters keep their earlier values.
  EXPECT_EQ(plug.GetParam(2)->Value(), 0.0);
  EXPECT_EQ(plug.GetParam(0)->Value(), 0.25);
  leave.set_value();
  holder.join();

  // The next block makes them at its start, in their order; a newer change of a waiting parameter takes its
  // place.
  testhost::ParameterChanges next;
  next.Add(0, 0.5, 1);
  plug.Process(next);
  // Parameter 2's waiting change comes first at offset 0; parameter 0's waiting 1.0 is replaced by
  // the block's 0.5 at offset 1.
  EXPECT_EQ(plug.reactions, (std::vector<Reaction>{{2, 0, {0.25, 0.5, 0.75}}, {0, 1, {0.5, 0.5, 0.75}}}));
}

TEST(Vst3Parts, HostOutboxKeepsEveryEditInsideAGestureAndOneOrderAcrossThreads)
{
  using Event = testhost::ComponentHandler::Event;
  testhost::ComponentHandler handler;
  // The 4 matches the parameter ids the later calls treat as known: 1 to 3 post events, while 7
  // posts nothing.
  iplug::HostCallOutbox outbox(4);
  outbox.SetHandler(&handler);
  // Turns events into one string, a letter per kind followed by the id, so a whole sequence can be
  // compared at once.
  auto kinds = [](const std::vector<Event>& events)
  {
    std::string text;
    for (const Event& e : events)
      text += std::string(e.kind == Event::kBegin     ? "b"
                          : e.kind == Event::kPerform ? "p"
                          : e.kind == Event::kEnd     ? "e"
                                                      : "r") +
              std::to_string(e.id) + " ";
    return text;
  };

  // An edit outside a gesture is one of its own; values beyond 0..1 reach the host limited.
  outbox.Edit(2, 1.15);
  // Nothing is checked before Deliver; it hands the queued calls to the handler, and this single
  // edit arrives as begin, perform and end.
  outbox.Deliver();
  auto events = handler.Take();
  EXPECT_EQ(kinds(events), "b2 p2 e2 ");
  EXPECT_EQ(events[1].value, 1.0);

  // Gestures that overlap, from any thread, make one pair; an end with none open and unknown parameters
  // post nothing.
  outbox.Begin(1);
  outbox.Edit(1, 0.25);
  outbox.Begin(1);
  outbox.Edit(1, -0.5);
  // Begins are counted: this End takes the count from two to one and posts nothing, the next posts
  // e1, and the third finds none open.
  outbox.End(1);
  outbox.End(1);
  outbox.End(1);
  outbox.Edit(7, 0.5);
  outbox.Restart(4);
  outbox.Deliver();
  events = handler.Take();
  EXPECT_EQ(kinds(events), "b1 p1 p1 e1 r0 ");
  // The second edit's -0.5 arrives limited to 0.0, just as 1.15 arrived as 1.0.
  EXPECT_EQ(events[2].value, 0.0);

  // While one thread is in the host, another's calls wait for it instead of overtaking it or waiting.
  std::promise<void> inHost, released;
  // A shared future can be waited on from inside the handler callback, which runs on the
  // delivering thread.
  std::shared_future<void> release = released.get_future().share();
  bool first = true;
  handler.onEvent = [&](const Event&)
  {
    // Only the first event blocks; std::exchange flips the flag so later events pass straight
    // through.
    if (!std::exchange(first, false)) return;
    inHost.set_value();
    release.wait();
  };
  outbox.Begin(3);
  std::thread delivering([&] { outbox.Deliver(); });
  inHost.get_future().wait();
  // These calls come while the other thread is still inside the handler on the b3 event.
  outbox.Edit(3, 0.5);
  outbox.End(3);
  outbox.Deliver(); // returns at once: the other thread delivers these after its own
  released.set_value();
  delivering.join();
  handler.onEvent = nullptr;
  // One delivery carries all three events, in the order they were made.
  EXPECT_EQ(kinds(handler.Take()), "b3 p3 e3 ");
}

TEST(Vst3Parts, StateBlocksOf128BytesWithWaveLabsFailingReads)
{
  std::vector<uint8_t> data(300);
  for (size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<uint8_t>(i);
  std::vector<int> sizes;
  auto reader = [&](bool failShort)
  {
    sizes.clear();
    // Each reader starts at position 0 with its own mutable pos; sizes is shared and cleared by
    // reader, so it records only the latest run.
    return [&data, &sizes, failShort, pos = size_t{0}](uint8_t* buffer, int size, int32_t& n) mutable
    {
      sizes.push_back(size);
      // n is the requested size or whatever remains, whichever is smaller; the third read of 300
      // bytes gives 44.
      n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(size), data.size() - pos));
      std::memcpy(buffer, data.data() + pos, static_cast<size_t>(n));
      pos += static_cast<size_t>(n);
      // Reports failure only for a short read in fail mode, as the failing stream does.
      return !(failShort && n < size);
    };
  };
  {
    iplug::IByteChunk chunk;
    iplug::ReadStateBlocks(reader(false), false, chunk);
    EXPECT_EQ(chunk.Size(), 300);
    // Reads go on in 128-byte requests until one returns nothing: 128, 128, 44, then 0.
    EXPECT_EQ(sizes, (std::vector<int>{128, 128, 128, 128}));
    EXPECT_EQ(std::memcmp(chunk.GetData(), data.data(), 300), 0);
  }
  {
    iplug::IByteChunk chunk;
    iplug::ReadStateBlocks(reader(true), false, chunk);
    // The third read fails with 44 bytes, and with the flag false those bytes are dropped, leaving
    // 256.
    EXPECT_EQ(chunk.Size(), 256);
  }
  {
    iplug::IByteChunk chunk;
    // With the second argument true the failing read's 44 bytes are kept, so all 300 arrive.
    iplug::ReadStateBlocks(reader(true), true, chunk);
    EXPECT_EQ(chunk.Size(), 300);
  }
}

TEST(Vst3Parts, WidestBusLayoutOfTheChannelString)
{
  // The widest configuration wins: "2.2-2" brings two stereo input buses against one stereo
  // output.
  const auto layout = iplug::WidestBusLayout("2-2 2.2-2");
  EXPECT_EQ(layout.inputs, (std::vector<int>{2, 2}));
  EXPECT_EQ(layout.outputs, (std::vector<int>{2}));
  const auto aax = iplug::WidestBusLayout("2-2");
  EXPECT_EQ(aax.inputs, (std::vector<int>{2}));
}

TEST(Vst3Parts, BuffersConvert32BitAndReadSilenceForMissingBuses)
{
  // The lists give channels per bus: two stereo inputs make NInputs 4, and one stereo output.
  iplug::VST3AudioBuffers buffers({2, 2}, {2});
  buffers.Allocate(4, kSample32);
  float inL[4] = {1, 2, 3, 4}, inR[4] = {5, 6, 7, 8}, outL[4] = {}, outR[4] = {};
  float* ins[2] = {inL, inR};
  float* outs[2] = {outL, outR};
  AudioBusBuffers inBus[1];
  inBus[0].numChannels = 2;
  inBus[0].channelBuffers32 = ins;
  AudioBusBuffers outBus[1];
  outBus[0].numChannels = 2;
  outBus[0].channelBuffers32 = outs;
  ProcessData data;
  data.symbolicSampleSize = kSample32;
  data.numSamples = 4;
  data.numInputs = 1; // no side-chain bus in this call
  data.inputs = inBus;
  data.numOutputs = 1;
  data.outputs = outBus;
  buffers.Prepare(data, 0, 4);
  // Channels 2 and 3 belong to the side-chain bus the host left out, and they read as silence.
  ASSERT_EQ(buffers.NInputs(), 4);
  EXPECT_EQ(buffers.Inputs()[0][2], 3.0);
  EXPECT_EQ(buffers.Inputs()[1][3], 8.0);
  EXPECT_EQ(buffers.Inputs()[2][0], 0.0);
  EXPECT_EQ(buffers.Inputs()[3][3], 0.0);
  buffers.Outputs()[0][1] = 0.25;
  buffers.Outputs()[1][2] = -0.5;
  // Finish writes the doubles back to the host's 32-bit buffers.
  buffers.Finish(data, 0, 4);
  EXPECT_EQ(outL[1], 0.25f);
  EXPECT_EQ(outR[2], -0.5f);
}

TEST(Vst3Parts, BuffersReadOnlyTheInputsInUse)
{
  for (const int32 sampleSize : {kSample32, kSample64})
  {
    iplug::VST3AudioBuffers buffers({2, 2}, {2});
    buffers.Allocate(4, sampleSize);
    float in32[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}, {7, 7, 7, 7}};
    double in64[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}, {7, 7, 7, 7}};
    float out32[2][4] = {};
    double out64[2][4] = {};
    float* ins32[2][2] = {{in32[0], in32[1]}, {in32[2], in32[3]}};
    double* ins64[2][2] = {{in64[0], in64[1]}, {in64[2], in64[3]}};
    float* outs32[2] = {out32[0], out32[1]};
    double* outs64[2] = {out64[0], out64[1]};
    AudioBusBuffers inBus[2];
    for (int b = 0; b < 2; ++b)
    {
      inBus[b].numChannels = 2;
      if (sampleSize == kSample32)
        inBus[b].channelBuffers32 = ins32[b]; // one union with the 64-bit pointers
      else
        inBus[b].channelBuffers64 = ins64[b];
    }
    AudioBusBuffers outBus[1];
    outBus[0].numChannels = 2;
    if (sampleSize == kSample32)
      outBus[0].channelBuffers32 = outs32;
    else
      outBus[0].channelBuffers64 = outs64;
    ProcessData data;
    data.symbolicSampleSize = sampleSize;
    data.numSamples = 4;
    data.numInputs = 2; // the host passes the side-chain bus although it is inactive
    data.inputs = inBus;
    data.numOutputs = 1;
    data.outputs = outBus;
    // The last argument selects input channels by bit: 0b0011 reads channels 0 and 1 only, so 2
    // and 3 stay silent even though the host supplied data.
    buffers.Prepare(data, 0, 4, 0b0011);
    EXPECT_EQ(buffers.Inputs()[1][3], 8.0) << sampleSize;
    EXPECT_EQ(buffers.Inputs()[2][0], 0.0) << sampleSize;
    EXPECT_EQ(buffers.Inputs()[3][3], 0.0) << sampleSize;
    // With all four bits set the side-chain channels are read too.
    buffers.Prepare(data, 0, 4, 0b1111);
    EXPECT_EQ(buffers.Inputs()[2][0], 9.0) << sampleSize;
    EXPECT_EQ(buffers.Inputs()[3][3], 7.0) << sampleSize;
  }
}

TEST(Vst3Parts, Buffers64BitCopyAnInputThatAliasesAnOutput)
{
  iplug::VST3AudioBuffers buffers({2}, {2});
  buffers.Allocate(4, kSample64);
  double l[4] = {1, 2, 3, 4}, r[4] = {5, 6, 7, 8};
  double* chans[2] = {l, r};
  AudioBusBuffers bus[1];
  bus[0].numChannels = 2;
  bus[0].channelBuffers64 = chans;
  ProcessData data;
  data.symbolicSampleSize = kSample64;
  data.numSamples = 4;
  data.numInputs = 1;
  data.inputs = bus;
  data.numOutputs = 1;
  data.outputs = bus; // in place
  buffers.Prepare(data, 0, 4);
  // In place, the output is the host's own buffer, while the input is a copy.
  EXPECT_EQ(buffers.Outputs()[0], l);
  EXPECT_NE(buffers.Inputs()[0], l);
  buffers.Outputs()[0][0] = 99.0;
  // Writing the output leaves the copied input untouched, so processing that reads input after
  // writing output still sees 1.0.
  EXPECT_EQ(buffers.Inputs()[0][0], 1.0);
}

namespace
{
int gCreated = 0;
// Counts calls and returns null, so createInstance can be seen to call it yet get no object back.
FUnknown* CreateNothing(void*)
{
  ++gCreated;
  return nullptr;
}
} // namespace

TEST(Vst3Parts, PluginFactoryRegistersManyClassesAndClearsTheGlobalPointer)
{
  auto* factory = new CPluginFactory(PFactoryInfo("V", "u", "e", PFactoryInfo::kUnicode));
  gPluginFactory = factory;
  for (int i = 0; i < 25; ++i) // grows past its initial table
  {
    TUID cid = {};
    cid[0] = static_cast<char>(i + 1);
    PClassInfo2 info(cid, PClassInfo::kManyInstances, "Cat", "Name", 0, "", "", "1", "SDK");
    ASSERT_TRUE(factory->registerClass(&info, CreateNothing));
  }
  TUID wideCid = {};
  wideCid[0] = 100;
  PClassInfoW wide;
  std::memcpy(wide.cid, wideCid, sizeof(TUID));
  wide.name[0] = 'W';
  ASSERT_TRUE(factory->registerClass(&wide, CreateNothing));
  // A null class info is rejected and not counted, which keeps the total at 26.
  EXPECT_FALSE(factory->registerClass(static_cast<PClassInfo2*>(nullptr), CreateNothing));
  EXPECT_EQ(factory->countClasses(), 26);
  PClassInfo2 info2;
  EXPECT_EQ(factory->getClassInfo2(25, &info2), kResultFalse); // registered in Unicode only
  PClassInfo info;
  ASSERT_EQ(factory->getClassInfo(25, &info), kResultOk);
  EXPECT_STREQ(info.name, "W");
  // Index 26 equals the class count and lies one past the last valid index.
  EXPECT_EQ(factory->getClassInfo(26, &info), kInvalidArgument);
  EXPECT_TRUE(factory->isClassRegistered(FUID::fromTUID(wideCid)));
  void* obj = nullptr;
  // The creator ran once but returned null, which createInstance reports as kNoInterface.
  EXPECT_EQ(factory->createInstance(reinterpret_cast<FIDString>(wideCid), FUnknown::iid, &obj), kNoInterface);
  EXPECT_EQ(gCreated, 1);
  EXPECT_EQ(factory->setHostContext(nullptr), kNotImplemented);
  // Dropping the last reference returns 0 and resets gPluginFactory to null.
  EXPECT_EQ(factory->release(), 0u);
  EXPECT_EQ(gPluginFactory, nullptr);
}
