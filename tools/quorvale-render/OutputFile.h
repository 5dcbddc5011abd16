#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

class ReplacementFile;

/** Where a tool writes its result. A path that names nothing yet, or a regular file, gets a replacement file
 * that Commit() puts in place, so a failed write keeps the file that was there. A path that exists and is
 * not a regular file (a device such as /dev/null, a FIFO) is written in place: renaming over it would put a
 * regular file where the node was. A folder is refused. */
class OutputFile
{
public:
  /** Throws RenderError when the path cannot be written. Opening a FIFO waits for its reader. */
  explicit OutputFile(const std::string& path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  const std::string& Path() const { return mPath; }
  /** Whether the output can be rewound, to fill in a header once the length is known. */
  bool Seekable() const { return mSeekable; }

  /** Writes all the bytes at the current position; throws RenderError naming the reason on failure. */
  void Write(const void* bytes, size_t size);
  /** Writes all the bytes at offset, leaving the current position; only for a Seekable() output. */
  void WriteAt(const void* bytes, size_t size, long long offset);
  /** Finishes the output: checks the close and puts a replacement in place. Throws RenderError on failure,
   * after which an existing regular file is untouched. */
  void Commit();

private:
  [[noreturn]] void Fail(int error) const;

  std::string mPath;
  std::unique_ptr<ReplacementFile> mReplacement;
  int mInPlaceFd = -1;
  int mFd = -1;
  bool mSeekable = false;
};

/** Throws RenderError when path is an existing folder, or when its folder does not exist: the refusals that
 * can be made before any work is done. */
void CheckOutputPath(const std::string& path);

/** The stream for a tool's report: standard error where the output is the standard output itself (such as
 * /dev/stdout in a pipe), so that the report does not follow the data, standard output otherwise. */
std::FILE* ReportStream(const std::string& outputPath);
