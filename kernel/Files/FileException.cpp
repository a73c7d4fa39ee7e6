/*
 * Turns an errno value into one of a fixed set of causes, and a cause into an English sentence.
 * ThrowFileException does the first step when the exception is made; GetMessageText does the
 * second when the text is asked for, choosing the wording by whether a file name is held.
 */
#include "Files/FileException.h"

#include <cerrno>

#include "Runtime/TextFormat.h"

namespace {

// Two wordings of one cause: `named` is a format whose %s takes the file name, `unnamed` is used
// as it stands and must hold no placeholder.
struct CauseText {
  const char16_t* named;
  const char16_t* unnamed;
};

// The file-error wording users know from the platform class library; not string-table entries.
CauseText TextOf(CFileException::Cause cause) {
  switch (cause) {
    // Neither text has a %s, so a file name passed to the format goes unused.
    case CFileException::none: return {u"No error occurred.", u"No error occurred."};
    case CFileException::fileNotFound: return {u"%s was not found.", u"An unnamed file was not found."};
    case CFileException::badPath:
      return {u"%s contains an incorrect path.", u"An unnamed file contains an incorrect path."};
    case CFileException::tooManyOpenFiles:
      return {u"%s could not be opened because there are too many open files.",
              u"An unnamed file could not be opened because there are too many open files."};
    case CFileException::accessDenied: return {u"Access to %s was denied.", u"Access to an unnamed file was denied."};
    case CFileException::invalidFile:
      return {u"An incorrect file handle was associated with %s.",
              u"An incorrect file handle was associated with an unnamed file."};
    case CFileException::removeCurrentDir:
      return {u"%s could not be removed because it is the current directory.",
              u"An unnamed file could not be removed because it is the current directory."};
    case CFileException::directoryFull:
      return {u"%s could not be created because the directory is full.",
              u"An unnamed file could not be created because the directory is full."};
    case CFileException::badSeek: return {u"Seek failed on %s", u"Seek failed on an unnamed file"};
    case CFileException::hardIO:
      return {u"A hardware I/O error was reported while accessing %s.",
              u"A hardware I/O error was reported while accessing an unnamed file."};
    case CFileException::sharingViolation:
      return {u"A sharing violation occurred while accessing %s.",
              u"A sharing violation occurred while accessing an unnamed file."};
    case CFileException::lockViolation:
      return {u"A locking violation occurred while accessing %s.",
              u"A locking violation occurred while accessing an unnamed file."};
    case CFileException::diskFull: return {u"Disk full while accessing %s.", u"Disk full while accessing an unnamed file."};
    case CFileException::endOfFile:
      return {u"An attempt was made to access %s past its end.",
              u"An attempt was made to access an unnamed file past its end."};
    // Leaves the switch for the general wording below, which also serves a value outside the
    // enumeration.
    case CFileException::genericException: break;
  }
  return {u"An unknown error occurred while accessing %s.", u"An unknown error occurred while accessing an unnamed file."};
}

}  // namespace

bool CFileException::GetMessageText(CString& text) const {
  const CauseText texts = TextOf(cause_);
  // With the name part.dat, fileNotFound reads "part.dat was not found."; with an empty name it
  // reads "An unnamed file was not found."
  text = fileName_.IsEmpty() ? CString(texts.unnamed) : Format(texts.named, fileName_);
  return true;
}

// Many errors share a cause, so the mapping can't be reversed; the exception carries the number
// beside the cause for that reason. No errno leads to directoryFull or endOfFile, so those have to
// be set directly.
CFileException::Cause CFileException::CauseFromOsError(int osError) {
  switch (osError) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    // Besides plain permission errors this takes in a read-only file system, a folder opened for
    // writing and a program file that is being executed.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return accessDenied;
    case EBADF: return invalidFile;
    case EBUSY: return removeCurrentDir;
    case ESPIPE:
    case EOVERFLOW: return badSeek;
    case EIO: return hardIO;
    // The error a non-blocking flock gives when another holder has a conflicting lock.
    case EWOULDBLOCK: return sharingViolation;
    case ENOLCK:
    case EDEADLK: return lockViolation;
    // A used-up quota and a file over the size limit are also reported as a full disk.
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return diskFull;
    default: return genericException;
  }
}

// Pass errno as saved right after the failed call, since cleanup in between may change it. Zero
// still throws, with the cause none.
void ThrowFileException(int osError, const CString& fileName) {
  throw CFileException(CFileException::CauseFromOsError(osError), osError, fileName);
}
