// The result file: its bytes, its errors and the atomic replacement of an earlier result.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/QStringPrinter.h"
#include "support/SmallDisk.h"
#include "calc/Calculation.h"
#include "calc/Exceptions.h"
#include "output/ListingLine.h"
#include "output/ResultFile.h"

namespace tsc {
namespace {

// "nobody" on Debian: the user the permission cases run as when the tests run as root.
constexpr uid_t kNobody = 65534;

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A file that cannot be
// opened marks the test as failed and yields empty bytes.
QByteArray contents(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Creates or truncates the file. A failed ASSERT here leaves this helper, not the test that called
// it.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Hidden and system entries are included so that a leftover temporary with a dot name, or a
// dangling link, shows up in the comparison. Sorting by name makes the list comparable with a
// literal one.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

// What a save did: "" when it succeeded, else the failure's class and message.
std::string outcome(const std::function<void()>& save)
{
    // Handlers are tried in order, so the specific classes stand before Exception; otherwise a
    // class derived from it would be reported under the general name. Other exception types pass
    // through to the caller.
    try {
        save();
        return "";
    } catch (const EFCreateError& e) {
        return "EFCreateError: " + e.message();
    } catch (const EWriteError& e) {
        return "EWriteError: " + e.message();
    } catch (const Exception& e) {
        return "Exception: " + e.message();
    }
}

std::string cannotCreate(const QString& path)
{
    return "EFCreateError: ファイル " + path.toStdString() + " を作成できません";
}

// Runs f as a user without root's exemption from permission bits: as it is when the tests
// do not run as root, in a child running as nobody when they do. Returns f's outcome.
std::string unprivileged(const std::function<std::string()>& f)
{
    // As root, f runs in a forked copy of the process, so what it changes in memory is lost,
    // including failures recorded by EXPECT inside it. It must therefore report by its returned
    // string, which comes back through the pipe.
    if (geteuid() != 0)
        return f();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return "pipe failed";
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::string result = "cannot become nobody";
        // The order matters: groups and group id are changed while the process is still root,
        // because after setuid it no longer has the right. If a step fails, f is not run and the
        // prepared text makes the caller's comparison fail.
        if (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0)
            result = f();
        const ssize_t written = write(pipeEnds[1], result.data(), result.size());
        // _exit ends the child here, without running the exit handlers or flushing the stdio
        // buffers it copied from the parent.
        _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The parent has to close its own write end, or read would never see the end of the data and
    // the loop below would wait forever.
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    // Collects the result in pieces of up to 512 bytes; read returns 0 once the child has closed
    // its end.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

// Gives each test a fresh temporary folder, since gtest builds a new fixture object per test; the
// folder is removed with the object.
class ResultFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with paths in a
    // folder that was not created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

struct SavedText {
    const char* name;
    QString text;
    QByteArray bytes;
};

TEST_F(ResultFile, HoldsTheTextByteForByte)
{
    // The cases save to the same name in turn, so later ones also replace the result before them.
    // The emptied box must leave an existing file of zero bytes, because contents() fails on a
    // missing one.
    const SavedText cases[] = {
        {"the box before any calculation", "\r\n", "\r\n"},
        {"an emptied box", "", ""},
        {"one calculated line", "200       -3.5E-13\r\n", "200       -3.5E-13\r\n"},
        {"a typed last line without Enter", "200       -3.5E-13\r\nnote", "200       -3.5E-13\r\nnote"},
        {"line ends as they are, none converted", "a\nb\rc\r\n\r\n", "a\nb\rc\r\n\r\n"},
    };
    for (const SavedText& c : cases) {
        saveResultText(path("run1"), c.text);
        EXPECT_EQ(contents(path("run1")), c.bytes) << c.name;
    }
}

TEST_F(ResultFile, HoldsTheCalculatedListingLineForLine)
{
    std::string listing;
    int lines = 0;
    CalculationState state;
    // Fills the state that computeCurve reads, so it has to come first.
    readParameters(state, initialParameterTexts(), ".");
    computeCurve(
        state,
        [&](const CurvePoint& p) {
            listing += listingLine(p, ".");
            listing += kLineEnd;
            ++lines;
        },
        {});
    // The initial parameters give 101 points, from 200 to 400 as the first and last lines below
    // show.
    ASSERT_EQ(lines, 101);

    saveResultText(path("run1"), QString::fromStdString(listing));

    const QByteArray saved = contents(path("run1"));
    EXPECT_EQ(saved.toStdString(), listing);
    // One CR LF for each line: none was lost, doubled or converted on the way through QString and
    // the encoding.
    EXPECT_EQ(saved.count("\r\n"), 101);
    EXPECT_TRUE(saved.startsWith("200       1.09217606917006E-18\r\n"));
    EXPECT_TRUE(saved.endsWith("\r\n400       2.57068216275451E-10\r\n"));
}

TEST_F(ResultFile, ReplacesALongerOldFileWithoutTrailingBytes)
{
    // Overwriting in place without truncating would leave 4998 of these bytes behind the new two.
    put(path("run1"), QByteArray(5000, 'x'));
    saveResultText(path("run1"), "\r\n");
    EXPECT_EQ(contents(path("run1")), "\r\n");
}

TEST_F(ResultFile, UsesTheNameExactlyAndLeavesNothingElse)
{
    // No extension is added, a trailing dot is not cut off and a space is kept.
    for (const QString name : {"run1", "run1.", "run 1.txt"}) {
        // A folder of its own for each name, so that the listing must hold exactly that one entry.
        QTemporaryDir dir;
        saveResultText(dir.filePath(name), "\r\n");
        EXPECT_EQ(entries(dir.path()), QStringList{name}) << name.toStdString();
    }
}

TEST_F(ResultFile, EncodesInTheLocalesEncoding)
{
    struct Case {
        const char* codec;
        QString text;
        QByteArray bytes;
    };
    // The two characters take three bytes each in UTF-8 and two each in Shift_JIS. ISO-8859-1 has
    // neither, so each becomes one question mark and no error is raised.
    const Case cases[] = {
        {"UTF-8", "200       1.09E-18\r\n", "200       1.09E-18\r\n"},
        {"Shift_JIS", "200       1.09E-18\r\n", "200       1.09E-18\r\n"},
        {"UTF-8", "結果\r\n", "\xE7\xB5\x90\xE6\x9E\x9C\r\n"},
        {"Shift_JIS", "結果\r\n", "\x8C\x8B\x89\xCA\r\n"},
        {"ISO-8859-1", "結果", "??"},
    };
    // Qt keeps this codec for the whole process, so the earlier one is put back after the loop for
    // the tests that follow.
    QTextCodec* const userCodec = QTextCodec::codecForLocale();
    for (const Case& c : cases) {
        QTextCodec* codec = QTextCodec::codecForName(c.codec);
        ASSERT_NE(codec, nullptr) << c.codec;
        QTextCodec::setCodecForLocale(codec);
        EXPECT_EQ(localeBytes(c.text), c.bytes) << c.codec << " " << c.text.toStdString();
    }
    QTextCodec::setCodecForLocale(userCodec);
}

TEST_F(ResultFile, UncreatableNameIsReportedByItsFullPath)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
    const QString longName(300, 'n');
    struct Case {
        const char* name;
        QString given;
        QString reported;
    };
    // The last row shows that a relative name is reported as an absolute path with ".." resolved:
    // "missing/../missing/run1" becomes "missing/run1" below the working directory. It relies on
    // there being no folder "missing" there.
    const Case cases[] = {
        {"missing folder", path("missing/run1"), path("missing/run1")},
        {"a folder of that name", path("folder"), path("folder")},
        {"a name too long", path(longName), path(longName)},
        {"relative, with ..", "missing/../missing/run1", QDir::current().filePath("missing/run1")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outcome([&] { saveResultText(c.given, "\r\n"); }), cannotCreate(c.reported)) << c.name;
    }
    // The failed saves must leave no temporary behind, neither beside the target nor inside the
    // folder that bears its name.
    EXPECT_EQ(entries(dir_.path()), QStringList{"folder"});
    EXPECT_EQ(entries(path("folder")), QStringList{});
}

TEST_F(ResultFile, FolderWithoutWritePermissionIsReported)
{
    // QTemporaryDir makes its folder accessible to the owner alone. Others need the search
    // permission to reach "locked", or the save would fail for a different reason than the one
    // tested.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("locked"));
    ASSERT_EQ(chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);

    // outcome() runs inside unprivileged(), so the exception is turned into text within the child,
    // the one form that can cross the pipe.
    EXPECT_EQ(unprivileged([&] { return outcome([&] { saveResultText(path("locked/new"), "\r\n"); }); }),
              cannotCreate(path("locked/new")));
    EXPECT_EQ(entries(path("locked")), QStringList{});
    chmod(QFile::encodeName(path("locked")).constData(), 0755);
}

TEST_F(ResultFile, ReadOnlyFileIsNotReplaced)
{
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ExeGroup | QFile::ExeOther));
    ASSERT_TRUE(QDir(dir_.path()).mkdir("open"));
    put(path("open/run1"), "old result\r\n");
    const QByteArray folder = QFile::encodeName(path("open"));
    const QByteArray file = QFile::encodeName(path("open/run1"));
    // As root, the test hands folder and file to nobody, so that the child may create and rename
    // entries there. The file's own mode is then the one obstacle left.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.constData(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(file.constData(), kNobody, kNobody), 0);
    }
    // Renaming over a file needs write permission on the folder, not on the file, so the system
    // alone would let a read-only result be replaced. The save has to refuse it itself.
    ASSERT_EQ(chmod(file.constData(), 0444), 0);

    EXPECT_EQ(unprivileged([&] { return outcome([&] { saveResultText(path("open/run1"), "\r\n"); }); }),
              cannotCreate(path("open/run1")));
    EXPECT_EQ(contents(path("open/run1")), "old result\r\n");
    EXPECT_EQ(entries(path("open")), QStringList{"run1"});
}

TEST_F(ResultFile, KeepsThePermissionBitsOfTheOldFile)
{
    put(path("run1"), "old");
    const QByteArray file = QFile::encodeName(path("run1"));
    // 0604 differs from what a new file gets under the common umask 022 (0644), so finding it
    // afterwards shows that the bits were taken from the old file.
    ASSERT_EQ(chmod(file.constData(), 0604), 0);
    saveResultText(path("run1"), "\r\n");
    struct stat st {};
    ASSERT_EQ(stat(file.constData(), &st), 0);
    // The mask removes the file type from st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

TEST_F(ResultFile, SymbolicLinkKeepsPointingAtTheSavedFile)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("results"));
    put(path("results/run1"), "old result\r\n");
    struct Case {
        const char* name;
        QString link;
        QString target; // as the link holds it
        QString saved;
    };
    const Case cases[] = {
        {"to an existing file", path("latest"), "results/run1", path("results/run1")},
        {"to a file not yet there", path("next"), "results/run2", path("results/run2")},
    };
    for (const Case& c : cases) {
        // The link stores the relative target as given, and it is resolved from the link's own
        // folder: "latest" leads to results/run1 below the temporary folder, whatever the working
        // directory is.
        ASSERT_TRUE(QFile::link(c.target, c.link)) << c.name;
        saveResultText(c.link, "\r\n");
        // Renaming a temporary over the link itself would turn it into a plain file, and
        // symLinkTarget would then be empty.
        EXPECT_EQ(QFileInfo(c.link).symLinkTarget(), c.saved) << c.name;
        EXPECT_EQ(contents(c.saved), "\r\n") << c.name;
    }
    // run2 was created through a link that pointed at nothing, and no temporary stayed beside
    // either target.
    EXPECT_EQ(entries(path("results")), (QStringList{"run1", "run2"}));
}

// A limit on the size of the files the process writes: the write beyond it raises SIGXFSZ,
// which ends the process unless the save turns it into the failed write it is (EFBIG), as
// for a full disk. Needs no privilege.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Sets the default action, which ends the process. Had the signal been inherited as
        // ignored, the write would simply fail and the save's own handling would go untested.
        oldHandler_ = std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit = saved_;
        // Lowers the soft limit alone; with the hard limit unchanged, the destructor may raise it
        // again without privilege.
        limit.rlim_cur = bytes;
        set_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Limit and handler belong to the whole process and would otherwise affect the tests that run
    // later.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    // False when setrlimit failed; the test must check it, or a save without a limit would be
    // mistaken for a wrong outcome.
    bool set() const { return set_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
    bool set_ = false;
};

// Expects that the caller has already limited the space: the 12 bytes of the old file must fit and
// the 256 KiB listing must not. The file can be created, so the failure is an EWriteError, whose
// message carries no path.
void expectFailedWriteKeepsTheOldFile(const QString& folder)
{
    const QString file = QDir(folder).filePath("run1");
    put(file, "old result\r\n");
    const QByteArray listing(256 * 1024, '7');

    EXPECT_EQ(outcome([&] { saveResultBytes(QFile::encodeName(file).toStdString(), listing); }),
              "EWriteError: ストリームへの書き込みエラー");
    EXPECT_EQ(contents(file), "old result\r\n");
    EXPECT_EQ(entries(folder), QStringList{"run1"});
}

TEST_F(ResultFile, FullDiskLeavesTheOldFileAndNoTemporary)
{
    // A folder on a small tmpfs that fills up: a real full disk, for root only.
    const testing::SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "needs root and tmpfs to fill a disk";
    expectFailedWriteKeepsTheOldFile(QString::fromStdString(disk.path()));
}

TEST_F(ResultFile, CutShortWriteLeavesTheOldFileAndNoTemporary)
{
    // In force until the test ends. 16 KiB cuts the 256 KiB listing short after its first part,
    // and reading the old file back is not affected.
    const FileSizeLimit limit(16 * 1024);
    ASSERT_TRUE(limit.set());
    expectFailedWriteKeepsTheOldFile(dir_.path());
}

} // namespace
} // namespace tsc
