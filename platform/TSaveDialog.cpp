#include "TSaveDialog.h"

#include <QStringList>
#include <utility>

TSaveDialog::TSaveDialog(QWidget* owner)
    : owner_(owner), runner_([](QFileDialog& dialog) { return dialog.exec(); })
{
}

void TSaveDialog::setRunner(Runner runner)
{
    runner_ = std::move(runner);
}

bool TSaveDialog::Execute()
{
    // A dialog made afresh each time starts in the default folder the first time and then
    // on the file confirmed last, which is all it has to remember. Qt's own dialog behaves
    // the same on every desktop and under test; the desktop's native one need not.
    QFileDialog dialog(owner_);
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    if (runner_(dialog) != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    FileName = files.first();
    return true;
}
