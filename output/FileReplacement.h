#pragma once
// Writing a whole file so that it never lies: the file the user named holds either its old
// bytes or all of the new ones, never a part, and every failure is reported. The result
// file and tsccurve's pictures are written through it.
//
//   replaceFileContents("run1", "200  1E-18\r\n")   -> run1 holds those 12 bytes
//   replaceFileContents("/no/such/dir/run1", "x")   -> throws FileReplaceError, Create
//   replaceFileContents("run1", big) on a full disk -> throws FileReplaceError, Write;
//                                                      run1 as it was
//
// The name is bytes, exactly as a Linux path holds them (no encoding is assumed), and it
// may be relative. What it names decides what happens:
// - a regular file, or nothing yet: replaced atomically. The bytes go to a temporary file
//   in the same folder, which is flushed to the disk and renamed over the old name; the
//   folder is flushed after the rename. A symbolic link keeps pointing at the saved file
//   (its target is replaced, also one not yet there). The new file takes the old one's
//   permission bits without set-user-ID, set-group-ID and sticky bits; it has the owner of
//   the process, not the old owner, and it is a new file: hard links to the old one keep
//   the old bytes. A file the process may not write is not replaced, even where its folder
//   would allow it.
// - a FIFO or a character device (/dev/null, a terminal, /dev/stdout): written as a stream,
//   in place, without a temporary file. A FIFO nobody reads is waited for, or refused when
//   `waitForReader` is off.
// - a folder, a block device or a socket: refused (Create).
//
// Temporaries: the temporary file has no name while it is written where the file system
// allows it (O_TMPFILE) and gets one only for the instant before the rename; elsewhere it is
// named from the start. Its name is temporaryPrefix(target's name) and six characters. Kills
// that can be caught (SIGINT, SIGTERM, SIGHUP, SIGQUIT and the like) take effect only once
// a named temporary is renamed or removed, so they leave none. After SIGKILL or a power
// cut one can be left; the next replacement of the same file removes it. SIGXFSZ (a file
// size limit) and SIGPIPE (a FIFO's reader gone) become write errors while a file is
// written.

#include <stdexcept>
#include <string>
#include <string_view>

namespace tsc {

enum class FileStage {
    Create, // the file, its folder or the temporary could not be made, opened or renamed
    Write,  // fewer bytes reached the disk than were given
};

class FileReplaceError : public std::runtime_error {
public:
    // reason: what went wrong, in words ("No space left on device"); error: the errno
    // value behind it, 0 where the refusal is ours.
    FileReplaceError(FileStage stage, const std::string& reason, int error = 0)
        : std::runtime_error(reason), stage_(stage), error_(error)
    {
    }
    FileStage stage() const { return stage_; }
    int error() const { return error_; }

private:
    FileStage stage_;
    int error_;
};

struct ReplaceOptions {
    // A FIFO with no reader: wait until one opens it (as a shell's redirection does), or
    // refuse at once (Create), for a window that must not freeze.
    bool waitForReader = true;
    // Off: take the named temporary file even where an unnamed one is possible, the way a
    // file system without O_TMPFILE has it (for tests).
    bool unnamedTemporary = true;
};

void replaceFileContents(const std::string& fileName, std::string_view bytes,
                         const ReplaceOptions& options = {});

// The first part of a temporary's name for a file named `baseName` (no folder): a dot,
// the name (cut short, at a character's start, where it would leave no room), "~", eight
// hex digits of a hash of the whole name, "~". 17 bytes and the name fit in 255:
//   temporaryPrefix("run1") -> ".run1~5c335521~"       (then six of [A-Za-z0-9])
std::string temporaryPrefix(const std::string& baseName);

// The name made absolute against the working folder, without "." and ".." steps or
// doubled "/", as bytes:
//   absoluteCleanPath("out/../run1") in /home/u -> "/home/u/run1"
//   absoluteCleanPath("/a//b/./c/")             -> "/a/b/c"
std::string absoluteCleanPath(const std::string& fileName);

} // namespace tsc
