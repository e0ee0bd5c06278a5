#include "FileReplacement.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tsc {

namespace {

// The longest name a Linux file system takes for one folder entry (NAME_MAX).
constexpr std::size_t kNameMax = 255;
// "." + "~" + 8 hex digits + "~" + 6 random characters around the target's name.
constexpr std::size_t kTemporaryExtra = 17;
constexpr std::size_t kRandomLength = 6;
// Tries at a fresh random name before giving up: 62^6 names make a clash rare.
constexpr int kNameAttempts = 100;
// The kernel's own limit on symbolic links followed in one lookup.
constexpr int kMaxLinks = 40;

[[noreturn]] void fail(FileStage stage, int error)
{
    throw FileReplaceError(stage, std::strerror(error), error);
}

[[noreturn]] void failCreate(int error) { fail(FileStage::Create, error); }
[[noreturn]] void failWrite(int error) { fail(FileStage::Write, error); }

// A file descriptor closed on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // close() with its result: a stream's last error may show only there.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

// SIGXFSZ (the file-size limit reached) and SIGPIPE (a FIFO whose reader is gone) kill the
// process by default, without a word. Ignored while a file is written, they make the write
// fail with EFBIG and EPIPE instead, which are reported.
class QuietWriteSignals {
public:
    QuietWriteSignals()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &savedXfsz_);
        sigaction(SIGPIPE, &ignore, &savedPipe_);
    }
    ~QuietWriteSignals()
    {
        sigaction(SIGXFSZ, &savedXfsz_, nullptr);
        sigaction(SIGPIPE, &savedPipe_, nullptr);
    }
    QuietWriteSignals(const QuietWriteSignals&) = delete;
    QuietWriteSignals& operator=(const QuietWriteSignals&) = delete;

private:
    struct sigaction savedXfsz_ {};
    struct sigaction savedPipe_ {};
};

// The signals that end the process by default and that a handler may catch.
constexpr std::array kEndingSignals = {SIGHUP,  SIGINT,    SIGQUIT, SIGTERM, SIGUSR1,
                                       SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF, SIGPOLL};

volatile std::sig_atomic_t deferredSignal[NSIG];

extern "C" void noteDeferredSignal(int signal) { deferredSignal[signal] = 1; }

// While a temporary file has a name, the ending signals left at their default are noted
// instead of ending the process, and delivered again afterwards: a Ctrl-C or a kill in the
// middle of a save takes effect once the temporary is renamed or removed. Handlers, not a
// blocked mask: a mask holds only for one thread, and Qt runs threads of its own.
class DeferredSignals {
public:
    DeferredSignals()
    {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            const int signal = kEndingSignals[i];
            struct sigaction current {};
            if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
                (current.sa_flags & SA_SIGINFO))
                continue;
            deferredSignal[signal] = 0;
            struct sigaction note {};
            note.sa_handler = noteDeferredSignal;
            note.sa_flags = SA_RESTART;
            sigemptyset(&note.sa_mask);
            installed_[i] = sigaction(signal, &note, nullptr) == 0;
        }
    }
    ~DeferredSignals()
    {
        for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
            if (!installed_[i])
                continue;
            const int signal = kEndingSignals[i];
            struct sigaction original {};
            original.sa_handler = SIG_DFL;
            sigemptyset(&original.sa_mask);
            sigaction(signal, &original, nullptr);
            if (deferredSignal[signal])
                kill(getpid(), signal);
        }
    }
    DeferredSignals(const DeferredSignals&) = delete;
    DeferredSignals& operator=(const DeferredSignals&) = delete;

private:
    std::array<bool, kEndingSignals.size()> installed_{};
};

void writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failWrite(errno);
        }
        if (n == 0)
            failWrite(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The path a symbolic link chain ends in, also when its last target does not exist yet.
std::string followLinks(std::string path)
{
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT)
                return path;
            failCreate(errno);
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n < 0)
            failCreate(errno);
        if (static_cast<std::size_t>(n) >= target.size()) {
            --links; // the link changed under us; look again
            continue;
        }
        const std::string to(target.data(), static_cast<std::size_t>(n));
        path = (!to.empty() && to[0] == '/') ? to : folderOf(path) + "/" + to;
    }
    failCreate(ELOOP);
}

// A FIFO or character device: the bytes go into it as they would from a shell's ">".
void writeStream(const std::string& fileName, bool fifo, std::string_view bytes,
                 const ReplaceOptions& options)
{
    const bool refuseWithoutReader = fifo && !options.waitForReader;
    int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
    if (refuseWithoutReader)
        flags |= O_NONBLOCK;
    Descriptor fd(open(fileName.c_str(), flags));
    if (fd.get() < 0) {
        if (refuseWithoutReader && errno == ENXIO)
            throw FileReplaceError(FileStage::Create, "no process reads from the FIFO", ENXIO);
        failCreate(errno);
    }
    if (refuseWithoutReader)
        fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    writeAll(fd.get(), bytes);
    if (fd.close() != 0 && errno != EINTR)
        failWrite(errno);
}

std::uint32_t nameHash(const std::string& name)
{
    // FNV-1a, 32 bits: offset basis 2166136261, prime 16777619.
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

std::string randomSuffix()
{
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::uint64_t fallback = 0;
    std::array<unsigned char, kRandomLength> random{};
    if (getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
        static_cast<ssize_t>(random.size())) {
        // No entropy yet (early boot): the clock, the process and a counter still make
        // names that differ between two writers.
        fallback = fallback * 6364136223846793005u + 1442695040888963407u +
                   static_cast<std::uint64_t>(time(nullptr)) + static_cast<std::uint64_t>(getpid());
        for (std::size_t i = 0; i < random.size(); ++i)
            random[i] = static_cast<unsigned char>(fallback >> (8 * i));
    }
    std::string suffix;
    for (const unsigned char r : random)
        suffix += kAlphabet[r % (sizeof kAlphabet - 1)];
    return suffix;
}

bool isTemporaryOf(const std::string& entry, const std::string& prefix)
{
    return entry.size() == prefix.size() + kRandomLength && entry.compare(0, prefix.size(), prefix) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Temporaries of this file that a killed save left: each live writer holds a lock on its
// own from the moment it has a name, so one that can be locked has no writer any more.
void removeStaleTemporaries(int folder, const std::string& prefix)
{
    const int listFd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* dir = fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        if (isTemporaryOf(entry->d_name, prefix))
            stale.emplace_back(entry->d_name);
    }
    closedir(dir);
    for (const std::string& name : stale) {
        // A temporary takes the old file's permission bits: one the owner may only write is
        // opened for writing (which changes nothing in it) to be locked.
        Descriptor fd(openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (fd.get() < 0 && errno == EACCES)
            fd.reset(openat(folder, name.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat opened {}, named {};
        if (fd.get() < 0 || flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || fstat(fd.get(), &opened) != 0 ||
            fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            !sameFile(opened, named))
            continue;
        unlinkat(folder, name.c_str(), 0);
    }
}

// The prefix a file system with a NAME_MAX below 255 (eCryptfs: 143) gets: no room for
// the target's name at all.
std::string shortTemporaryPrefix(const std::string& baseName)
{
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08x", static_cast<unsigned>(nameHash(baseName)));
    return std::string(".~") + hash + "~";
}

// The temporary file beside the target, locked against removeStaleTemporaries of other
// saves for as long as it lives; removed again unless renamed over the target.
class Temporary {
public:
    Temporary(int folder, const std::string& baseName, mode_t mode)
        : folder_(folder), baseName_(baseName), prefix_(temporaryPrefix(baseName)), mode_(mode)
    {
    }
    ~Temporary()
    {
        if (!name_.empty())
            unlinkat(folder_, name_.c_str(), 0);
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    int fd() const { return fd_.get(); }
    bool named() const { return !name_.empty(); }

    // An unnamed file in the folder; false where the file system has none (O_TMPFILE).
    bool openUnnamed()
    {
        fd_.reset(openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_));
        if (fd_.get() < 0)
            return false;
        flock(fd_.get(), LOCK_EX);
        return true;
    }

    // Gives the unnamed temporary its name, locked from birth. False where the file system
    // offers no way to link it; the bytes must then go to a named one (createNamed).
    bool giveName()
    {
        const std::string procPath = "/proc/self/fd/" + std::to_string(fd_.get());
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = prefix_ + randomSuffix();
            // Linking a descriptor itself takes CAP_DAC_READ_SEARCH; its /proc entry does not.
            if (linkat(fd_.get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0 ||
                linkat(AT_FDCWD, procPath.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = name;
                return true;
            }
            if (errno == ENAMETOOLONG && shorten())
                continue;
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    void createNamed()
    {
        fd_.reset();
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            const std::string name = prefix_ + randomSuffix();
            Descriptor fd(openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                 mode_));
            if (fd.get() < 0) {
                if (errno == EEXIST || (errno == ENAMETOOLONG && shorten()))
                    continue;
                failCreate(errno);
            }
            // Another save's clean-up may have taken it between its creation and the lock:
            // then the name holds no longer this file, and another is made.
            struct stat opened {}, atName {};
            flock(fd.get(), LOCK_EX);
            if (fstat(fd.get(), &opened) != 0 ||
                fstatat(folder_, name.c_str(), &atName, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(opened, atName))
                continue;
            name_ = name;
            fd_.reset(fd.release());
            return;
        }
        failCreate(EEXIST);
    }

    // Renames the temporary over `target`; afterwards there is nothing to remove.
    void renameOver(const std::string& target)
    {
        if (renameat(folder_, name_.c_str(), folder_, target.c_str()) != 0)
            failCreate(errno);
        name_.clear();
    }

private:
    bool shorten()
    {
        const std::string shorter = shortTemporaryPrefix(baseName_);
        if (prefix_ == shorter)
            return false;
        prefix_ = shorter;
        return true;
    }

    int folder_;
    std::string baseName_;
    std::string prefix_;
    mode_t mode_;
    Descriptor fd_;
    std::string name_;
};

void writeAndFlush(int fd, std::string_view bytes)
{
    writeAll(fd, bytes);
    if (fsync(fd) != 0)
        failWrite(errno);
}

void replaceRegularFile(const std::string& path, std::string_view bytes, const ReplaceOptions& options)
{
    const std::string base = baseOf(path);
    if (base.empty() || base == "." || base == "..")
        failCreate(EISDIR);
    Descriptor folder(open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        failCreate(errno);

    struct stat old {};
    const bool exists = fstatat(folder.get(), base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        failCreate(errno);
    if (exists && !S_ISREG(old.st_mode))
        failCreate(S_ISDIR(old.st_mode) ? EISDIR : EEXIST);
    // Emptying the file in place, as saving always did, needed write permission on the file
    // itself; the rename needs it only on the folder.
    if (exists && faccessat(folder.get(), base.c_str(), W_OK, AT_EACCESS) != 0)
        failCreate(errno);

    removeStaleTemporaries(folder.get(), temporaryPrefix(base));
    removeStaleTemporaries(folder.get(), shortTemporaryPrefix(base));
    const mode_t mode = exists ? (old.st_mode & 0777) : 0666;
    // Declared before the temporary, so that a noted signal is delivered only once the
    // temporary is gone.
    std::optional<DeferredSignals> deferred;
    Temporary temporary(folder.get(), base, mode);
    auto writeNamed = [&] {
        // A named temporary is one a kill could leave: signals wait from before its birth.
        if (!deferred)
            deferred.emplace();
        temporary.createNamed();
        if (exists)
            fchmod(temporary.fd(), mode);
        writeAndFlush(temporary.fd(), bytes);
    };
    if (options.unnamedTemporary && temporary.openUnnamed()) {
        if (exists)
            fchmod(temporary.fd(), mode);
        writeAndFlush(temporary.fd(), bytes);
        deferred.emplace();
        if (!temporary.giveName())
            writeNamed();
    } else {
        writeNamed();
    }
    temporary.renameOver(base);
    // The rename itself reaches the disk with the folder. A folder that cannot be flushed
    // (some file systems refuse) still holds the complete new file.
    fsync(folder.get());
}

} // namespace

std::string temporaryPrefix(const std::string& baseName)
{
    std::string head = baseName;
    if (head.size() + kTemporaryExtra > kNameMax) {
        head.resize(kNameMax - kTemporaryExtra);
        // Not in the middle of a UTF-8 character: back to the start of the cut one.
        std::size_t end = head.size();
        while (end > 0 && (static_cast<unsigned char>(baseName[end]) & 0xC0) == 0x80)
            --end;
        head.resize(end);
    }
    return "." + head + shortTemporaryPrefix(baseName).substr(1);
}

std::string absoluteCleanPath(const std::string& fileName)
{
    std::string path = fileName;
    if (path.empty() || path[0] != '/') {
        std::vector<char> cwd(4096);
        while (!getcwd(cwd.data(), cwd.size())) {
            if (errno != ERANGE)
                return fileName;
            cwd.resize(cwd.size() * 2);
        }
        path = std::string(cwd.data()) + "/" + path;
    }
    std::vector<std::string> steps;
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string step = path.substr(at, end - at);
        if (step == "..") {
            if (!steps.empty())
                steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string clean;
    for (const std::string& step : steps)
        clean += "/" + step;
    return clean.empty() ? "/" : clean;
}

void replaceFileContents(const std::string& fileName, std::string_view bytes, const ReplaceOptions& options)
{
    if (fileName.empty())
        failCreate(ENOENT);
    if (fileName.find('\0') != std::string::npos)
        failCreate(EINVAL);
    const QuietWriteSignals quiet;
    struct stat st {};
    if (stat(fileName.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            failCreate(EISDIR);
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            writeStream(fileName, S_ISFIFO(st.st_mode), bytes, options);
            return;
        }
        // A block device would have its disk overwritten; a socket cannot be opened.
        if (!S_ISREG(st.st_mode))
            throw FileReplaceError(FileStage::Create, S_ISBLK(st.st_mode) ? "a block device is not written"
                                                                           : "not a file that can be written");
    } else if (errno != ENOENT) {
        failCreate(errno);
    }
    replaceRegularFile(followLinks(fileName), bytes, options);
}

} // namespace tsc
