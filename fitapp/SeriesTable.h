#pragma once
// The series table: one row per file opened together — ファイル, β (K/min), and after the
// fit together its FOM under the shared parameters, its own fit's FOM beside, and every
// peak's charge at that file (Q, C for a signal in A, otherwise the signal's unit·s) with
// its error. β is typed per file; an empty cell takes the settings' rate (one rate for all).
// A file the shared model does not describe (the series' warning) is marked in its FOM cell.
//
//   table.setFiles({"b1.csv", "b2.csv"});   // two rows, β empty
//   table.setBeta(1, "4");                   // the second file heated at 4 K/min
//   table.betas('.') -> {nullopt, 4}         // throws SeriesTableError
//       "b1.csv の昇温速度は正の数で入力してください: x"
//   table.showResult(result, "A")            // FOM, 単独 FOM, Q1 (C), Q2 (C) …

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QStringList>
#include <QTableWidget>

#include "fit/GlobalFit.h"

namespace tsc::fitapp {

class SeriesTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum SeriesColumn { kFileColumn, kBetaColumn, kSeriesFomColumn, kAloneFomColumn, kFirstChargeColumn };

class SeriesTable : public QTableWidget {
    Q_OBJECT

public:
    explicit SeriesTable(QWidget* parent = nullptr);

    void setDecimal(const std::string& decimal) { decimal_ = decimal; }
    // One row per file, the names as shown; the result's columns cleared.
    void setFiles(const QStringList& names);
    void setBeta(int row, const QString& beta);
    // Per row, the rate typed, none where the cell is empty.
    std::vector<std::optional<double>> betas() const;

    void showResult(const fit::SeriesResult& result, const std::string& signalUnit);
    void clearResult();

private:
    void setCell(int row, int column, const QString& text, bool editable = false);

    std::string decimal_ = ".";
};

} // namespace tsc::fitapp
