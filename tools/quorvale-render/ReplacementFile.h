#pragma once

#include <string>

/** The file that will replace the one at a path: created beside it under a unique hidden name, so the final
 * rename stays within one file system, and put in place only by Commit(). Until then the existing file is
 * untouched; an uncommitted replacement is removed by the destructor, and by an interrupting signal (INT,
 * TERM, HUP, XFSZ; one the process ignores stays ignored) before the process ends. One replacement at a time
 * per process. */
class ReplacementFile
{
public:
  /** A path that is a symbolic link is replaced at the link's target, as writing through it would.
   * Throws RenderError when the file cannot be created. */
  explicit ReplacementFile(const std::string& path);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  /** Open for writing until Commit(). */
  int Descriptor() const { return mFd; }
  /** Flushes the data to the disk and renames the file into place. Throws RenderError on failure, after
   * which the temporary file is gone and the existing file untouched. */
  void Commit();

private:
  void Discard();

  std::string mPath;
  std::string mTarget;
  std::string mTemporaryPath;
  int mFd = -1;
};
