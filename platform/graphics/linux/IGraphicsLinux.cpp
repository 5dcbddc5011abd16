/*
 * Gives the Linux graphics object a cairo backend and finds its resource files. LocateResource
 * tries the delegate's resource folder, then the Resources folder of the bundle this module was
 * loaded from, then a shared folder under HOME, and finally the name itself as a path; the first
 * regular file found wins. MakeGraphics builds the object and sets the delegate's shared sub-path
 * on it before handing it over.
 */
#include "IGraphicsLinux.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "../cairo/CairoBackend.h"
#include "IGEditorDelegate.h"

namespace iplug::igraphics
{

namespace
{
namespace fs = std::filesystem;

bool IsFile(const fs::path& path)
{
  std::error_code error;
  // Errors such as a missing or unreadable path count as no file and throw nothing.
  return fs::is_regular_file(path, error);
}

/** The name with the extension replaced by the type, as the lookup asks for. */
std::string WithType(const std::string& name, const std::string& type)
{
  // With an empty type the name stays as it is. Otherwise "knob.png" with "svg" gives "knob.svg",
  // and "knob" gives "knob.svg".
  if (type.empty()) return name;
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + type;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
} // namespace

std::string BundleResourcesFolder()
{
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&BundleResourcesFolder), &info) || !info.dli_fname) return {};
  std::error_code error;
  // <bundle>/Contents/<arch>/<module>.so
  const fs::path module = fs::weakly_canonical(info.dli_fname, error);
  const fs::path contents = module.parent_path().parent_path();
  if (contents.filename() != "Contents") return {};
  return (contents / "Resources").string();
}

IGraphicsLinux::IGraphicsLinux(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
    : IGraphics(delegate, width, height, fps, scale, MakeCairoBackend())
{
}

std::string IGraphicsLinux::LocateResource(const std::string& name, const std::string& type) const
{
  if (name.empty()) return {};
  const size_t dot = name.rfind('.');
  // A name whose extension differs from the type, case aside, finds nothing: "a.PNG" with "png"
  // goes on, "a.jpg" with "png" returns "".
  if (!type.empty() && dot != std::string::npos && !SameTextIgnoringCase(name.substr(dot + 1), type))
    return {};
  const std::string file = WithType(name, type);

  if (const std::string& folder = GetDelegate().GetResourceFolder(); !folder.empty())
    if (IsFile(fs::path(folder) / file)) return (fs::path(folder) / file).string();

  if (const std::string bundle = BundleResourcesFolder(); !bundle.empty())
    if (IsFile(fs::path(bundle) / file)) return (fs::path(bundle) / file).string();

  if (const char* home = std::getenv("HOME"); home && !mSharedResourcesSubPath.empty())
  {
    const fs::path shared = fs::path(home) / "Music" / mSharedResourcesSubPath / "Resources" / file;
    if (IsFile(shared)) return shared.string();
  }
  // The bare name is tried as given, without the type applied.
  return IsFile(name) ? name : std::string{};
}

IGraphics* MakeGraphics(IGEditorDelegate& delegate, int width, int height, int fps, float scale)
{
  auto graphics = std::make_unique<IGraphicsLinux>(delegate, width, height, fps, scale);
  graphics->SetSharedResourcesSubPath(delegate.GetSharedResourcesSubPath());
  // The caller owns the returned object.
  return graphics.release();
}

} // namespace iplug::igraphics
