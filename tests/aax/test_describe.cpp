// The effect description and the registration entry, through a recording host collection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AAX_Exception.h"
#include "AAX_HostServices.h"
#include "AAX_Registration.h"
#include "AAX_VCollection.h"
#include "IPlugAAX_Parameters.h"
#include "RecordingHost.h"

namespace
{
using aaxtest::RecordingHost;
using aaxtest::RecordingServices;
using Log = std::vector<std::string>;

// The exact calls the description makes for its one component, in the order the recording host
// logs them. Several tests compare the whole log against pieces like this, so any call added,
// dropped or moved in the description has to be mirrored here.
const Log kComponent = {
    "effect.NewComponentDescriptor",
    "component.AddAudioIn 0",
    "component.AddAudioOut 1",
    "component.AddAudioBufferLength 2",
    "component.AddMIDINode 7 transport Transport 0xffff",
    "component.AddPrivateData 8 8",
    "component.NewPropertyMap",
    "properties.AddProperty 56 0x0",
    "properties.AddProperty 51 0x10002",
    "properties.AddProperty 52 0x10002",
    "properties.AddProperty 60 0x1",
    "properties.AddProperty 300 0x1",
    "properties.AddProperty 306 0x1",
    "properties.AddProperty 11 0x48767263", // 'Hvrc'
    "properties.AddProperty 12 0x71766c65", // 'qvle'
    "properties.AddProperty 13 0x49454631", // 'IEF1'
    "properties.AddProperty 14 0x49454131", // 'IEA1'
    "component.AddProcessProc_Native proc properties",
    "effect.AddComponent component",
};

// Joins the expected pieces in the order given. A test can then state which stretches of the
// description ran: a failed add of the effect still logs kEffect, and failed names leave kEffect
// out entirely.
Log Concat(std::initializer_list<Log> parts)
{
  // Starts empty, so an empty list of parts yields an empty log.
  Log all;
  for (const Log& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Each effect name is followed by the same text given as a package name, and the category comes
// only after both pairs. The whole group is logged before the component is built.
const Log kNamesAndCategory = {
    "collection.NewDescriptor",           "effect.AddName Quorvale",
    "collection.AddPackageName Quorvale", "effect.AddName Quorvala",
    "collection.AddPackageName Quorvala", "effect.AddCategory 0x200",
};
// Two procedure pointers are added, with ids 0 and 1; the success test later calls the one stored
// at index 1.
const Log kProcs = {"effect.AddProcPtr 0", "effect.AddProcPtr 1"};
const Log kEffect = {"collection.AddEffect com.Halvercon.aax.Quorvale"};
// These calls come last in every expected log, including after a failed AddEffect, so the package
// settings do not depend on the effect having been added.
const Log kPackage = {"collection.SetManufacturerName Hvrc", "collection.SetPackageVersion 0x10005"};

// Reports whether any logged line starts with the prefix. rfind(prefix, 0) only tries position 0,
// so it is a starts-with test and not a search. An empty log gives false.
bool Contains(const Log& log, const std::string& prefix)
{
  return std::any_of(log.begin(), log.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

// Each test installs its own recording services before registering, so every assertion and trace
// raised during registration lands in `services`. TearDown clears the global hook, so it never
// points at a fixture that has been destroyed.
class Describe : public ::testing::Test
{
protected:
  void SetUp() override { AAX_SetHostServices(&services); }
  void TearDown() override { AAX_SetHostServices(nullptr); }

  // Runs the registration entry against the host's collection and keeps whatever pointer it writes
  // out. `definition` starts null, so a registration that writes nothing leaves handedOver null.
  AAX_Result Register()
  {
    void* definition = nullptr;
    const AAX_Result result = AAXRegisterPlugin(host.Collection(), &definition);
    handedOver = definition;
    return result;
  }

  // Every recorded assertion must come from the same source file, with the same condition and
  // flags. Only the line each one reports may differ, and those lines are returned in recording
  // order so a test can tell which checks fired.
  std::vector<int32_t> AssertedLines() const
  {
    std::vector<int32_t> lines;
    for (const auto& a : services.assertions)
    {
      EXPECT_EQ(a.file, "IPlugAAX_Describe.cpp");
      EXPECT_EQ(a.condition, "err == AAX_SUCCESS");
      EXPECT_EQ(a.flags, 1);
      lines.push_back(a.line);
    }
    return lines;
  }

  // Records every call the description makes and hands out the descriptor objects unless told not
  // to.
  RecordingHost host;
  RecordingServices services;
  // Stays null unless the entry writes a definition pointer.
  void* handedOver = nullptr;
};

TEST_F(Describe, NoEffectDescriptorCallsNothingElse)
{
  // With no effect descriptor the description cannot go on, so the log must hold only the request
  // for it.
  host.giveDescriptor = false;
  EXPECT_EQ(Register(), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(host.log, Log{"collection.NewDescriptor"});
  EXPECT_TRUE(services.assertions.empty());
  // The null is turned into an exception at the check, traced once when thrown and once when the
  // entry catches it. No assertion is raised for it.
  EXPECT_EQ(services.traces, (Log{"AAX_CheckedResult - throwing AAX_ERROR_NULL_OBJECT (-20004)",
                                  "AAXRegisterPlugin exception caught: AAX_ERROR_NULL_OBJECT (-20004)"}));
  EXPECT_EQ(handedOver, nullptr);
}

TEST_F(Describe, SuccessDeclaresEverythingInOrder)
{
  EXPECT_EQ(Register(), AAX_SUCCESS);
  // On success the whole log appears in one fixed order: names and category, the component, the
  // procedures, the effect, and then the package settings.
  EXPECT_EQ(host.log, Concat({kNamesAndCategory, kComponent, kProcs, kEffect, kPackage}));
  // The pointer handed back is the host's own definition object and not a copy.
  EXPECT_EQ(handedOver, &host.definition);
  EXPECT_TRUE(services.assertions.empty());
  EXPECT_TRUE(services.traces.empty());
  // The creation procedures are the platform's and make objects.
  ASSERT_NE(host.Effect()->procs[kAAX_ProcPtrID_Create_EffectGUI], nullptr);
  // Calls the procedure at index 1 directly as the GUI creation procedure. A usable view reporting
  // 1010 × 440 shows that the procedure builds a real GUI object.
  AAX_IEffectGUI* gui = reinterpret_cast<AAX_CreateEffectGUIProc>(host.Effect()->procs[1])();
  ASSERT_NE(gui, nullptr);
  float width = 0.f, height = 0.f;
  EXPECT_EQ(gui->GetViewSize(&width, &height), AAX_SUCCESS);
  EXPECT_EQ(width, 1010.f);
  EXPECT_EQ(height, 440.f);
  // Release balances the creation made above.
  gui->Release();
}

// Gives the stack that the description used to other data, as the host's own calls would.
[[gnu::noinline]] void OverwriteStack()
{
  // 1 << 16 = 65536 bytes, written through volatile so the stores cannot be optimised away. Being
  // noinline, the function gets its own frame, which reuses the stack the description's
  // temporaries lived on.
  volatile char junk[1 << 16];
  for (volatile char& c : junk)
    c = '#';
}

// Each text pointer the host kept from a call must still read the characters it had at that call
// after the stack has been overwritten. A pointer into a finished call's stack would now read '#'.
TEST_F(Describe, TextsHandedToTheHostStillReadTheSameAfterTheDescription)
{
  ASSERT_EQ(Register(), AAX_SUCCESS);
  OverwriteStack();
  std::vector<std::string> texts;
  for (const RecordingHost::KeptText& kept : host.keptTexts)
  {
    EXPECT_STREQ(kept.pointer, kept.atCall.c_str());
    texts.push_back(kept.atCall);
  }
  // Six texts are kept, in call order: the two name pairs, the effect identifier and the
  // manufacturer.
  EXPECT_EQ(texts,
            (Log{"Quorvale", "Quorvale", "Quorvala", "Quorvala", "com.Halvercon.aax.Quorvale", "Hvrc"}));
}

TEST_F(Describe, FailedNamesAreOredAndTheEffectIsNotAdded)
{
  // The first and second AddName calls fail with two different codes.
  host.FailNth("effect.AddName", 1, AAX_ERROR_INVALID_PARAMETER_ID);
  host.FailNth("effect.AddName", 2, AAX_ERROR_NOT_INITIALIZED);
  // The failures are combined with bitwise OR rather than the first one winning, so the result
  // carries both codes.
  EXPECT_EQ(Register(), AAX_ERROR_INVALID_PARAMETER_ID | AAX_ERROR_NOT_INITIALIZED);
  // A failed name does not stop the component or the procedures, but the effect is then not added,
  // while the package calls still run.
  EXPECT_EQ(host.log, Concat({kNamesAndCategory, kComponent, kProcs, kPackage}));
  // Two assertions fire, at two distinct source lines.
  EXPECT_EQ(AssertedLines(), (std::vector<int32_t>{237, 252}));
}

TEST_F(Describe, FailedPackageCallsAreIgnored)
{
  // Every package-level call fails, yet the result is still success and no assertion fires, so
  // these results are not checked.
  for (const char* op :
       {"collection.AddPackageName", "collection.SetManufacturerName", "collection.SetPackageVersion"})
    host.Fail(op, AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(Register(), AAX_SUCCESS);
  EXPECT_EQ(host.log, Concat({kNamesAndCategory, kComponent, kProcs, kEffect, kPackage}));
  EXPECT_TRUE(services.assertions.empty());
}

TEST_F(Describe, FailedAddEffectIsTheResult)
{
  host.Fail("collection.AddEffect", AAX_ERROR_UNIMPLEMENTED);
  // AddEffect's failure becomes the entry's result, and the package calls still follow it in the
  // log.
  EXPECT_EQ(Register(), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_EQ(host.log, Concat({kNamesAndCategory, kComponent, kProcs, kEffect, kPackage}));
  EXPECT_EQ(AssertedLines(), std::vector<int32_t>{252});
  // The entry catches the failure as an exception and traces its text with the numeric code.
  EXPECT_EQ(services.traces.back(), "AAXRegisterPlugin exception caught: AAX_ERROR_UNIMPLEMENTED (-20009)");
}

TEST_F(Describe, FailureInsideTheComponentEndsTheDescription)
{
  struct Case
  {
    const char* op;
    // The two creation calls fail by handing back no object, which the description reports as a
    // null object.
    AAX_Result result; // what the host answers; a null object where it gives none
  };
  const Case cases[] = {
      {"effect.NewComponentDescriptor", AAX_ERROR_NULL_OBJECT},
      {"component.AddAudioIn", AAX_ERROR_UNIMPLEMENTED},
      {"component.AddMIDINode", AAX_ERROR_INVALID_PARAMETER_ID},
      {"component.NewPropertyMap", AAX_ERROR_NULL_OBJECT},
      {"properties.AddProperty", AAX_ERROR_NOT_INITIALIZED},
      {"component.AddProcessProc_Native", AAX_ERROR_UNIMPLEMENTED},
      {"effect.AddComponent", AAX_ERROR_UNIMPLEMENTED},
  };
  // Each case gets its own host and services, installed over the fixture's; the fixture's TearDown
  // still clears the hook at the end.
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.op);
    RecordingHost failing;
    RecordingServices traces;
    AAX_SetHostServices(&traces);
    // The two creation calls are failed by withholding their object; every other call is failed
    // with the case's result.
    if (std::string(c.op) == "effect.NewComponentDescriptor")
      failing.giveComponent = false;
    else if (std::string(c.op) == "component.NewPropertyMap")
      failing.givePropertyMap = false;
    else
      failing.Fail(c.op, c.result);

    void* definition = nullptr;
    // A failure anywhere in the component ends the whole description with that result and hands
    // out no definition.
    EXPECT_EQ(AAXRegisterPlugin(failing.Collection(), &definition), c.result);
    EXPECT_EQ(definition, nullptr);
    EXPECT_TRUE(Contains(failing.log, c.op));
    // None of the stages after the component may have run.
    for (const char* after : {"effect.AddProcPtr", "collection.AddEffect", "collection.SetManufacturerName",
                              "collection.SetPackageVersion"})
      EXPECT_FALSE(Contains(failing.log, after)) << after;
    // These failures end in a caught exception whose text is the last trace; they do not go
    // through the assertion hook.
    EXPECT_TRUE(traces.assertions.empty());
    ASSERT_FALSE(traces.traces.empty());
    EXPECT_EQ(traces.traces.back(),
              "AAXRegisterPlugin exception caught: " + AAX::Exception::ResultText(c.result));
  }
}

TEST_F(Describe, RegistrationEntryAnswersEveryOtherFailure)
{
  // Without a definition object the entry fails with a null object before describing anything.
  host.giveDefinition = false;
  EXPECT_EQ(Register(), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(handedOver, nullptr);

  // `text` is a copy of each literal. The empty case checks the fallback wording used when a
  // thrown exception carries no text.
  for (const std::string text : {"", "host gone"})
  {
    RecordingHost throwing;
    RecordingServices traces;
    AAX_SetHostServices(&traces);
    throwing.Throw("collection.SetManufacturerName", text);
    void* definition = nullptr;
    // An exception that is not an AAX result is answered with the unknown-exception code.
    EXPECT_EQ(AAXRegisterPlugin(throwing.Collection(), &definition), AAX_ERROR_UNKNOWN_EXCEPTION);
    EXPECT_EQ(traces.traces, Log{"AAXRegisterPlugin exception caught: " + (text.empty() ? "unknown" : text)});
  }

  // Without host services the hook and the trace do nothing and the description goes on.
  AAX_SetHostServices(nullptr);
  RecordingHost quiet;
  // Without services, the category failure still sets the result, yet nothing stops the
  // description, so the package version is still logged.
  quiet.Fail("effect.AddCategory", AAX_ERROR_UNIMPLEMENTED);
  void* definition = nullptr;
  EXPECT_EQ(AAXRegisterPlugin(quiet.Collection(), &definition), AAX_ERROR_UNIMPLEMENTED);
  EXPECT_TRUE(Contains(quiet.log, "collection.SetPackageVersion"));
  // A null collection is refused with a null object before anything else.
  EXPECT_EQ(AAXRegisterPlugin(nullptr, &definition), AAX_ERROR_NULL_OBJECT);
}

// Parses fifteen channel configurations and checks the bus type the wrapper gives for each, with
// the same value on input and output. The configurations 0-0, 9-9, 11-11, 13-13 and *-* all map to
// one shared value.
TEST(StemFormat, FollowsTheChannelCount)
{
  std::vector<std::unique_ptr<iplug::IOConfig>> configs;
  int inChans = 0, outChans = 0, inBuses = 0, outBuses = 0;
  const char* text = "1-1 2-2 3-3 4-4 5-5 6-6 7-7 8-8 10-10 12-12 0-0 9-9 11-11 13-13 *-*";
  const uint32_t expected[] = {0x00000001, 0x00010002, 0x00020003, 0x00040004, 0x00050005,
                               0x00060006, 0x000B0007, 0x000C0008, 0x000D000A, 0x001A000C,
                               0xFF9C0000, 0xFF9C0000, 0xFF9C0000, 0xFF9C0000, 0xFF9C0000};
  // The parse returns how many configurations it read; 15 matches the fifteen entries of the
  // string.
  ASSERT_EQ(iplug::IPlugProcessor::ParseChannelIOStr(text, configs, inChans, outChans, inBuses, outBuses),
            15);
  // `expected` is indexed in the same order the configurations appear in the string.
  for (size_t i = 0; i < configs.size(); ++i)
  {
    EXPECT_EQ(iplug::GetAPIBusTypeForChannelIOConfig(0, iplug::kInput, 0, configs[i].get()), expected[i])
        << i;
    EXPECT_EQ(iplug::GetAPIBusTypeForChannelIOConfig(0, iplug::kOutput, 0, configs[i].get()), expected[i])
        << i;
  }

  // The counts reported are the largest across the configurations: "2.2-2" declares two input
  // buses of two channels, which gives four input channels on two buses, against one output bus of
  // two channels.
  configs.clear();
  ASSERT_EQ(
      iplug::IPlugProcessor::ParseChannelIOStr("2-2 2.2-2", configs, inChans, outChans, inBuses, outBuses),
      2);
  EXPECT_EQ(inChans, 4);
  EXPECT_EQ(outChans, 2);
  EXPECT_EQ(inBuses, 2);
  EXPECT_EQ(outBuses, 1);
}

} // namespace
