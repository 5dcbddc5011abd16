/*
 * Opens a tool's output in place, for an existing node that is neither a regular file nor a
 * folder, or through a ReplacementFile otherwise, and writes through the one descriptor mFd. Write
 * and WriteAt retry EINTR until every byte is down. Commit commits the replacement, or closes the
 * in-place descriptor and checks the close.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "RenderError.h"
#include "ReplacementFile.h"

namespace
{
bool IsWrittenInPlace(const std::string& path)
{
  struct stat existing
  {
  };
  // stat follows links, so a link to a device is written in place; a path that does not exist
  // fails stat and gets a replacement.
  return ::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) && !S_ISDIR(existing.st_mode);
}
} // namespace

std::FILE* ReportStream(const std::string& outputPath)
{
  struct stat output
  {
  };
  struct stat standardOutput
  {
  };
  // Same device and inode means the output path opens the file behind standard output, as
  // /dev/stdout does when stdout is a pipe.
  const bool same = ::stat(outputPath.c_str(), &output) == 0 &&
                    ::fstat(STDOUT_FILENO, &standardOutput) == 0 && output.st_dev == standardOutput.st_dev &&
                    output.st_ino == standardOutput.st_ino;
  return same ? stderr : stdout;
}

void CheckOutputPath(const std::string& path)
{
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(path, error)) throw RenderError("cannot write \"" + path + "\": it is a folder");
  // A bare name such as "out.wav" has an empty parent, taken as the working folder.
  const fs::path parent = fs::path(path).parent_path().empty() ? fs::path(".") : fs::path(path).parent_path();
  if (!fs::is_directory(parent, error)) throw RenderError("cannot write \"" + path + "\": no such folder");
}

OutputFile::OutputFile(const std::string& path) : mPath(path)
{
  CheckOutputPath(path);
  if (IsWrittenInPlace(path))
  {
    do
      mInPlaceFd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    while (mInPlaceFd < 0 && errno == EINTR);
    if (mInPlaceFd < 0) Fail(errno);
    mFd = mInPlaceFd;
  }
  else
  {
    mReplacement = std::make_unique<ReplacementFile>(path);
    mFd = mReplacement->Descriptor();
  }
  // lseek fails on a pipe or FIFO, so such an output is not Seekable.
  mSeekable = ::lseek(mFd, 0, SEEK_CUR) >= 0;
}

OutputFile::~OutputFile()
{
  if (mInPlaceFd >= 0) ::close(mInPlaceFd);
}

void OutputFile::Fail(int error) const
{
  throw RenderError("cannot write \"" + mPath + "\": " + std::strerror(error));
}

void OutputFile::Write(const void* bytes, size_t size)
{
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0)
  {
    const ssize_t written = ::write(mFd, next, size);
    if (written < 0 && errno == EINTR) continue;
    // A write that returns zero is reported as ENOSPC, so the loop cannot spin on it.
    if (written <= 0) Fail(written < 0 ? errno : ENOSPC);
    next += written;
    size -= static_cast<size_t>(written);
  }
}

void OutputFile::WriteAt(const void* bytes, size_t size, long long offset)
{
  const auto* next = static_cast<const char*>(bytes);
  while (size > 0)
  {
    const ssize_t written = ::pwrite(mFd, next, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(written < 0 ? errno : ENOSPC);
    next += written;
    offset += written;
    size -= static_cast<size_t>(written);
  }
}

void OutputFile::Commit()
{
  if (mReplacement)
  {
    mReplacement->Commit();
    return;
  }
  const int fd = mInPlaceFd;
  // Cleared before close so the destructor never closes the descriptor again, even when close
  // fails.
  mInPlaceFd = -1;
  if (::close(fd) != 0 && errno != EINTR) Fail(errno);
}
