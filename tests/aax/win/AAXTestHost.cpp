// A small AAX host for Windows: loads the built DLL with LoadLibrary and drives it through its exported
// entry points as a host does. Run under Wine by ctest.
//
//   quorvale_aax_test_host <Quorvale.aaxplugin> <output folder> [<resources folder>]
//
// Writes the rendered scenario (RenderScenario.h) at each sample rate as raw 32-bit floats, left then right,
// to <output folder>/aax-<rate>.f32, and lists the parameters as the host reads them into
// <output folder>/aax-parameters.txt, for the comparison with the VST 3 build. Exit code 0 when every check
// held.

#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "RecordingHost.h"
#include "RenderDriver.h"
#include "RenderScenario.h"
#include "WinModule.h"

namespace
{
using namespace aaxtest;

// Counts the failed checks over the whole run. No check stops the run; main prints this count and
// turns it into the exit code.
int gFailures = 0;

void Check(bool condition, const std::string& what)
{
  if (condition) return;
  ++gFailures;
  // Failures are printed as they happen, so the output shows each failed check in order.
  std::printf("FAILED: %s\n", what.c_str());
}

/** Unix paths as Wine passes them reach the Windows side through drive Z:. */
std::string WindowsPath(std::string path)
{
  // For example, "/tmp/out" becomes "Z:\tmp\out". A relative path keeps no drive and only has its
  // slashes turned into backslashes.
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::set<std::string> ExportedNames(HMODULE module)
{
  std::set<std::string> names;
  // Walks the loaded image's headers: e_lfanew leads from the DOS header to the NT headers, whose
  // export directory holds an array of name offsets relative to the module base. Only exports with
  // names are collected, and a module without an export directory gives an empty set.
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0) return names;
  const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  const auto* nameRVAs = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    names.insert(reinterpret_cast<const char*>(base + nameRVAs[i]));
  return names;
}

/** The DLLs the module imports, in lower case. */
std::set<std::string> ImportedDLLs(HMODULE module)
{
  std::set<std::string> names;
  const auto* base = reinterpret_cast<const unsigned char*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (dir.VirtualAddress == 0) return names;
  // The import descriptors run until one with a zero Name. The names are lower-cased so that
  // main's comparison with its list ignores case.
  for (const auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
       entry->Name != 0; ++entry)
  {
    std::string name = reinterpret_cast<const char*>(base + entry->Name);
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.insert(name);
  }
  return names;
}

using StartupFn = AAX_Result (*)(AAX_IACFHostServices*);
using RegisterPluginFn = AAX_Result (*)(AAX_IACFCollection*, void**);
using SDKVersionFn = AAX_Result (*)(uint64_t*);
using CanUnloadFn = AAX_Result (*)(void*);

/** An exported function by name; through void* since FARPROC has no parameters. */
template <typename Fn> Fn Lookup(HMODULE module, const char* name)
{
  // Null when the module has no export by that name; main checks every lookup before calling any
  // of them.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Entry
{
  // Startup and shutdown share one signature, so both use StartupFn.
  StartupFn startup = nullptr;
  StartupFn shutdown = nullptr;
  RegisterPluginFn registerPlugin = nullptr;
  SDKVersionFn sdkVersion = nullptr;
  CanUnloadFn canUnloadNow = nullptr;
};

struct EffectDeleter
{
  void operator()(AAX_IEffectParameters* effect) const
  {
    // The null check lets a failed creation be dropped without a call.
    if (effect) effect->Release();
  }
};
using EffectPtr = std::unique_ptr<AAX_IEffectParameters, EffectDeleter>;

/** One instance through creation procedure 0, initialised at a rate, with the scenario's settings. */
struct Instance
{
  // Members are built in declaration order, controller before effect, so the controller exists
  // when Initialize gets its address; on destruction, the effect is released first.
  Instance(AAX_CreateEffectParametersProc create, float rate) : controller(rate), effect(create())
  {
    Check(effect != nullptr, "creation procedure 0 makes an instance");
    if (effect) Check(effect->Initialize(&controller) == AAX_SUCCESS, "Initialize");
  }
  // Assumes effect is not null; every caller returns early when creation failed.
  void Set(const std::string& id, double value)
  {
    Check(effect->SetParameterNormalizedValue(id.c_str(), value) == AAX_SUCCESS, "set parameter " + id);
  }
  void ApplyScenario()
  {
    // Host IDs are the parameter index plus one as text; for example, paramIdx 2 is set through
    // "3".
    for (const ParamSetting& s : ScenarioSettings())
      Set(std::to_string(s.paramIdx + 1), s.normalized);
  }
  RecordingController controller;
  EffectPtr effect;
};

std::vector<unsigned char> ChunkBuffer(uint32_t dataSize)
{
  // The buffer is zero-filled and sized for the header plus dataSize bytes of data.
  return std::vector<unsigned char>(AAX_ChunkAllocationSize(dataSize), 0);
}

void WriteRaw(const std::string& path, const std::vector<float>& left, const std::vector<float>& right)
{
  std::ofstream file(path, std::ios::binary);
  // All left samples are written, then all right samples, not interleaved, so the reader splits
  // the file at its midpoint.
  file.write(reinterpret_cast<const char*>(left.data()),
             static_cast<std::streamsize>(left.size() * sizeof(float)));
  file.write(reinterpret_cast<const char*>(right.data()),
             static_cast<std::streamsize>(right.size() * sizeof(float)));
  Check(file.good(), "write " + path);
}

bool AllFinite(const std::vector<float>& samples)
{
  for (float s : samples)
    if (!std::isfinite(s)) return false;
  return true;
}

void CheckRegistration(const Entry& entry, RecordingHost& host, RecordingServices& services)
{
  void* definition = nullptr;
  // Registration must hand back the host's own definition pointer through the out parameter.
  Check(entry.registerPlugin(host.Collection(), &definition) == AAX_SUCCESS, "ACFRegisterPlugin succeeds");
  Check(definition == &host.definition, "the host's definition is handed back");
  // The first six log entries must match in this exact order.
  const std::vector<std::string> expectedStart = {
      "collection.NewDescriptor",           "effect.AddName Quorvale",
      "collection.AddPackageName Quorvale", "effect.AddName Quorvala",
      "collection.AddPackageName Quorvala", "effect.AddCategory 0x200"};
  Check(host.log.size() > expectedStart.size() &&
            std::equal(expectedStart.begin(), expectedStart.end(), host.log.begin()),
        "names and category first");
  // The comparison runs from the back, so these five must be the last entries of the log, in this
  // order.
  const std::vector<std::string> expectedEnd = {
      "effect.AddProcPtr 0", "effect.AddProcPtr 1", "collection.AddEffect com.Halvercon.aax.Quorvale",
      "collection.SetManufacturerName Hvrc", "collection.SetPackageVersion 0x10005"};
  Check(host.log.size() > expectedEnd.size() &&
            std::equal(expectedEnd.rbegin(), expectedEnd.rend(), host.log.rbegin()),
        "procedures, effect and package last");
  Check(host.Properties() && host.Properties()->properties.at(AAX_eProperty_InputStemFormat) == 0x00010002 &&
            host.Properties()->properties.at(AAX_eProperty_OutputStemFormat) == 0x00010002,
        "stereo stem formats");
  // Startup's services must have recorded nothing during registration.
  Check(services.assertions.empty() && services.traces.empty(), "no assertion, no trace");
}

/** Renders the scenario at each rate; checks latency, chunk round trip and finiteness. */
void RenderScenarios(AAX_CreateEffectParametersProc create, AAX_CProcessProc proc, const std::string& outDir)
{
  std::vector<float> inL, inR;
  ScenarioInput(inL, inR);
  for (const float rate : kScenarioRates)
  {
    const std::string tag = std::to_string(static_cast<int>(rate));
    // Each rate gets a fresh instance, so no state carries over from the previous rate.
    Instance instance(create, rate);
    if (!instance.effect) return;
    // 1000 samples at 88200 Hz and above, otherwise 500; 48000 gives 500 and 96000 gives 1000.
    // Exactly one latency report is expected, the one sent during Initialize.
    const int32_t expectedLatency = rate >= 88200.f ? 1000 : 500;
    Check(instance.controller.latencies == std::vector<int32_t>{expectedLatency}, "latency at " + tag);
    instance.ApplyScenario();

    RenderDriver driver(*instance.effect, proc);
    Check(driver.Attached(), "private data filled");
    std::vector<float> outL, outR;
    driver.RenderInBlocks(inL, inR, outL, outR, kScenarioBlock);
    Check(AllFinite(outL) && AllFinite(outR), "finite output at " + tag);
    WriteRaw(outDir + "\\aax-" + tag + ".f32", outL, outR);

    // The chunk of this instance gives a new instance the same sound.
    uint32_t size = 0;
    // The chunk must be exactly 296 bytes, both as reported by the size query and in the header
    // GetChunk fills.
    Check(instance.effect->GetChunkSize(AAX_FourCC("qvle"), &size) == AAX_SUCCESS && size == 296,
          "chunk size");
    std::vector<unsigned char> chunk = ChunkBuffer(size);
    auto* header = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
    Check(instance.effect->GetChunk(AAX_FourCC("qvle"), header) == AAX_SUCCESS && header->fSize == 296,
          "get chunk");
    // A second instance at the same rate gets only the chunk, not the scenario settings, and must
    // render bit for bit the same output.
    Instance restored(create, rate);
    Check(restored.effect->SetChunk(AAX_FourCC("qvle"), header) == AAX_SUCCESS, "set chunk");
    RenderDriver restoredDriver(*restored.effect, proc);
    std::vector<float> againL, againR;
    restoredDriver.RenderInBlocks(inL, inR, againL, againR, kScenarioBlock);
    Check(againL == outL && againR == outR, "restored chunk renders the same at " + tag);
    // The reversed ID must be refused.
    Check(restored.effect->SetChunk(AAX_FourCC("elvq"), header) == AAX_ERROR_INVALID_CHUNK_ID,
          "wrong chunk ID");
    // id starts at 1, so the check also proves the refused call writes 0.
    AAX_CTypeID id = 1;
    Check(restored.effect->GetChunkIDFromIndex(1, &id) == AAX_ERROR_INVALID_CHUNK_INDEX && id == 0,
          "chunk index");
  }
}

void CheckMasterBypass(AAX_CreateEffectParametersProc create, AAX_CProcessProc proc)
{
  Instance instance(create, 44100.f);
  if (!instance.effect) return;
  instance.Set("MasterBypassID", 1.0);
  RenderDriver driver(*instance.effect, proc);
  std::vector<float> inL(2000, 0.f), inR(2000, 0.f), outL, outR;
  // Single impulses at samples 3 and 4, rendered in 300-sample blocks, must reappear at 503 and
  // 504, in the second block. Their magnitudes sum to exactly 0.75, so any other nonzero sample
  // changes the energy.
  inL[3] = 0.5f;
  inR[4] = -0.25f;
  driver.RenderInBlocks(inL, inR, outL, outR, 300);
  Check(outL[503] == 0.5f && outR[504] == -0.25f, "Master Bypass delays by 500 samples");
  float energy = 0.f;
  for (size_t s = 0; s < outL.size(); ++s)
    energy += std::fabs(outL[s]) + std::fabs(outR[s]);
  Check(energy == 0.75f, "Master Bypass passes nothing else");
  // The same driver renders again after bypass is switched off; only finiteness is required there.
  instance.Set("MasterBypassID", 0.0);
  driver.RenderInBlocks(inL, inR, outL, outR, 300);
  Check(AllFinite(outL) && AllFinite(outR), "processing resumes after Master Bypass");
}

/** A host that uninitialises the instance from inside the first edit of a restore: the edits still waiting to
 * be told find no controller and are dropped. */
void CheckUninitialiseDuringHostCalls(AAX_CreateEffectParametersProc create)
{
  Instance instance(create, 44100.f);
  if (!instance.effect) return;
  std::vector<unsigned char> chunk = ChunkBuffer(296);
  auto* header = reinterpret_cast<AAX_SPlugInChunk*>(chunk.data());
  Check(instance.effect->GetChunk(AAX_FourCC("qvle"), header) == AAX_SUCCESS, "get chunk to restore");
  // Cleared so that only edits made during the restore are counted.
  instance.controller.edits.clear();
  // The first controller call during SetChunk uninitialises the instance from inside that call.
  // Exactly one edit may be recorded, and the restore must still succeed.
  instance.controller.onCall = [&] { instance.effect->Uninitialize(); };
  Check(instance.effect->SetChunk(AAX_FourCC("qvle"), header) == AAX_SUCCESS &&
            instance.controller.edits.size() == 1,
        "edits waiting when the host uninitialises are dropped");
  // Cleared so that later controller calls, including any while the instance is torn down, no
  // longer uninitialise it.
  instance.controller.onCall = nullptr;
}

std::string ValueText(AAX_IEffectParameters& effect, const char* id, double normalized, int32_t maxLength)
{
  char text[128];
  // maxLength limits the text the plug-in makes, separately from the 128-byte buffer. On failure,
  // "" is returned so that callers can still compare.
  const AAX_Result result = effect.GetParameterValueString(id, normalized, maxLength, text, sizeof text);
  Check(result == AAX_SUCCESS, std::string("value text of ") + id);
  return result == AAX_SUCCESS ? text : "";
}

/** Lists the host parameters with what a host reads of each, checks the texts' bounds and round trips and the
 * refusals of bad queries, and writes the table <output folder>/aax-parameters.txt for the comparison with
 * what a VST 3 host sees (tab-separated lines):
 *   param <id> <name> <steps> <automatable> <default normalised>
 *   text  <id> <normalised> <text> <normalised read back from the text> */
void ListParameters(AAX_CreateEffectParametersProc create, const std::string& outDir)
{
  Instance instance(create, 44100.f);
  if (!instance.effect) return;
  AAX_IEffectParameters& effect = *instance.effect;
  std::ofstream table(outDir + "\\aax-parameters.txt");
  int32_t count = 0;
  // The parameters are enumerated by index; each index yields the ID used by every later query.
  Check(effect.GetNumberOfParameters(&count) == AAX_SUCCESS && count == 38, "38 host parameters");
  std::printf("%-15s %-14s %5s %5s %9s  %s\n", "id", "name", "steps", "auto", "default",
              "texts at 0, 0.5, 1");
  for (int32_t index = 0; index < count; ++index)
  {
    char id[32] = "", name[64] = "";
    int32_t steps = -1;
    AAX_CBoolean automatable = 0;
    double defaultValue = -1.0;
    Check(effect.GetParameterIDFromIndex(index, id, sizeof id) == AAX_SUCCESS &&
              effect.GetParameterName(id, name, sizeof name) == AAX_SUCCESS &&
              effect.GetParameterNumberOfSteps(id, &steps) == AAX_SUCCESS &&
              effect.GetParameterIsAutomatable(id, &automatable) == AAX_SUCCESS &&
              effect.GetParameterDefaultNormalizedValue(id, &defaultValue) == AAX_SUCCESS,
          "queries of parameter " + std::to_string(index));
    std::printf("%-15s %-14s %5d %5d %9.6f  %s | %s | %s\n", id, name, steps, automatable, defaultValue,
                ValueText(effect, id, 0.0, 32).c_str(), ValueText(effect, id, 0.5, 32).c_str(),
                ValueText(effect, id, 1.0, 32).c_str());
    char line[256];
    std::snprintf(line, sizeof line, "param\t%s\t%s\t%d\t%d\t%.17g\n", id, name, steps, automatable,
                  defaultValue);
    table << line;

    // Each text must convert back to a value that renders the same text. The comparison is on text
    // rather than number, because one text can cover a range of values.
    for (const double normalized : {0.0, 0.1, 0.25, 0.4, 0.5, 0.6, 0.75, 0.9, 1.0})
    {
      const std::string text = ValueText(effect, id, normalized, 64);
      double readBack = -1.0;
      Check(effect.GetParameterValueFromString(id, text.c_str(), &readBack) == AAX_SUCCESS &&
                ValueText(effect, id, readBack, 64) == text,
            std::string("text reads back: ") + id + " " + text);
      std::snprintf(line, sizeof line, "text\t%s\t%.17g\t%s\t%.17g\n", id, normalized, text.c_str(),
                    readBack);
      table << line;
    }
    // At 0.3 and each length from 1 to 8, a value text must either fit the length or be refused
    // with INVALID_ARGUMENT. A shortened name must always succeed and fit.
    for (int32_t length = 1; length <= 8; ++length)
    {
      // A number too long for the length even without its decimals has no text.
      char shortText[64] = "", shortName[64] = "";
      const AAX_Result textResult =
          effect.GetParameterValueString(id, 0.3, length, shortText, sizeof shortText);
      Check(((textResult == AAX_SUCCESS && std::strlen(shortText) <= static_cast<size_t>(length)) ||
             textResult == AAX_ERROR_INVALID_ARGUMENT) &&
                effect.GetParameterNameOfLength(id, length, shortName, sizeof shortName) == AAX_SUCCESS &&
                std::strlen(shortName) <= static_cast<size_t>(length),
            std::string("texts within the length asked: ") + id);
    }
  }
  Check(table.good(), "write the parameter table");

  int32_t steps = 0;
  AAX_CBoolean automatable = 0;
  double defaultValue = -1.0;
  // The bypass ID is queried directly, whichever index it holds in the list.
  Check(effect.GetParameterNumberOfSteps("MasterBypassID", &steps) == AAX_SUCCESS && steps == 2 &&
            effect.GetParameterIsAutomatable("MasterBypassID", &automatable) == AAX_SUCCESS &&
            automatable == 1 &&
            effect.GetParameterDefaultNormalizedValue("MasterBypassID", &defaultValue) == AAX_SUCCESS &&
            defaultValue == 0.0,
        "Master Bypass: two steps, automatable, off");
  Check(ValueText(effect, "MasterBypassID", 0.0, 32) == "bypass" &&
            ValueText(effect, "MasterBypassID", 1.0, 32) == "on",
        "Master Bypass texts");

  // Shortened numbers show the value: the unit goes, then the decimals, then thousands are counted in "k".
  const struct
  {
    const char* id;
    double normalized;
    int32_t length;
    const char* text; // null: no text fits
  } shortTexts[] = {{"3", 1.0, 3, "4k"},     {"3", 1.0, 1, nullptr}, {"20", 0.0, 4, "-10"},
                    {"20", 0.0, 1, nullptr}, {"17", 1.0, 4, "10.0"}, {"3", 1.0, 7, "4000 Hz"}};
  // For example, "3" at 1.0 reads "4000 Hz" at length 7, "4k" at length 3, and nothing at length
  // 1. A null entry expects INVALID_ARGUMENT.
  for (const auto& t : shortTexts)
  {
    char shortText[16] = "";
    const AAX_Result result = effect.GetParameterValueString(t.id, t.normalized, t.length, shortText, 16);
    Check(t.text ? result == AAX_SUCCESS && std::strcmp(shortText, t.text) == 0
                 : result == AAX_ERROR_INVALID_ARGUMENT,
          std::string("short text of ") + t.id + " at " + std::to_string(t.length) + ": " + shortText);
  }

  // What a host should not ask is refused, and nothing is written.
  char text[16] = "untouched";
  // Sentinels: the text buffer is shared by every refused call below, so one partial write would
  // show in the final check.
  double value = -7.0;
  Check(effect.GetParameterNumberOfSteps("38", &steps) == AAX_ERROR_INVALID_PARAMETER_ID &&
            effect.GetParameterValueString(nullptr, 0.5, 8, text, sizeof text) ==
                AAX_ERROR_INVALID_PARAMETER_ID &&
            effect.GetParameterValueFromString("0", "1", &value) == AAX_ERROR_INVALID_PARAMETER_ID,
        "unknown identifiers refused");
  // NaN, infinity and values below 0 or above 1 all lie outside the normalised range.
  for (const double bad : {std::nan(""), HUGE_VAL, -0.5, 1.5})
    Check(effect.GetParameterValueString("3", bad, 8, text, sizeof text) == AAX_ERROR_INVALID_ARGUMENT,
          "no text for a value outside 0..1");
  // "1e309" is beyond double's range, and "300 kHz" has a unit that cannot be read back for this
  // parameter.
  for (const char* bad : {"", "abc", "nan", "1e309", "300 kHz"})
    Check(effect.GetParameterValueFromString("3", bad, &value) == AAX_ERROR_INVALID_STRING_CONVERSION,
          std::string("no value for the text '") + bad + "'");
  Check(std::strcmp(text, "untouched") == 0 && value == -7.0, "refused queries write nothing");
}

void CheckVersionBlock(const std::string& dllPath)
{
  DWORD ignored = 0;
  // A zero size ends the check early, because there is no block to read.
  const DWORD size = GetFileVersionInfoSizeA(dllPath.c_str(), &ignored);
  Check(size > 0, "version block present");
  if (size == 0) return;
  std::vector<char> block(size);
  Check(GetFileVersionInfoA(dllPath.c_str(), 0, size, block.data()) != 0, "version block readable");
  const auto text = [&](const char* key) -> std::string
  {
    char* value = nullptr;
    UINT length = 0;
    // The language and code-page key is used exactly as written; a missing key reads as "".
    const std::string path = std::string("\\StringFileInfo\\080904b0\\") + key;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
      return "";
    return value;
  };
  // The name and company checks compare the block's strings against fixed texts.
  Check(text("FileVersion") == "0.0.1" && text("ProductVersion") == "0.0.1",
        "file and product version 0.0.1");
  Check(text("ProductName") == "Quorvale" && text("CompanyName") == "Halvercon", "product name and maker");
}

// The editor's files as the resource list names them.
const char* const kResourceFiles[] = {"Background@2x.png", "corrMeter@2x.png",    "widthMeter@2x.png",
                                      "MeterMask@2x.png",  "BassOvl@2x.png",      "XoverOvl@2x.png",
                                      "widthKnob@2x.png",  "widthKnobBkg@2x.png", "Knob@2x.png",
                                      "trimKnob@2x.png",   "limiterBtn@2x.png",   "Poppins-Medium.ttf"};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR names)
{
  // Only resources stored under a string name are collected; those with integer IDs are skipped.
  // Returning TRUE keeps the enumeration going.
  if (!IS_INTRESOURCE(name)) reinterpret_cast<std::set<std::string>*>(names)->insert(name);
  return TRUE;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages)
{
  reinterpret_cast<std::set<WORD>*>(languages)->insert(language);
  return TRUE;
}

/** Every file of the list is in the DLL under the quoted upper-case name, in language 2057, with the file's
 * bytes, and the platform's lookup finds it through the module handle. */
void CheckResources(HMODULE module, const std::string& resourceDir)
{
  std::set<std::string> stored;
  // Both resource types are collected into one set, so the total must equal the length of the file
  // list.
  EnumResourceNamesA(module, "PNG", CollectName, reinterpret_cast<LONG_PTR>(&stored));
  EnumResourceNamesA(module, "TTF", CollectName, reinterpret_cast<LONG_PTR>(&stored));
  Check(stored.size() == std::size(kResourceFiles), "twelve editor resources");
  for (const char* file : kResourceFiles)
  {
    std::string upper = file;
    for (char& c : upper)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string type = upper.substr(upper.rfind('.') + 1);
    Check(stored.count("\"" + upper + "\"") == 1, std::string("stored as quoted upper-case name: ") + file);

    std::set<WORD> languages;
    const std::string quoted = "\"" + upper + "\"";
    EnumResourceLanguagesA(module, type.c_str(), quoted.c_str(), CollectLanguage,
                           reinterpret_cast<LONG_PTR>(&languages));
    Check(languages == std::set<WORD>{2057}, std::string("language 2057: ") + file);

    const std::string lowerType = type == "PNG" ? "png" : "ttf";
    // The lookup gets the plain file name and a lower-case type. Its result must match the bytes
    // of the file in the resources folder exactly.
    const iplug::WinResource found = iplug::LoadWinResource(module, file, lowerType.c_str());
    std::ifstream onDisk(WindowsPath(resourceDir) + "\\" + file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(onDisk)), std::istreambuf_iterator<char>());
    Check(found.data && found.size == bytes.size() &&
              std::memcmp(found.data, bytes.data(), bytes.size()) == 0,
          std::string("lookup finds the file's bytes: ") + file);
  }
  // A name absent from the list must give no data.
  Check(!iplug::LoadWinResource(module, "Missing@2x.png", "png").data, "a missing name is not found");
}

} // namespace

int main(int argc, char** argv)
{
  // Exit code 2 is for wrong usage and 1 for a module that cannot be loaded or driven; otherwise
  // the code reflects the failed checks.
  if (argc < 3)
  {
    std::printf("usage: %s <Quorvale.aaxplugin> <output folder> [<resources folder>]\n", argv[0]);
    return 2;
  }
  const std::string dllPath = WindowsPath(argv[1]);
  const std::string outDir = WindowsPath(argv[2]);

  HMODULE module = LoadLibraryA(dllPath.c_str());
  Check(module != nullptr, "LoadLibrary " + dllPath);
  if (!module) return 1;

  // The set of exported names must equal these seven, with nothing added or missing.
  Check(ExportedNames(module) == std::set<std::string>{"ACFStartup", "ACFShutdown", "ACFRegisterPlugin",
                                                       "ACFRegisterComponent", "ACFGetClassFactory",
                                                       "ACFGetSDKVersion", "ACFCanUnloadNow"},
        "exactly the seven ACF entry points are exported");
  // The C and C++ run-time libraries are linked in: the module needs only Windows' own DLLs.
  // The editor adds the window and drawing DLLs.
  const std::set<std::string> windowsDLLs = {"kernel32.dll", "msvcrt.dll",  "user32.dll",
                                             "gdi32.dll",    "gdiplus.dll", "shlwapi.dll"};
  // Every imported DLL, already lower-cased, must appear in the list above.
  for (const std::string& name : ImportedDLLs(module))
    Check(windowsDLLs.count(name) == 1, "imports only Windows' own DLLs, not " + name);
  Entry entry;
  entry.startup = Lookup<StartupFn>(module, "ACFStartup");
  entry.shutdown = Lookup<StartupFn>(module, "ACFShutdown");
  entry.registerPlugin = Lookup<RegisterPluginFn>(module, "ACFRegisterPlugin");
  entry.sdkVersion = Lookup<SDKVersionFn>(module, "ACFGetSDKVersion");
  entry.canUnloadNow = Lookup<CanUnloadFn>(module, "ACFCanUnloadNow");
  // All five entry points must resolve before any of them is called.
  if (!entry.startup || !entry.shutdown || !entry.registerPlugin || !entry.sdkVersion || !entry.canUnloadNow)
  {
    Check(false, "entry points found");
    return 1;
  }

  uint64_t sdkVersion = 0;
  Check(entry.sdkVersion(&sdkVersion) == AAX_SUCCESS && sdkVersion != 0, "ACFGetSDKVersion");
  RecordingServices services;
  // The same services object is handed to shutdown at the end.
  Check(entry.startup(&services) == AAX_SUCCESS, "ACFStartup");

  RecordingHost host;
  CheckRegistration(entry, host, services);
  RecordingEffect* effect = host.Effect();
  RecordingComponent* component = host.Component();
  // Procedures 0 and 1 and the render callback must all have been captured by registration before
  // any instance is made.
  if (effect && component && component->processProc && effect->procs.count(0) && effect->procs.count(1))
  {
    const auto create = reinterpret_cast<AAX_CreateEffectParametersProc>(effect->procs[0]);
    // Unloading is allowed before any instance exists, refused while held lives, and allowed again
    // once every object, the editor included, has been released.
    Check(entry.canUnloadNow(nullptr) == AAX_SUCCESS, "unloadable before any instance");
    {
      Instance held(create, 48000.f);
      Check(entry.canUnloadNow(nullptr) != AAX_SUCCESS, "not unloadable while an instance lives");
    }
    RenderScenarios(create, component->processProc, outDir);
    CheckMasterBypass(create, component->processProc);
    CheckUninitialiseDuringHostCalls(create);
    ListParameters(create, outDir);

    // Procedure 1 makes the editor object; its view must be 1010 by 440.
    AAX_IEffectGUI* gui = reinterpret_cast<AAX_CreateEffectGUIProc>(effect->procs[1])();
    float width = 0.f, height = 0.f;
    Check(gui && gui->GetViewSize(&width, &height) == AAX_SUCCESS && width == 1010.f && height == 440.f,
          "creation procedure 1 makes the editor object");
    if (gui) gui->Release();
    Check(entry.canUnloadNow(nullptr) == AAX_SUCCESS, "unloadable once every object is released");
  }
  else
  {
    Check(false, "registration captured the procedures and the render callback");
  }

  CheckVersionBlock(dllPath);
  // The resource checks run only when a third argument names the resources folder.
  if (argc > 3) CheckResources(module, argv[3]);

  Check(entry.shutdown(&services) == AAX_SUCCESS, "ACFShutdown");
  // FreeLibrary comes after shutdown, so no entry point is called on an unloaded module.
  Check(FreeLibrary(module) != 0, "FreeLibrary");

  std::printf("%s: %d failed check(s)\n", gFailures ? "FAILED" : "passed", gFailures);
  return gFailures ? 1 : 0;
}
