/*
 * Keeps the DLL's module handle in an atomic, with a release store and an acquire load, so that a
 * handle stored on one thread is seen whole by code that reads it on another. It also finds an
 * embedded resource by its quoted, upper-cased name and type.
 */
#include "WinModule.h"

#include <atomic>
#include <cctype>
#include <string>

namespace iplug
{

namespace
{
std::atomic<HMODULE> sModule{nullptr};

std::string UpperCase(const char* text)
{
  // A null text becomes an empty string, so the name looked up is just two quotes.
  std::string upper = text ? text : "";
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}
} // namespace

void SetWinModuleHandle(HMODULE module)
{
  sModule.store(module, std::memory_order_release);
}

HMODULE GetWinModuleHandle()
{
  return sModule.load(std::memory_order_acquire);
}

WinResource LoadWinResource(HMODULE module, const char* name, const char* type)
{
  // Windows compares resource names without regard to case; the quotes are part of the stored name.
  const std::string quotedName = "\"" + UpperCase(name) + "\"";
  const std::string upperType = UpperCase(type);
  HRSRC info = FindResourceA(module, quotedName.c_str(), upperType.c_str());
  if (!info) return {};
  HGLOBAL handle = LoadResource(module, info);
  const void* data = handle ? LockResource(handle) : nullptr;
  if (!data) return {};
  return {data, static_cast<size_t>(SizeofResource(module, info))};
}

} // namespace iplug
