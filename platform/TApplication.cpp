#include "TApplication.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>

#include <algorithm>
#include <utility>

#include "StopBox.h"
#include "calc/Exceptions.h"
#include "ErrorBoxText.h"
#include "QtJapanese.h"

namespace {

// Qt's scaling to the screen, chosen before the application object exists: every
// control and the window's font grow with the screen's text resolution (Xft.dpi,
// QT_FONT_DPI) or QT_SCALE_FACTOR, by the exact ratio rather than rounded to a whole one.
int& scaledToTheScreen(int& argc)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    return argc;
}

} // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(scaledToTheScreen(argc), argv)
{
    title_ = titleFromProgramPath(applicationFilePath());
    // The display name stays unset: Qt would append it to every window caption, and the
    // main window's caption is its own.
    setApplicationName(title_);
    // The program's icon resource, where the program has one; the desktop entry of the
    // same name carries it to the window system's list of applications.
    setWindowIcon(QIcon(QStringLiteral(":/MAINICON")));
    setDesktopFileName(QStringLiteral("tsccalc"));
    // The window is Japanese in every locale, and so are the texts Qt draws in it: the
    // save dialog, the fields' and the listing's context menus, the buttons of the boxes.
    qtTranslated_ = tsc::installQtJapanese(*this);
    readSeparators();
}

TApplication::~TApplication()
{
    mainForm_.reset();
}

QString TApplication::titleFromProgramPath(const QString& path)
{
    const int folderEnd = std::max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    QString name = path.mid(folderEnd + 1);
    const int dot = name.indexOf('.');
    if (dot >= 0)
        name.truncate(dot);
    return name.left(1) + name.mid(1).toLower();
}

QString TApplication::exeFileName() const
{
    return QFileInfo(applicationFilePath()).fileName();
}

void TApplication::replaceLocaleReader(LocaleReader reader)
{
    readLocale_ = std::move(reader);
}

int TApplication::Run(const FormFactory& createMainForm)
{
    try {
        mainForm_ = createMainForm();
        mainForm_->show();
        exec();
    } catch (const std::exception& failure) {
        HandleException(failure);
    }
    return 0;
}

void TApplication::HandleException(const std::exception& failure)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (dynamic_cast<const tsc::EAbort*>(&failure))
        return;
    ShowException(failure);
}

void TApplication::ShowException(const std::exception& failure)
{
    tsc::showStopBox(title_, QString::fromStdString(tsc::errorBoxText(failure.what())));
}

bool TApplication::event(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        readSeparators();
    return QApplication::event(event);
}

void TApplication::readSeparators()
{
    separators_ = readLocale_();
}
