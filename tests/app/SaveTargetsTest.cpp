// Every kind of target a name can lead to, saved by the window's save button, by
// tsccurve -o and by tsccurve --plot: what the file holds afterwards and what the user is
// told.

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/QtTestSupport.h"
#include "support/SmallDisk.h"
#include "app/Unit1.h"

namespace {

// "nobody" on Debian: whom the permission rows run as when the tests run as root.
constexpr uid_t kNobody = 65534;
// Room for the old file and a few bytes of the new one, in bytes.
constexpr rlim_t kFileSizeLimit = 2048;
const std::string kOld = "old\r\n";

enum class Writer { Window, Output, Plot };

const char* nameOf(Writer w)
{
    return w == Writer::Window ? "window save" : w == Writer::Output ? "tsccurve -o" : "tsccurve --plot";
}

// What a target row expects.
enum class Result {
    Replaced,   // the named (or linked-to) file holds the new bytes, nothing else in its folder
    Streamed,   // the new bytes went into the FIFO or device, which is still one
    NotCreated, // "cannot create"; the target and its folder unchanged
    NotWritten, // "write error"; the old file unchanged, no temporary left
};

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "(missing)";
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void put(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder's entries as the bytes they are.
std::vector<std::string> rawEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string fileType(const std::string& path, bool follow = true)
{
    struct stat st {};
    if ((follow ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0)
        return "missing";
    if (S_ISREG(st.st_mode))
        return "file";
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISFIFO(st.st_mode))
        return "fifo";
    if (S_ISCHR(st.st_mode))
        return "character device";
    if (S_ISBLK(st.st_mode))
        return "block device";
    if (S_ISLNK(st.st_mode))
        return "link";
    return "socket";
}

// A folder on a small tmpfs, filled to the last byte: a real full disk, for root only.
class FullDisk {
public:
    FullDisk()
    {
        if (!disk_.mounted())
            return;
        put(disk_.path() + "/run.png", kOld);
        const int fd = open((disk_.path() + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
        const std::string block(4096, 'f');
        while (write(fd, block.data(), block.size()) > 0) {
        }
        while (write(fd, block.data(), 1) > 0) {
        }
        close(fd);
    }
    bool mounted() const { return disk_.mounted(); }
    const std::string& path() const { return disk_.path(); }

private:
    tsc::testing::SmallDisk disk_;
};

// tsccurve and the parts it loads for -o and --plot, copied into a folder of mode 755
// under /tmp: the permission rows run them as nobody, who may not enter the checkout when
// it lies in a private folder (a home of mode 700, mktemp -d). The programs find their
// parts beside themselves. Root only; empty, with `failure` saying why, when the copy
// cannot be made.
class ProgramsForNobody {
public:
    ProgramsForNobody()
    {
        if (geteuid() != 0)
            return;
        char name[] = "/tmp/tsc-programs-XXXXXX";
        if (!mkdtemp(name)) {
            failure_ = std::string("cannot make a folder under /tmp: ") + std::strerror(errno);
            return;
        }
        folder_ = name;
        chmod(name, 0755);
        const std::string program = TSCCURVE_PATH;
        const std::string from = program.substr(0, program.rfind('/') + 1);
        for (const char* file : {"tsccurve", "tsccurve-file.so", "tsccurve-plot.so"}) {
            const std::string source = file == std::string("tsccurve") ? program : from + file;
            if (access(source.c_str(), F_OK) != 0)
                continue; // a build without the part: its rows fail as they would anyway
            std::ifstream in(source, std::ios::binary);
            std::ofstream out(folder_ + "/" + file, std::ios::binary);
            out << in.rdbuf();
            out.close();
            if (!in || !out || chmod((folder_ + "/" + file).c_str(), 0755) != 0) {
                failure_ = "cannot copy " + source + " into " + folder_;
                return;
            }
        }
        program_ = folder_ + "/tsccurve";
    }
    ~ProgramsForNobody()
    {
        if (!folder_.empty())
            std::system(("rm -rf '" + folder_ + "'").c_str());
    }
    // The copied tsccurve; "" when there is none.
    const std::string& program() const { return program_; }
    const std::string& failure() const { return failure_; }

private:
    std::string folder_;
    std::string program_;
    std::string failure_;
};

// Reads a FIFO for as long as a save writes into it.
class FifoReader {
public:
    explicit FifoReader(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_NONBLOCK))
    {
        thread_ = std::thread([this] {
            char buffer[65536];
            for (;;) {
                pollfd p{fd_, POLLIN, 0};
                poll(&p, 1, 20);
                const ssize_t n = read(fd_, buffer, sizeof buffer);
                if (n > 0)
                    bytes_.append(buffer, static_cast<std::size_t>(n));
                else if (done_)
                    return;
            }
        });
    }
    ~FifoReader()
    {
        finish();
        close(fd_);
    }
    // Everything written, once the writer has finished.
    const std::string& finish()
    {
        done_ = true;
        if (thread_.joinable())
            thread_.join();
        return bytes_;
    }

private:
    int fd_;
    std::atomic<bool> done_{false};
    std::string bytes_;
    std::thread thread_;
};

// One target: how to make it and what each writer does with it.
struct Target {
    const char* name;
    // Makes the target in `dir` and returns the name to save to; "" skips the row here
    // (not root, say).
    std::function<std::string(const std::string& dir)> make;
    Result result;
    // the reason a refused --plot names (strerror's text or the refusal's own)
    std::string reason;
    // where the new bytes go when it is not the name itself (a symbolic link's target)
    std::string savedAt;
    bool unprivileged = false;
    bool sizeLimit = false;
    bool readerOpen = false;
    // The window refuses a name the dialog cannot hand over exactly, and a FIFO nobody reads.
    bool windowRefuses = false;
    // tsccurve waits for a FIFO's reader, as a shell's ">" does: no row for it.
    bool windowOnly = false;
};

struct Outcome {
    int exitCode = 0;
    std::string message; // the error box's text, or tsccurve's lines on stderr
    std::string saved;   // a FIFO's bytes
};

class SaveTargets : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The bytes a default run saves: the window's listing, which tsccurve prints too.
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        if (child == 0) {
            dup2(pipeEnds[1], 1);
            execl(TSCCURVE_PATH, TSCCURVE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            listing_.append(buffer, static_cast<std::size_t>(n));
        close(pipeEnds[0]);
        waitpid(child, nullptr, 0);
        ASSERT_EQ(listing_.size(), 3208u);
        nobodysPrograms_ = new ProgramsForNobody;
    }
    static void TearDownTestSuite()
    {
        delete nobodysPrograms_;
        nobodysPrograms_ = nullptr;
    }

    Outcome saveInWindow(const std::string& name, const Target& t)
    {
        TForm1 form(testApplication());
        StopBoxRecorder boxes;
        QTest::mouseClick(form.Button1, Qt::LeftButton);
        const QString dialogName = QFile::decodeName(name.c_str());
        form.SaveDialog1->setRunner([&](QFileDialog& dialog) {
            dialog.selectFile(dialogName);
            return int(QDialog::Accepted);
        });
        rlimit savedLimit{};
        getrlimit(RLIMIT_FSIZE, &savedLimit);
        if (t.sizeLimit) {
            rlimit limit = savedLimit;
            limit.rlim_cur = kFileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The file-system identity alone: the process stays root for the rest.
        const bool switchUser = t.unprivileged && geteuid() == 0;
        if (switchUser) {
            setfsgid(kNobody);
            setfsuid(kNobody);
        }
        QTest::mouseClick(form.Button2, Qt::LeftButton);
        if (switchUser) {
            setfsuid(0);
            setfsgid(0);
        }
        setrlimit(RLIMIT_FSIZE, &savedLimit);
        Outcome o;
        EXPECT_EQ(form.Memo1->Lines.Text(), listing_);
        for (const ShownBox& box : boxes.boxes)
            o.message += box.text.toStdString();
        o.exitCode = boxes.boxes.empty() ? 0 : 1;
        return o;
    }

    static Outcome runTsccurve(const std::vector<std::string>& args, const Target& t)
    {
        const bool asNobody = t.unprivileged && geteuid() == 0;
        const std::string program = asNobody ? nobodysPrograms_->program() : std::string(TSCCURVE_PATH);
        char errName[] = "/tmp/tsc-err-XXXXXX";
        const int errFd = mkstemp(errName);
        const int nullFd = open("/dev/null", O_RDWR);
        const pid_t child = fork();
        if (child == 0) {
            dup2(nullFd, 0);
            dup2(nullFd, 1);
            dup2(errFd, 2);
            if (t.sizeLimit) {
                const rlimit limit{kFileSizeLimit, kFileSizeLimit};
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            if (asNobody && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(126);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            char lang[] = "LANG=C";
            char platform[] = "QT_QPA_PLATFORM=offscreen";
            char* env[] = {lang, platform, nullptr};
            execve(program.c_str(), argv.data(), env);
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        close(errFd);
        close(nullFd);
        Outcome o;
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Only tsccurve's own lines: Qt's notices about a bare machine say nothing here.
        std::ifstream err(errName);
        for (std::string line; std::getline(err, line);)
            if (line.rfind("tsccurve: ", 0) == 0)
                o.message += line + "\n";
        std::remove(errName);
        return o;
    }

    static std::string listing_;
    static ProgramsForNobody* nobodysPrograms_;
};

std::string SaveTargets::listing_;
ProgramsForNobody* SaveTargets::nobodysPrograms_ = nullptr;

// `dir` made reachable for nobody, as a user's own folder is for its user.
std::string openToAll(const QTemporaryDir& dir)
{
    const std::string path = QFile::encodeName(dir.path()).toStdString();
    chmod(path.c_str(), 0755);
    return path;
}

Target row(const char* name, std::function<std::string(const std::string&)> make, Result result,
           std::string reason = "", std::string savedAt = "")
{
    Target t{name, std::move(make), result, std::move(reason), std::move(savedAt)};
    return t;
}

std::vector<Target> targets(const FullDisk& disk)
{
    const std::string longName = std::string(250, 'q') + ".png";
    std::vector<Target> rows = {
        row("an existing file", [](const std::string& d) { put(d + "/run.png", kOld); return d + "/run.png"; },
         Result::Replaced),
        row("a name of 254 bytes", [=](const std::string& d) { put(d + "/" + longName, kOld); return d + "/" + longName; },
         Result::Replaced),
        row("a name that is not UTF-8", [](const std::string& d) { return d + "/a\xff" "b.png"; }, Result::Replaced),
        row("a FIFO being read",
         [](const std::string& d) { mkfifo((d + "/pipe.png").c_str(), 0600); return d + "/pipe.png"; },
         Result::Streamed),
        row("a FIFO nobody reads",
         [](const std::string& d) { mkfifo((d + "/pipe.png").c_str(), 0600); return d + "/pipe.png"; },
         Result::NotCreated, "no process reads from the FIFO"),
        row("a character device (a link to /dev/null)",
         [](const std::string& d) { symlink("/dev/null", (d + "/null.png").c_str()); return d + "/null.png"; },
         Result::Streamed),
        row("a symbolic link to a file",
         [](const std::string& d) {
             mkdir((d + "/results").c_str(), 0755);
             put(d + "/results/run.png", kOld);
             symlink("results/run.png", (d + "/latest.png").c_str());
             return d + "/latest.png";
         },
         Result::Replaced, "", "results/run.png"),
        row("a folder", [](const std::string& d) { mkdir((d + "/plots.png").c_str(), 0755); return d + "/plots.png"; },
         Result::NotCreated, "Is a directory"),
        row("a read-only folder",
         [](const std::string& d) {
             mkdir((d + "/locked").c_str(), 0555);
             return d + "/locked/run.png";
         },
         Result::NotCreated, "Permission denied"),
        row("a socket",
         [](const std::string& d) {
             const int s = socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un a{};
             a.sun_family = AF_UNIX;
             const std::string p = d + "/socket.png";
             p.copy(a.sun_path, sizeof a.sun_path - 1);
             bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
             close(s);
             return p;
         },
         Result::NotCreated, "not a file that can be written"),
        row("a block device",
         [](const std::string& d) {
             if (geteuid() != 0)
                 return std::string();
             mknod((d + "/disk.png").c_str(), S_IFBLK | 0600, makedev(7, 200));
             return d + "/disk.png";
         },
         Result::NotCreated, "a block device is not written"),
        row("a full disk",
         [&disk](const std::string&) { return disk.mounted() ? disk.path() + "/run.png" : std::string(); },
         Result::NotWritten, "No space left on device"),
        row("a file-size limit", [](const std::string& d) { put(d + "/run.png", kOld); return d + "/run.png"; },
         Result::NotWritten, "File too large"),
    };
    rows[2].windowRefuses = true;
    rows[3].readerOpen = true;
    rows[4].windowRefuses = true;
    rows[4].windowOnly = true;
    rows[8].unprivileged = true;
    rows[12].sizeLimit = true;
    return rows;
}

TEST_F(SaveTargets, EachTargetHoldsTheOldOrTheNewBytesAndFailuresAreTold)
{
    const FullDisk disk;
    for (const Writer writer : {Writer::Window, Writer::Output, Writer::Plot}) {
        for (const Target& t : targets(disk)) {
            if (t.windowOnly && writer != Writer::Window)
                continue;
            if (t.unprivileged && writer != Writer::Window && geteuid() == 0 &&
                nobodysPrograms_->program().empty()) {
                std::printf("SaveTargets: skipped \"%s, %s\": %s\n", t.name, nameOf(writer),
                            nobodysPrograms_->failure().c_str());
                continue;
            }
            QTemporaryDir dir;
            const std::string folder = openToAll(dir);
            const std::string name = t.make(folder);
            if (name.empty())
                continue;
            const std::string where = std::string(t.name) + ", " + nameOf(writer);
            // What was there: the target, its folder.
            const std::string targetFolder = name.substr(0, name.rfind('/'));
            const std::vector<std::string> before = rawEntries(targetFolder);
            const std::string typeBefore = fileType(name);
            const std::string savedPath = t.savedAt.empty() ? name : folder + "/" + t.savedAt;
            const std::string oldBytes = fileType(savedPath) == "file" ? slurp(savedPath) : std::string();

            std::unique_ptr<FifoReader> reader;
            if (t.readerOpen)
                reader = std::make_unique<FifoReader>(name);
            Outcome o;
            if (writer == Writer::Window)
                o = saveInWindow(name, t);
            else if (writer == Writer::Output)
                o = runTsccurve({"-o", name}, t);
            else
                o = runTsccurve({"--plot", name}, t);
            const std::string streamed = reader ? reader->finish() : std::string();

            Result result = t.result;
            if (writer == Writer::Window && t.windowRefuses)
                result = Result::NotCreated;
            // The name as the window's dialog hands it over: bytes it cannot show are U+FFFD.
            const std::string shownName = writer == Writer::Window ? QFile::decodeName(name.c_str()).toStdString() : name;
            std::string message;
            if (result == Result::NotCreated) {
                if (writer == Writer::Window)
                    message = "ファイル " + shownName + " を作成できません.";
                else if (writer == Writer::Output)
                    message = "tsccurve: ファイル " + name + " を作成できません.\n";
                else
                    message = "tsccurve: cannot create '" + name + "': " + t.reason + "\n";
            } else if (result == Result::NotWritten) {
                if (writer == Writer::Window)
                    message = "ストリームへの書き込みエラー.";
                else if (writer == Writer::Output)
                    message = "tsccurve: ストリームへの書き込みエラー.\n";
                else
                    message = "tsccurve: cannot write '" + name + "': " + t.reason + "\n";
            }
            EXPECT_EQ(o.message, message) << where;
            EXPECT_EQ(o.exitCode, message.empty() ? 0 : 1) << where;

            const auto isNew = [&](const std::string& bytes) {
                return writer == Writer::Plot ? bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0 && bytes.size() > 4096
                                              : bytes == listing_;
            };
            const std::vector<std::string> after = rawEntries(targetFolder);
            switch (result) {
            case Result::Replaced: {
                EXPECT_TRUE(isNew(slurp(savedPath))) << where;
                std::vector<std::string> expected = before;
                const std::string base = savedPath.substr(savedPath.rfind('/') + 1);
                if (std::find(expected.begin(), expected.end(), base) == expected.end() && t.savedAt.empty()) {
                    expected.push_back(base);
                    std::sort(expected.begin(), expected.end());
                }
                EXPECT_EQ(after, expected) << where;
                if (!t.savedAt.empty()) {
                    EXPECT_EQ(fileType(name, false), "link") << where;
                    EXPECT_EQ(rawEntries(folder + "/results"), std::vector<std::string>{"run.png"}) << where;
                }
                break;
            }
            case Result::Streamed:
                if (reader) {
                    EXPECT_TRUE(isNew(streamed)) << where;
                }
                EXPECT_EQ(fileType(name), typeBefore) << where;
                EXPECT_EQ(after, before) << where;
                break;
            case Result::NotCreated:
            case Result::NotWritten:
                EXPECT_EQ(fileType(name), typeBefore) << where;
                if (typeBefore == "file") {
                    EXPECT_EQ(slurp(name), oldBytes) << where;
                }
                EXPECT_EQ(after, before) << where;
                break;
            }
            chmod((folder + "/locked").c_str(), 0755);
            // QTemporaryDir cannot remove a name that is not valid in the locale's encoding.
            if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
                unlink(name.c_str());
        }
    }
}

} // namespace
