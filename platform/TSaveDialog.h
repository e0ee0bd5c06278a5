#pragma once
// The save-file dialog of the main window, on Qt's own file dialog in save mode.
//
//   TSaveDialog d(&window);
//   d.Execute()  user types "/home/u/run1", Enter  -> true,  d.FileName "/home/u/run1"
//   d.Execute()  name field shows run1 in /home/u   -> Enter: true, FileName unchanged
//   d.Execute()  user types "run2" in /home/u       -> true,  FileName "/home/u/run2"
//                                                      (no extension added)
//   d.Execute()  user cancels                        -> false, FileName unchanged
//
// Choosing an existing file replaces it without a question; no type filter, no default
// extension, the default title and, the first time, the default folder. The name field has
// the keyboard focus when the dialog opens; Enter confirms, Escape cancels. The dialog is
// modal for the whole application.

#include <QFileDialog>
#include <QString>
#include <functional>

class TSaveDialog {
public:
    // Shows the configured dialog and returns its result (QDialog::Accepted or Rejected);
    // the default runs it modally with exec(). Tests put in one that drives the dialog
    // without blocking.
    using Runner = std::function<int(QFileDialog&)>;

    explicit TSaveDialog(QWidget* owner = nullptr);

    // true when the user confirmed a name, which is then in FileName.
    bool Execute();

    // The full path confirmed last; empty until the first confirmation. Pre-fills the
    // next dialog.
    QString FileName;

    void setRunner(Runner runner);

private:
    QWidget* owner_;
    Runner runner_;
};
