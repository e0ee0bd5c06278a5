// Replacing a file: the temporary's name, stale temporaries, special files, and saves
// killed part-way.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/QStringPrinter.h"
#include "output/FileReplacement.h"

namespace tsc {
namespace {

// The text for a file that cannot be opened keeps a missing file apart from an empty one.
std::string bytesOf(const std::string& path)
{
    QFile file(QFile::decodeName(path.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return "(missing)";
    return file.readAll().toStdString();
}

// Hidden is needed because the temporaries' names begin with a dot, and System to list FIFOs and
// sockets. Sorting by name lets the tests compare whole lists.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// What a replacement did: "" when it succeeded, else its stage and reason.
std::string outcome(const std::string& name, const std::string& bytes, const ReplaceOptions& options = {})
{
    // Only FileReplaceError is turned into text; an exception of another type goes on to the test
    // and fails it.
    try {
        replaceFileContents(name, bytes, options);
        return "";
    } catch (const FileReplaceError& e) {
        return std::string(e.stage() == FileStage::Create ? "Create: " : "Write: ") + e.what();
    }
}

class FileReplacement : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    std::string path(const std::string& name) const { return QFile::encodeName(dir_.path()).toStdString() + "/" + name; }

    QTemporaryDir dir_;
};

TEST(TemporaryPrefix, LeavesRoomInTheLongestName)
{
    // A dot, the name, "~", eight hex digits, "~". Six more characters complete a temporary's
    // name, so it is 1 + 1 + 8 + 1 + 6 = 17 longer than the file's.
    EXPECT_EQ(temporaryPrefix("run1"), ".run1~5c335521~");
    for (std::size_t length : {1u, 200u, 238u, 239u, 249u, 255u}) {
        const std::string name(length, 'q');
        const std::string prefix = temporaryPrefix(name);
        // 200 gives 217 and 238 gives just 255, the usual limit for a name in bytes. From 239 on
        // the name is cut to its first 238 bytes, and the total stays at 255.
        EXPECT_EQ(prefix.size() + 6, std::min<std::size_t>(length + 17, 255)) << length;
        EXPECT_EQ(prefix.substr(1, std::min<std::size_t>(length, 238)), name.substr(0, 238)) << length;
    }
    // the hash tells apart names that agree in the part kept
    EXPECT_NE(temporaryPrefix(std::string(250, 'q') + "a"), temporaryPrefix(std::string(250, 'q') + "b"));
    // cut before a character, not inside one: 237 ASCII bytes, then 結 (3 bytes)
    const std::string japanese = std::string(237, 'q') + "結果結果";
    // The dot, 237 letters and the "~" make 239 bytes. One byte of room is left over, which the
    // three-byte character cannot use.
    EXPECT_EQ(temporaryPrefix(japanese).substr(0, 239), "." + std::string(237, 'q') + "~");
}

TEST(AbsoluteCleanPath, MakesTheNameAbsoluteWithoutDotSteps)
{
    const std::string cwd = QFile::encodeName(QDir::currentPath()).toStdString();
    // ".." at the root stays at the root. The byte ff in the last row is not valid UTF-8 and comes
    // back intact only if the name is handled as bytes.
    const std::pair<std::string, std::string> rows[] = {
        {"/a//b/./c/", "/a/b/c"},
        {"/a/b/../c", "/a/c"},
        {"/../a", "/a"},
        {"/", "/"},
        {"run1", cwd + "/run1"},
        {"out/../run1", cwd + "/run1"},
        {"a\xff" "b", cwd + "/a\xff" "b"},
    };
    for (const auto& [name, clean] : rows)
        EXPECT_EQ(absoluteCleanPath(name), clean) << name;
}

TEST_F(FileReplacement, NamedTemporaryLeavesNothingElse)
{
    ReplaceOptions named;
    named.unnamedTemporary = false;
    ASSERT_EQ(outcome(path("run1"), "old"), "");
    EXPECT_EQ(outcome(path("run1"), "new\r\n", named), "");
    // The line end has to arrive byte for byte, with no translation.
    EXPECT_EQ(bytesOf(path("run1")), "new\r\n");
    EXPECT_EQ(entries(dir_.path()), QStringList{"run1"});
}

TEST_F(FileReplacement, NextSaveRemovesAStaleTemporaryButNotALiveOne)
{
    // A temporary is known by this prefix and exactly six characters after it, so the first two
    // names below qualify and the third does not.
    const std::string prefix = temporaryPrefix("run1");
    const std::string stale = prefix + "Ab12Cd";
    const std::string live = prefix + "Zz98Yx";
    const std::string notOurs = prefix + "toolong"; // seven characters after the prefix
    for (const std::string& name : {stale, live, notOurs, std::string("run1")}) {
        QFile file(QFile::decodeName(path(name).c_str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A save still writing holds a lock on its temporary.
    const int liveFd = open(path(live).c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    // flock belongs to the open file description, so this lock also holds against a descriptor
    // that the save opens in this same process.
    ASSERT_EQ(flock(liveFd, LOCK_EX), 0);

    // The first round, without a named temporary of its own, has to remove the stale file; both
    // rounds have to spare the locked one.
    for (const bool unnamed : {true, false}) {
        ReplaceOptions options;
        options.unnamedTemporary = unnamed;
        EXPECT_EQ(outcome(path("run1"), "new", options), "");
    }
    EXPECT_EQ(entries(dir_.path()), (QStringList{QString::fromStdString(live), QString::fromStdString(notOurs), "run1"}));
    // Closing the only descriptor drops the lock, which makes this temporary stale, and the next
    // save clears it away.
    close(liveFd);
    EXPECT_EQ(outcome(path("run1"), "newer"), "");
    EXPECT_EQ(entries(dir_.path()), (QStringList{QString::fromStdString(notOurs), "run1"}));
}

TEST_F(FileReplacement, NameTooLongForATemporaryBesideItIsReplaced)
{
    // 238 is the longest name kept whole in the temporary's name, 255 the longest a file can have.
    for (const std::size_t length : {238u, 249u, 255u}) {
        const std::string name(length, 'q');
        ASSERT_EQ(outcome(path(name), "old"), "") << length;
        EXPECT_EQ(outcome(path(name), "new"), "") << length;
        EXPECT_EQ(bytesOf(path(name)), "new") << length;
        EXPECT_EQ(entries(dir_.path()).size(), 1) << length;
        // Empties the folder, so that the count of one holds for the next length too.
        unlink(path(name).c_str());
    }
    EXPECT_EQ(outcome(path(std::string(256, 'q')), "new"), "Create: File name too long");
    // The failed save must leave no temporary behind.
    EXPECT_EQ(entries(dir_.path()), QStringList{});
}

TEST_F(FileReplacement, SpecialFilesAreWrittenInPlaceOrRefused)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    ReplaceOptions noWaiting;
    // Without waiting, a FIFO that nobody has open for reading is an error at once, where opening
    // it would otherwise block.
    noWaiting.waitForReader = false;
    EXPECT_EQ(outcome(path("fifo"), "x", noWaiting), "Create: no process reads from the FIFO");

    // read while the save writes: more than a pipe holds
    const std::string big(256 * 1024, '7');
    std::string read;
    std::thread reader([&] {
        const int fd = open(path("fifo").c_str(), O_RDONLY);
        char buffer[65536];
        // read returns 0 once the writer has closed its end, which ends the loop, as an error
        // does.
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            read.append(buffer, static_cast<std::size_t>(n));
        close(fd);
    });
    // Waiting is not turned off here, since the thread may not have opened the FIFO yet.
    EXPECT_EQ(outcome(path("fifo"), big), "");
    reader.join();
    EXPECT_EQ(read, big);

    // a reader that goes away: a write error, not a silent SIGPIPE death
    const int early = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(early, 0);
    std::thread leaver([&] {
        // Nobody reads, so the save fills the pipe and stalls with most of the data unwritten;
        // closing the last reader then makes its write fail.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        close(early);
    });
    EXPECT_EQ(outcome(path("fifo"), big, noWaiting), "Write: Broken pipe");
    leaver.join();

    struct stat st {};
    ASSERT_EQ(stat(path("fifo").c_str(), &st), 0);
    // Still a FIFO: it was written in place, not renamed over by an ordinary file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    EXPECT_EQ(outcome("/dev/null", "x"), "");
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));

    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path("socket");
    // The address holds a path of limited length, so a long temporary folder stops the test here.
    // The zeroed structure supplies the terminator that copy() does not write.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(outcome(socketPath, "x"), "Create: not a file that can be written");
    close(sock);

    // Making a device node takes root's rights, so other users skip this check.
    if (geteuid() == 0) {
        ASSERT_EQ(mknod(path("disk").c_str(), S_IFBLK | 0600, makedev(7, 200)), 0);
        EXPECT_EQ(outcome(path("disk"), "x"), "Create: a block device is not written");
    }
    EXPECT_EQ(outcome(dir_.path().toStdString(), "x"), "Create: Is a directory");
}

// A save of a large file in a child, killed after `delay`: what the file and its folder
// hold afterwards.
struct Killed {
    std::string contents;
    QStringList entries;
};

Killed killSave(const std::string& file, const QString& folder, const std::string& bytes, int signal,
                std::chrono::microseconds delay, const ReplaceOptions& options)
{
    const pid_t child = fork();
    if (child == 0) {
        // The child starts from the default action for SIGTERM, whatever the test process had set.
        std::signal(SIGTERM, SIG_DFL);
        replaceFileContents(file, bytes, options);
        // _exit skips the exit handlers and buffered output copied from the parent; returning
        // instead would run the rest of the test a second time in the child.
        _exit(0);
    }
    std::this_thread::sleep_for(delay);
    // A child that has already finished stays a zombie until waitpid, so its process ID cannot
    // have passed to another process.
    kill(child, signal);
    int status = 0;
    // Waits until the child is gone, so nothing changes the folder while it is read.
    waitpid(child, &status, 0);
    return {bytesOf(file), entries(folder)};
}

TEST_F(FileReplacement, KilledSaveLeavesTheOldOrTheNewFile)
{
    const std::string file = path("run1");
    const std::string oldBytes(4 << 20, 'o');
    const std::string newBytes(4 << 20, 'n');
    ASSERT_EQ(outcome(file, oldBytes), "");
    const auto start = std::chrono::steady_clock::now();
    // One undisturbed save is timed to scale the delays: if it took 2000 µs, 30% means a kill
    // after 600 µs.
    ASSERT_EQ(outcome(file, newBytes), "");
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string stale = temporaryPrefix("run1");

    for (const bool unnamed : {true, false}) {
        ReplaceOptions options;
        options.unnamedTemporary = unnamed;
        for (const int signal : {SIGTERM, SIGKILL}) {
            // from before the first byte to after the rename
            for (const int percent : {0, 10, 30, 50, 70, 90, 110}) {
                const std::string where = std::string(unnamed ? "unnamed" : "named") +
                                          (signal == SIGTERM ? " SIGTERM at " : " SIGKILL at ") +
                                          std::to_string(percent) + "%";
                // Puts the old contents back, so that each round can tell the old file from the
                // new.
                ASSERT_EQ(outcome(file, oldBytes), "");
                const Killed k = killSave(file, dir_.path(), newBytes, signal, took * percent / 100, options);
                // A short or mixed file matches neither. EXPECT_TRUE also keeps a failure from
                // printing strings of 4 MiB.
                EXPECT_TRUE(k.contents == oldBytes || k.contents == newBytes) << where;
                QStringList strays = k.entries;
                strays.removeAll("run1");
                if (signal == SIGTERM) {
                    // SIGTERM may leave no temporary at all, not even one with a name.
                    EXPECT_EQ(strays, QStringList{}) << where;
                    continue;
                }
                // SIGKILL cannot be caught: a temporary may stay, which the next save removes.
                for (const QString& stray : strays)
                    EXPECT_TRUE(stray.startsWith(QString::fromStdString(stale)) && stray.size() == int(stale.size()) + 6)
                        << where << ": " << stray.toStdString();
                EXPECT_EQ(outcome(file, "x"), "") << where;
                EXPECT_EQ(entries(dir_.path()), QStringList{"run1"}) << where;
            }
        }
    }
}

} // namespace
} // namespace tsc
