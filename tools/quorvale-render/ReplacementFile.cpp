#include "ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "RenderError.h"

namespace
{
// What the signal handler removes: a fixed buffer, since the handler may only make async-signal-safe calls.
char gPendingPath[4096];
volatile std::sig_atomic_t gPending = 0;

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

extern "C" void RemovePendingAndDie(int signal)
{
  if (gPending) ::unlink(gPendingPath);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void ArmCleanup(const std::string& path)
{
  if (path.size() >= sizeof gPendingPath) return;
  std::memcpy(gPendingPath, path.c_str(), path.size() + 1);
  gPending = 1;
  for (const int signal : kInterruptions)
  {
    // A signal the caller ignores (nohup, an ignored XFSZ that turns into a failed write) stays ignored.
    struct sigaction current
    {
    };
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    struct sigaction action
    {
    };
    action.sa_handler = RemovePendingAndDie;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}

void DisarmCleanup()
{
  gPending = 0;
}

std::string ResolveLink(const std::string& path)
{
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error)) return path;
  const std::filesystem::path target = std::filesystem::weakly_canonical(path, error);
  return error ? path : target.string();
}

// The mode a newly created file would get; an existing file keeps its own.
mode_t ModeFor(const std::string& target)
{
  struct stat existing
  {
  };
  if (::stat(target.c_str(), &existing) == 0) return existing.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}
} // namespace

ReplacementFile::ReplacementFile(const std::string& path) : mPath(path), mTarget(ResolveLink(path))
{
  const std::filesystem::path target(mTarget);
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  mFd = ::mkstemp(name.data());
  if (mFd < 0) throw RenderError("cannot write \"" + mPath + "\": " + std::strerror(errno));
  mTemporaryPath = name.data();
  ArmCleanup(mTemporaryPath);
  ::fchmod(mFd, ModeFor(mTarget));
}

ReplacementFile::~ReplacementFile()
{
  if (mFd >= 0) Discard();
}

void ReplacementFile::Discard()
{
  DisarmCleanup();
  ::close(mFd);
  mFd = -1;
  ::unlink(mTemporaryPath.c_str());
}

void ReplacementFile::Commit()
{
  // On the disk before the rename: a crash just after it must not leave an empty file in place.
  const bool synced = ::fsync(mFd) == 0;
  const int syncError = errno;
  const bool closed = ::close(mFd) == 0;
  const int closeError = errno;
  mFd = -1;
  const bool renamed = synced && closed && ::rename(mTemporaryPath.c_str(), mTarget.c_str()) == 0;
  const int renameError = errno;
  DisarmCleanup();
  if (renamed) return;
  ::unlink(mTemporaryPath.c_str());
  const int error = !synced ? syncError : !closed ? closeError : renameError;
  throw RenderError("cannot write \"" + mPath + "\": " + std::strerror(error));
}
