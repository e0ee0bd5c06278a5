/*
 * Holds the peaks of a fit as table rows: the user's starts go out through setups(), and a result
 * comes back into the same cells through showResult or showSeriesResult. Since estimates are shown
 * as text that readNumber can read, a shown result also serves as the next fit's starts. Model
 * choices and marks are kept in item roles beside the text. Changes to an item raise itemChanged,
 * so code that rebuilds rows sets filling_ to keep them from passing as the user's edits. The
 * signal unit must be set before showResult, which decides by it whether to show Nt.
 */
#include "PeakTable.h"

#include <cmath>

#include <QBrush>
#include <QColor>
#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>

#include "Captions.h"
#include "NumberCell.h"
#include "fitio/ImportChoices.h"

namespace tsc::fitapp {

namespace {

const char* parameterName(int column)
{
    switch (column) {
    case kTmColumn: return "Tm";
    case kImColumn: return "Im";
    case kEtColumn: return "Et";
    case kOrderColumn: return "次数";
    default: return "";
    }
}

// Any column other than the three listed gives the order, so pass only columns from
// kEditableColumns.
fit::ParameterSetting& settingOf(fit::PeakSetup& setup, int column)
{
    switch (column) {
    case kTmColumn: return setup.Tm;
    case kImColumn: return setup.Im;
    case kEtColumn: return setup.Et;
    default: return setup.order;
    }
}

const fit::ParameterSetting& settingOf(const fit::PeakSetup& setup, int column)
{
    return settingOf(const_cast<fit::PeakSetup&>(setup), column);
}

// showResult lists its estimates in this same order and pairs them by position, so change both
// together.
constexpr int kEditableColumns[] = {kTmColumn, kImColumn, kEtColumn, kOrderColumn};

// The marked cell's background: a pale amber that black text stays readable on.
const QColor kMarkColour(255, 228, 181);
// A marked cell's reasons, and the text they were about.
constexpr int kMarkRole = Qt::UserRole + 1;
constexpr int kMarkedTextRole = Qt::UserRole + 2;

// The column of a parameter the fit names in a warning; -1 for the background's.
int columnOfParameter(const std::string& parameter)
{
    if (parameter == "Tm") return kTmColumn;
    if (parameter == "Im") return kImColumn;
    if (parameter == "Et") return kEtColumn;
    if (parameter == "order") return kOrderColumn;
    if (parameter == "nu") return kNuColumn;
    return -1;
}

// Cells drawn with the error on a line of its own: "0.8012\n± 0.0003". The item keeps its
// one-line text, which an edit starts from and the tests read.
class TwoLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Changes the text for painting and measuring only, so ResizeToContents makes the row high
    // enough for two lines while the data stays on one.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // A line separator, as Qt's own delegate makes of a line end in a text.
        option->text.replace(QStringLiteral(" ± "), QString(QChar::LineSeparator) + QStringLiteral("± "));
    }
};

// The model cell is edited in a combo box, opened from the keyboard (F2, typing) as any
// other cell, rather than a combo box standing in the cell, which Tab would not reach.
class ModelDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return choiceBox<fit::PeakModel>(parent, "");
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::UserRole).toInt());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        const int chosen = static_cast<QComboBox*>(editor)->currentIndex();
        // The index and the caption are separate data, and model() reads the index alone, so both
        // have to be written.
        model->setData(index, chosen, Qt::UserRole);
        model->setData(index, choiceCaption(fit::choiceAt<fit::PeakModel>(static_cast<std::size_t>(chosen))),
                       Qt::DisplayRole);
    }
};

} // namespace

PeakTable::PeakTable(QWidget* parent) : QTableWidget(0, kPeakColumnCount, parent)
{
    setHorizontalHeaderLabels({text("表示"), text("モデル"), QStringLiteral("Tm (K)"),
                               QStringLiteral("Im"), QStringLiteral("Et (eV)"), text("次数"),
                               text("ν (Hz)"), text("Nt (cm⁻²)")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    verticalHeader()->setVisible(false);
    setItemDelegate(new TwoLineDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setItemDelegateForColumn(kModelColumn, new ModelDelegate(this));
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    // itemChanged reports ticks, colours and tooltips as well as text, so the column and filling_
    // are tested first. Only the tick in the first column is announced; the ticks that fix a value
    // are read when setups() or fixed() is called.
    connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == kShownColumn)
            emit peakShownChanged(item->row(), item->checkState() == Qt::Checked);
        // A value typed over a marked one is the user's start, no longer the fit's.
        if (!filling_)
            unmarkEdited(item);
    });
}

void PeakTable::setSignalUnit(const std::string& unit)
{
    // An empty unit counts as arbitrary, so later tests see one form. A unit of "counts" gives the
    // header "Im (counts)".
    signalUnit_ = unit.empty() ? std::string(fitio::kArbitraryUnit) : unit;
    const QString shown =
        signalUnit_ == fitio::kArbitraryUnit ? text("任意単位") : QString::fromStdString(signalUnit_);
    setHorizontalHeaderItem(kImColumn, new QTableWidgetItem(QStringLiteral("Im (%1)").arg(shown)));
}

// Adds a reason below the ones already there, each on its own line. Call it with filling_ set:
// otherwise the first setData would raise itemChanged, and unmarkEdited, finding a reason but no
// matching marked text yet, would wipe it at once.
void PeakTable::mark(int row, int column, const QString& why)
{
    QTableWidgetItem* cell = item(row, column);
    if (!cell)
        return;
    const QString before = cell->data(kMarkRole).toString();
    const QString all = before.isEmpty() ? why : before + "\n" + why;
    cell->setData(kMarkRole, all);
    // Taken once the cell has its final text; any later difference from it counts as an edit.
    cell->setData(kMarkedTextRole, cell->text());
    cell->setToolTip(all);
    cell->setBackground(QBrush(kMarkColour));
}

void PeakTable::unmarkEdited(QTableWidgetItem* cell)
{
    // Ticking the box that fixes a value leaves the text alone, so the mark stays; replacing "0.8
    // ± 0.9" by "0.8" removes it, though the value is the same.
    if (cell->data(kMarkRole).toString().isEmpty() || cell->text() == cell->data(kMarkedTextRole).toString())
        return;
    // The writes below raise itemChanged again, and filling_ stops them from coming back here. The
    // handler calls this only with filling_ off, so setting it to false afterwards restores it.
    filling_ = true;
    cell->setData(kMarkRole, QVariant());
    cell->setData(kMarkedTextRole, QVariant());
    cell->setBackground(QBrush());
    cell->setToolTip(cell->column() == kNuColumn || cell->column() == kNtColumn ? QString()
                                                                                 : text("チェックで値を固定"));
    filling_ = false;
}

QString PeakTable::markOf(int row, PeakColumn column) const
{
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->data(kMarkRole).toString() : QString();
}

// Marks three kinds of doubt: the fit's warnings, errors as large as the value, and a ν outside
// the window. Rows must already be filled in the order of result.peaks, because peak numbers are
// used as row numbers.
void PeakTable::markResult(const fit::FitResult& result)
{
    const int rows = rowCount();
    for (const fit::FitWarning& w : result.warnings) {
        const QString why = QString::fromStdString(w.text);
        if (w.peak >= 0 && w.peak < rows && columnOfParameter(w.parameter) >= 0)
            mark(w.peak, columnOfParameter(w.parameter), why);
        // A warning about two parameters marks both cells; the last test keeps one that names the
        // same cell twice from repeating its reason.
        if (w.otherPeak >= 0 && w.otherPeak < rows && columnOfParameter(w.otherParameter) >= 0 &&
            (w.otherPeak != w.peak || w.otherParameter != w.parameter))
            mark(w.otherPeak, columnOfParameter(w.otherParameter), why);
    }
    // The fit's own window of frequency factors (the literature's trap levels), or its
    // default where the fit was let range beyond it: a ν outside is no trap's.
    const fit::FrequencyWindow window = result.nuRange.value_or(fit::FrequencyWindow{});
    const QString outside = text("ν が捕獲準位の範囲 (%1–%2 Hz) の外です")
                                .arg(numberText(window.lower, decimal_), numberText(window.upper, decimal_));
    for (int row = 0; row < rows && row < static_cast<int>(result.peaks.size()); ++row) {
        const fit::PeakResult& r = result.peaks[static_cast<std::size_t>(row)];
        // Null stands for an estimate that is absent or not shown: unless the signal is in A, the
        // Nt cell has no number to mark.
        const std::pair<int, const fit::Estimate*> values[] = {
            {kTmColumn, &r.Tm}, {kImColumn, &r.Im}, {kEtColumn, &r.Et}, {kOrderColumn, &r.order},
            {kNuColumn, r.nu ? &*r.nu : nullptr},
            {kNtColumn, r.Nt && signalUnit_ == "A" ? &*r.Nt : nullptr},
        };
        // 0.5 ± 0.6 and 0.5 ± 0.5 are marked, 0.5 ± 0.1 isn't, and an error of 0 is passed over.
        for (const auto& [column, e] : values)
            if (e && std::isfinite(e->value) && std::isfinite(e->error) && e->error > 0 &&
                e->error >= std::abs(e->value))
                mark(row, column, text("標準誤差が値より大きく、データからは決まっていません"));
        // Written as a negated test so that a NaN ν, which fails both comparisons, is marked too.
        if (r.nu && !(r.nu->value >= window.lower && r.nu->value <= window.upper))
            mark(row, kNuColumn, outside);
    }
}

QString PeakTable::valueText(const std::optional<double>& value) const
{
    return value ? numberText(*value, decimal_) : QString();
}

// Adds one row with an item in every column, which the other methods rely on when they use item()
// without a null check.
void PeakTable::appendRow(const fit::PeakSetup& setup)
{
    const int row = rowCount();
    insertRow(row);
    auto* shown = new QTableWidgetItem(QString::number(row + 1));
    shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    shown->setCheckState(Qt::Checked);
    shown->setToolTip(text("チャートに表示する"));
    setItem(row, kShownColumn, shown);

    auto* model = new QTableWidgetItem;
    model->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
    model->setToolTip(text("F2 で選ぶ"));
    setItem(row, kModelColumn, model);
    setModel(row, setup.model);

    for (int column : kEditableColumns) {
        const fit::ParameterSetting& s = settingOf(setup, column);
        auto* item = new QTableWidgetItem(valueText(s.start));
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable |
                       Qt::ItemIsUserCheckable);
        item->setCheckState(s.fixed ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(text("チェックで値を固定"));
        setItem(row, column, item);
    }
    for (int column : {kNuColumn, kNtColumn}) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        setItem(row, column, item);
    }
}

void PeakTable::setRows(const std::vector<fit::PeakSetup>& setups)
{
    filling_ = true;
    setRowCount(0);
    for (const fit::PeakSetup& s : setups)
        appendRow(s);
    filling_ = false;
}

// Reads the ticks before the rows and their items go, and returns with filling_ still set: the
// caller refills the table and then has to clear the flag.
std::vector<bool> PeakTable::clearRows()
{
    std::vector<bool> shown;
    for (int row = 0; row < rowCount(); ++row)
        shown.push_back(peakShown(row));
    filling_ = true;
    setRowCount(0);
    return shown;
}

void PeakTable::showResult(const fit::FitResult& result)
{
    const std::vector<fit::PeakSetup>& setups = result.setups;
    const std::vector<bool> shown = clearRows();
    // Which set-up each fitted peak followed, as the fit tells it (-1: none).
    std::vector<int> owner;
    for (const fit::PeakResult& r : result.peaks)
        owner.push_back(r.setup >= 0 && static_cast<std::size_t>(r.setup) < setups.size() ? r.setup : -1);
    for (std::size_t p = 0; p < result.peaks.size(); ++p) {
        const fit::PeakResult& r = result.peaks[p];
        fit::PeakSetup s;
        s.model = r.model;
        appendRow(s);
        const int row = static_cast<int>(p);
        const fit::Estimate* values[] = {&r.Tm, &r.Im, &r.Et, &r.order};
        int i = 0;
        for (int column : kEditableColumns) {
            item(row, column)->setText(estimateText(*values[i++], decimal_));
            // The tick follows the set-up the peak came from, not the row: with owner[0] equal to
            // 1, row 0 takes its ticks from set-up 1.
            const bool wasFixed =
                owner[p] >= 0 && settingOf(setups[static_cast<std::size_t>(owner[p])], column).fixed;
            item(row, column)->setCheckState(wasFixed ? Qt::Checked : Qt::Unchecked);
        }
        item(row, kNuColumn)->setText(r.nu ? estimateText(*r.nu, decimal_) : QString());
        if (signalUnit_ == "A")
            item(row, kNtColumn)->setText(r.Nt ? estimateText(*r.Nt, decimal_) : QString());
        else
            item(row, kNtColumn)->setToolTip(text("Nt は信号が電流 (A) のときだけ求まります"));
        if (p < shown.size() && !shown[p])
            item(row, kShownColumn)->setCheckState(Qt::Unchecked);
    }
    // Comes last because mark records the cell's text, and before filling_ is cleared, as mark
    // needs it set.
    markResult(result);
    filling_ = false;
}

void PeakTable::showSeriesResult(const fit::SeriesResult& result, const std::vector<fit::PeakSetup>& setups)
{
    const std::vector<bool> shown = clearRows();
    for (std::size_t p = 0; p < result.peaks.size(); ++p) {
        const fit::SeriesPeak& peak = result.peaks[p];
        fit::PeakSetup s;
        s.model = peak.model;
        // The series keeps the fixed values of the set-ups in rising Tm, as a single fit does.
        if (p < setups.size()) {
            s.Et.fixed = setups[p].Et.fixed;
            s.order.fixed = setups[p].order.fixed;
        }
        appendRow(s);
        const int row = static_cast<int>(p);
        item(row, kEtColumn)->setText(estimateText(peak.Et, decimal_));
        item(row, kOrderColumn)->setText(estimateText(peak.order, decimal_));
        item(row, kNuColumn)->setText(estimateText(peak.nu, decimal_));
        // Tm and Im get neither an estimate nor the set-up's tick; setups() refuses a fixed cell
        // that has no value.
        for (int column : {kTmColumn, kImColumn})
            item(row, column)->setToolTip(text("系列ではファイルごとに異なります (系列の表)"));
        if (p < shown.size() && !shown[p])
            item(row, kShownColumn)->setCheckState(Qt::Unchecked);
    }
    filling_ = false;
}

void PeakTable::addPeak(fit::PeakModel model)
{
    fit::PeakSetup s;
    s.model = model;
    appendRow(s);
    setCurrentCell(rowCount() - 1, kTmColumn);
}

void PeakTable::removeCurrentPeak()
{
    const int row = currentRow();
    if (row < 0)
        return;
    removeRow(row);
    // Renumbering must not pass as a change of the tick. After the second of three rows is
    // removed, the old 3 reads 2 and keeps its tick.
    filling_ = true;
    for (int r = 0; r < rowCount(); ++r)
        item(r, kShownColumn)->setText(QString::number(r + 1));
    filling_ = false;
}

// Reads the table row by row and stops with PeakTableError at the first bad cell, so a caller gets
// the whole list or none; the message counts peaks from 1.
std::vector<fit::PeakSetup> PeakTable::setups() const
{
    std::vector<fit::PeakSetup> all;
    // readNumber takes a single char, so only the first byte of the separator counts, with a point
    // when there is none.
    const char mark = decimal_.empty() ? '.' : decimal_[0];
    for (int row = 0; row < rowCount(); ++row) {
        fit::PeakSetup s;
        s.model = model(row);
        for (int column : kEditableColumns) {
            fit::ParameterSetting& setting = settingOf(s, column);
            const QTableWidgetItem* cell = item(row, column);
            try {
                setting.start = readNumber(cell->text(), mark);
            } catch (const std::invalid_argument&) {
                throw PeakTableError(text("ピーク %1 の %2 が数値ではありません: %3")
                                         .arg(row + 1)
                                         .arg(text(parameterName(column)), cell->text())
                                         .toStdString());
            }
            setting.fixed = cell->checkState() == Qt::Checked;
            // An empty cell is a valid missing start, but a fixed parameter needs a number to be
            // held at.
            if (setting.fixed && !setting.start)
                throw PeakTableError(text("ピーク %1 の %2 を固定するには値を入力してください")
                                         .arg(row + 1)
                                         .arg(text(parameterName(column)))
                                         .toStdString());
        }
        all.push_back(s);
    }
    return all;
}

bool PeakTable::peakShown(int row) const
{
    return item(row, kShownColumn)->checkState() == Qt::Checked;
}

// A real change passes through itemChanged, so peakShownChanged is emitted as for a click.
void PeakTable::setPeakShown(int row, bool shown)
{
    item(row, kShownColumn)->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
}

fit::PeakModel PeakTable::model(int row) const
{
    return fit::choiceAt<fit::PeakModel>(static_cast<std::size_t>(item(row, kModelColumn)->data(Qt::UserRole).toInt()));
}

void PeakTable::setModel(int row, fit::PeakModel model)
{
    item(row, kModelColumn)->setData(Qt::UserRole, static_cast<int>(fit::choiceIndex(model)));
    item(row, kModelColumn)->setText(choiceCaption(model));
}

// Runs without setting filling_, so new text over a marked cell clears the mark as typing does.
void PeakTable::setValue(int row, PeakColumn column, const QString& value)
{
    item(row, column)->setText(value);
}

// The text isn't checked here; a fixed cell left empty is refused only in setups().
void PeakTable::setFixed(int row, PeakColumn column, bool isFixed)
{
    item(row, column)->setCheckState(isFixed ? Qt::Checked : Qt::Unchecked);
}

bool PeakTable::fixed(int row, PeakColumn column) const
{
    return item(row, column)->checkState() == Qt::Checked;
}

} // namespace tsc::fitapp
