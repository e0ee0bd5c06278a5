#pragma once
// The application object: the title, the decimal separator of the user's locale, the
// main window, the message loop and the error box.
//
//   int main(int argc, char** argv)
//   {
//       TApplication application(argc, argv);
//       return application.Run([&] { return std::make_unique<TForm1>(application); });
//   }

#include <QApplication>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "calc/UserLocale.h"

// The members the platform's application object has keep its names (Title, Run,
// HandleException, ShowException, MainForm); what this one adds is named lowerCamel.
class TApplication : public QApplication {
public:
    using FormFactory = std::function<std::unique_ptr<QWidget>()>;
    using LocaleReader = std::function<tsc::LocaleSeparators()>;

    // Forms the title from the program file and reads the decimal separator.
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    // The title from a program file's path: the name after the last "/" or "\", cut at
    // its first ".", every character but the first in lower case.
    //   "C:\\tsc\\TSCCALC.EXE" -> "Tsccalc"   "/opt/curve.new.exe" -> "curve"
    //   "itsc.exe" -> "itsc"
    static QString titleFromProgramPath(const QString& path);

    // The caption of every error box and the name under which the window system lists
    // the application; the main window keeps its own caption.
    const QString& Title() const { return title_; }

    // The program file's name without its folder: "tsccalc".
    QString exeFileName() const;

    // The user's decimal separator, read at start-up and again at every locale change:
    // "." under LANG=C, "," under LANG=de_DE.UTF-8.
    const std::string& decimalSeparator() const { return separators_.decimal; }

    // The separators of the chart's labels: the decimal and the thousands separator.
    const tsc::LocaleSeparators& separators() const { return separators_; }

    // Puts `reader` in the place of the C library's locale, so that tests can announce a
    // change of the separator; the separator is read again at the next locale change.
    void replaceLocaleReader(LocaleReader reader);

    // Creates the main window and runs the message loop until the window is closed.
    // A failure while the window is created or one that escapes the loop is shown in the
    // error box; the window is then not shown. Returns 0 in every case.
    int Run(const FormFactory& createMainForm);

    // Runs an event handler where its event is dispatched: a failure that escapes it is
    // handed to HandleException and the application goes on.
    template <class Handler>
    void dispatch(Handler&& handler)
    {
        try {
            handler();
        } catch (const std::exception& failure) {
            HandleException(failure);
        }
    }

    // Cancels any mouse capture; then shows the failure in the error box, unless it is an
    // EAbort, which is silent.
    void HandleException(const std::exception& failure);

    // The error box: the failure's message with a "." after a last character above ".",
    // the title as caption, the stop icon and a single OK.
    void ShowException(const std::exception& failure);

    QWidget* MainForm() const { return mainForm_.get(); }

    // true when Qt's own texts (dialogs, context menus) are shown in Japanese, as the
    // window is; false where Qt's Japanese translation is not installed.
    bool QtTextsTranslated() const { return qtTranslated_; }

protected:
    bool event(QEvent* event) override;

private:
    void readSeparators();

    QString title_;
    tsc::LocaleSeparators separators_;
    LocaleReader readLocale_ = tsc::userLocaleSeparators;
    std::unique_ptr<QWidget> mainForm_;
    bool qtTranslated_ = false;
};
