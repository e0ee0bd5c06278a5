// tsccurve -o: the listing saved through the result file, with its errors.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "support/QStringPrinter.h"
#include "cli/TsccurveOptions.h"

namespace tsc {
namespace {

// The streams stay raw bytes, so line ends and UTF-8 messages are compared exactly as written.
struct ProgramRun {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the program to its end with LANG as the one variable set here, so the caller's own locale
// settings cannot change the decimal sign or the messages.
ProgramRun tsccurve(const QStringList& args)
{
    QProcess process;
    QProcessEnvironment env;
    env.insert("LANG", "C.UTF-8");
    process.setProcessEnvironment(env);
    process.start(TSCCURVE_PATH, args);
    // -1 means no time limit: a program that hangs also hangs the test. The wait returns false too
    // if the program could not be started.
    EXPECT_TRUE(process.waitForFinished(-1));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    // EXPECT and not ASSERT, since ASSERT returns without a value and so works in void functions
    // only.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

TEST(TsccurveOptions, OutputFileByShortOrLongOption)
{
    const std::vector<std::vector<std::string>> cases = {
        {"-o", "run1"}, {"--output", "run1"}, {"--output=run1"}, {"--te", "300", "-o", "run1"}};
    for (const auto& args : cases)
        EXPECT_EQ(parseTsccurveOptions(args).outputFile, "run1") << args[0];
    EXPECT_FALSE(parseTsccurveOptions({}).outputFile.has_value());
    EXPECT_THROW(parseTsccurveOptions({"-o"}), UsageError);
    // The "=" form belongs to the long option; -o takes its value from the next argument.
    EXPECT_THROW(parseTsccurveOptions({"-o=run1"}), UsageError);
}

TEST(TsccurveOutput, SavesTheBytesItWouldPrint)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("run1");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old file is longer than the new listing, so bytes left over from it would show in the
    // comparison below.
    old.write(QByteArray(10000, 'x'));
    old.close();

    const ProgramRun printed = tsccurve({"--te", "210"});
    const ProgramRun saved = tsccurve({"--te", "210", "-o", file});

    EXPECT_EQ(saved.exitCode, 0);
    EXPECT_EQ(saved.out, "");
    EXPECT_EQ(saved.err, "");
    EXPECT_EQ(contents(file), printed.out);
    // From 200 to 210 in the default steps of 2: six lines.
    EXPECT_EQ(printed.out.count("\r\n"), 6);
    // Hidden files are listed as well, so a temporary file left beside the result would fail the
    // test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"run1"});
}

TEST(TsccurveOutput, UncreatableFileIsReportedByItsFullPath)
{
    QTemporaryDir dir;
    // The directory "missing" is never made, so the file cannot be created.
    const QString file = dir.filePath("missing/run1");
    const ProgramRun r = tsccurve({"-o", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(QString::fromUtf8(r.err), "tsccurve: ファイル " + file + " を作成できません.\n");
}

TEST(TsccurveOutput, FailedCalculationLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("run1");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old result\r\n");
    old.close();

    const ProgramRun r = tsccurve({"--ts", "abc", "-o", file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QString::fromUtf8(r.err), "tsccurve: 'abc' は浮動小数点数ではありません.\n");
    EXPECT_EQ(contents(file), "old result\r\n");
}

} // namespace
} // namespace tsc
