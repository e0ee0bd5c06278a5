#pragma once
// The peak table: one row per peak — 表示 (shown on the chart), モデル, Tm, Im, Et, 次数,
// ν, Nt. Tm, Im, Et and 次数 are starting values the user may type, each with a check box
// that fixes it; after a fit every cell shows the value with its standard error
// ("0.8012 ± 0.0003", drawn on two lines so that every column stays narrow), ν and Nt
// only then, Nt only for a signal in A. A value that is on its bound, entangled with
// another, outside what traps have (ν beyond the fit's window, 100000–1E+23 Hz by
// default) or not settled by the data (its error as large as itself) is marked in its
// cell, the reason as the cell's tooltip, until a value is typed over it.
// Empty cells leave the start to the fit.
//
//   table.setSignalUnit("counts")      // the Im header reads "Im (counts)"
//   table.setRows({});                  // no peaks: the fit finds them itself
//   table.addPeak(PeakModel::FirstOrder) // an empty row
//   table.showSeriesResult(series, setups) // Et "0.8 ± 0.0001", Tm and Im empty
//   table.setups('.') -> one PeakSetup per row; throws PeakTableError
//       "ピーク 1 の Et が数値ではありません: abc"

#include <stdexcept>
#include <vector>

#include <QTableWidget>

#include "fit/FitTypes.h"
#include "fit/GlobalFit.h"

namespace tsc::fitapp {

class PeakTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum PeakColumn { kShownColumn, kModelColumn, kTmColumn, kImColumn, kEtColumn, kOrderColumn,
                  kNuColumn, kNtColumn, kPeakColumnCount };

class PeakTable : public QTableWidget {
    Q_OBJECT

public:
    explicit PeakTable(QWidget* parent = nullptr);

    void setDecimal(const std::string& decimal) { decimal_ = decimal; }
    // The signal's unit (fitio's ImportLayout: "A", "counts", "arbitrary"), for the Im
    // header and Nt.
    void setSignalUnit(const std::string& unit);
    // Whether a cell is marked, and why (its tooltip); "" for an unmarked cell.
    QString markOf(int row, PeakColumn column) const;

    // Rows from set-ups (find peaks, or starts kept across fits).
    void setRows(const std::vector<fit::PeakSetup>& setups);
    // Rows from a fit's result; each row's fixed values stay fixed (the result's set-ups).
    void showResult(const fit::FitResult& result);
    // Rows from a series fit: each peak's shared Et, order and ν with their errors; Tm and
    // Im, which differ from file to file, are left empty (the series table has the charges).
    void showSeriesResult(const fit::SeriesResult& result, const std::vector<fit::PeakSetup>& setups);

    void addPeak(fit::PeakModel model);
    void removeCurrentPeak();

    std::vector<fit::PeakSetup> setups() const;
    bool peakShown(int row) const;
    void setPeakShown(int row, bool shown);
    fit::PeakModel model(int row) const;
    void setModel(int row, fit::PeakModel model);
    void setValue(int row, PeakColumn column, const QString& text);
    void setFixed(int row, PeakColumn column, bool fixed);
    bool fixed(int row, PeakColumn column) const;

signals:
    void peakShownChanged(int row, bool shown);

private:
    void appendRow(const fit::PeakSetup& setup);
    // Every row gone, filling begun (a result's rows follow); returns whether each was shown.
    std::vector<bool> clearRows();
    void mark(int row, int column, const QString& why);
    void unmarkEdited(QTableWidgetItem* cell);
    void markResult(const fit::FitResult& result);
    QString valueText(const std::optional<double>& value) const;

    std::string decimal_ = ".";
    std::string signalUnit_ = "arbitrary";
    bool filling_ = false;
};

} // namespace tsc::fitapp
