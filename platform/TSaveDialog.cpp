#include "TSaveDialog.h"

#include <QListView>
#include <QSplitter>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// Qt's dialog offers a file type line ("All Files (*)") also when it is given no filter;
// with none there is nothing to choose, and the line goes.
void hideTypeFilter(QFileDialog& dialog)
{
    for (const char* name : {"fileTypeLabel", "fileTypeCombo"})
        if (auto* widget = dialog.findChild<QWidget*>(QLatin1String(name)))
            widget->hide();
}

// The places on the left get the width of their widest entry; Qt's dialog gives them the
// width of its first, clipped at the third letter in Japanese.
void widenSidebar(QFileDialog& dialog)
{
    auto* sidebar = dialog.findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!sidebar || !splitter || splitter->count() != 2 || splitter->widget(0) != sidebar)
        return;
    const int needed = sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth() +
                       2 * sidebar->spacing();
    QList<int> sizes = splitter->sizes();
    if (sizes.size() != 2 || sizes[0] >= needed)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = needed;
    sizes[1] = std::max(total - needed, 0);
    splitter->setSizes(sizes);
}

} // namespace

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
    // A dialog is a window of its own and takes no font from its owner unless told: left
    // alone it shows the desktop's face for the locale.
    if (owner_)
        dialog.setFont(owner_->font());
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!FileName.isEmpty())
        dialog.selectFile(FileName);
    hideTypeFilter(dialog);
    widenSidebar(dialog);
    if (runner_(dialog) != QDialog::Accepted)
        return false;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return false;
    FileName = files.first();
    return true;
}
