/*
 * Keeps a table with one row per file, where the user types heating rates and a series fit shows
 * its figures. setFiles makes the rows, betas reads the typed rates back, and showResult fills in
 * the result by row number, so the curves must come in the order of the files. The first four
 * columns are permanent and have an item in every row, which lets the other methods use item()
 * there without a null check. The charge columns come and go with a result.
 */
#include "SeriesTable.h"

#include <QBrush>
#include <QColor>
#include <QHeaderView>

#include "Captions.h"
#include "NumberCell.h"
#include "fitio/ImportChoices.h"
#include "fitio/SeriesReport.h"

namespace tsc::fitapp {

namespace {

// The peak table's mark: a pale amber that black text stays readable on.
const QColor kMarkColour(255, 228, 181);

// The charge is the signal integrated over time, and A·s is C. "counts" gives "counts·s"; an empty
// or arbitrary unit gives "任意単位·s".
QString chargeUnit(const std::string& signalUnit)
{
    if (signalUnit == "A")
        return QStringLiteral("C");
    const QString unit = signalUnit.empty() || signalUnit == fitio::kArbitraryUnit
                             ? text("任意単位")
                             : QString::fromStdString(signalUnit);
    return unit + text("·s");
}

} // namespace

SeriesTable::SeriesTable(QWidget* parent) : QTableWidget(0, kFirstChargeColumn, parent)
{
    setHorizontalHeaderLabels({text("ファイル"), text("β (K/min)"), text("FOM (%)"), text("単独 FOM (%)")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
}

// Puts a new item in the cell, and the table deletes the old one together with its tooltip and
// background. clearResult relies on this to take marks away.
void SeriesTable::setCell(int row, int column, const QString& value, bool editable)
{
    auto* cell = new QTableWidgetItem(value);
    cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags));
    setItem(row, column, cell);
}

void SeriesTable::setFiles(const QStringList& names)
{
    clearResult();
    setRowCount(0);
    for (const QString& name : names) {
        const int row = rowCount();
        insertRow(row);
        setCell(row, kFileColumn, name);
        setCell(row, kBetaColumn, QString(), true);
        item(row, kBetaColumn)->setToolTip(text("空欄: 設定の昇温速度"));
        setCell(row, kSeriesFomColumn, QString());
        setCell(row, kAloneFomColumn, QString());
    }
}

// The row must exist, since item() returns null outside the table.
void SeriesTable::setBeta(int row, const QString& beta) { item(row, kBetaColumn)->setText(beta); }

// The first rate that is not a positive number ends the reading with an exception, so the caller
// gets a value for every row or none at all.
std::vector<std::optional<double>> SeriesTable::betas() const
{
    const char mark = decimal_.empty() ? '.' : decimal_[0];
    std::vector<std::optional<double>> all;
    for (int row = 0; row < rowCount(); ++row) {
        const QString typed = item(row, kBetaColumn)->text();
        std::optional<double> value;
        try {
            value = readNumber(typed, mark);
        } catch (const std::invalid_argument&) {
            // Text that is no number is turned into a rate that fails the test below, so "x" and
            // "0" end in the same message.
            value = -1;
        }
        // Written as a negation so that NaN is refused too.
        if (value && !(*value > 0))
            throw SeriesTableError(text("%1 の昇温速度は正の数で入力してください: %2")
                                       .arg(item(row, kFileColumn)->text(), typed)
                                       .toStdString());
        all.push_back(value);
    }
    return all;
}

void SeriesTable::clearResult()
{
    // Cutting the table back to the permanent columns removes the charges with their headers; the
    // typed rates stay.
    setColumnCount(kFirstChargeColumn);
    for (int row = 0; row < rowCount(); ++row)
        for (int column : {kSeriesFomColumn, kAloneFomColumn})
            setCell(row, column, QString());
}

void SeriesTable::showResult(const fit::SeriesResult& result, const std::string& signalUnit)
{
    clearResult();
    const int peaks = static_cast<int>(result.peaks.size());
    setColumnCount(kFirstChargeColumn + peaks);
    for (int p = 0; p < peaks; ++p)
        setHorizontalHeaderItem(kFirstChargeColumn + p,
                                new QTableWidgetItem(QStringLiteral("Q%1 (%2)").arg(p + 1).arg(chargeUnit(signalUnit))));
    // Three rows and two curves fill two rows and leave the third blank.
    const int rows = std::min(rowCount(), static_cast<int>(result.curves.size()));
    for (int row = 0; row < rows; ++row) {
        const fit::FitResult& shared = result.curves[static_cast<std::size_t>(row)];
        setCell(row, kSeriesFomColumn, numberText(shared.fom, decimal_));
        if (static_cast<std::size_t>(row) < result.singles.size())
            setCell(row, kAloneFomColumn, numberText(result.singles[static_cast<std::size_t>(row)].fom, decimal_));
        for (int p = 0; p < peaks && p < static_cast<int>(shared.peaks.size()); ++p) {
            const fit::PeakResult& peak = shared.peaks[static_cast<std::size_t>(p)];
            setCell(row, kFirstChargeColumn + p, peak.charge ? estimateText(*peak.charge, decimal_) : QString());
        }
    }
    // The warning's text is made with all the files' names, not just that of the marked row.
    std::vector<std::string> names;
    for (int row = 0; row < rowCount(); ++row)
        names.push_back(item(row, kFileColumn)->text().toStdString());
    for (const fit::SeriesWarning& w : result.warnings)
        if (w.curve >= 0 && w.curve < rows) {
            // Marked only after the values are in, because setCell would replace the item and lose
            // the mark. Warnings whose curve is not a filled row are passed over.
            QTableWidgetItem* cell = item(w.curve, kSeriesFomColumn);
            cell->setBackground(QBrush(kMarkColour));
            cell->setToolTip(QString::fromStdString(fitio::seriesWarningText(w, names)));
        }
}

} // namespace tsc::fitapp
