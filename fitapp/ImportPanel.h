#pragma once
// The import panel: the first lines of the file as they are, the choices for reading it
// (delimiter, decimal mark, temperature unit, the two columns), what the last reading
// settled, and 取り込む, which reads the file again with those choices. A choice changed
// in a box, or a column edited and left, is told at once (choicesChanged). Once the data
// are in, the details fold away behind 読み込みの設定 (Alt+V), leaving one summary line.
//
//   panel.showFile("run1.csv", lines);   // the preview; choices back to 自動
//   panel.choices()  -> ImportChoices{} until the user picks something
//   panel.showLayout(curve.layout, 250)  // "区切り カンマ、小数点 ピリオド、K、250 点 …"
//   panel.setCollapsed(true)             // the summary alone: "250 点、温度 T (K)、信号 counts"

#include <cstddef>
#include <string>
#include <vector>

#include <QGroupBox>

#include "fitio/ImportChoices.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tsc::fitapp {

class ImportPanel : public QGroupBox {
    Q_OBJECT

public:
    explicit ImportPanel(QWidget* parent = nullptr);

    // The file's first lines, numbered; every choice back to 自動.
    void showFile(const QString& fileName, const std::vector<std::string>& lines);
    // What reading found, or the reading's error.
    void showLayout(const fitio::ImportLayout& layout, std::size_t points);
    void showError(const QString& message);

    fitio::ImportChoices choices() const;

    void setCollapsed(bool collapsed);
    bool collapsed() const;

    QComboBox* delimiterBox() const { return delimiter_; }
    QComboBox* decimalBox() const { return decimal_; }
    QComboBox* unitBox() const { return unit_; }
    QLineEdit* temperatureColumnEdit() const { return temperatureColumn_; }
    QLineEdit* signalColumnEdit() const { return signalColumn_; }
    QPushButton* takeButton() const { return take_; }
    QPlainTextEdit* preview() const { return preview_; }
    QLabel* layoutLabel() const { return layout_; }
    QLabel* summaryLabel() const { return summary_; }
    QToolButton* detailsButton() const { return details_; }

signals:
    void takeRequested();
    void choicesChanged();

private:
    void columnLeft(QLineEdit* edit, QString& last);

    QPlainTextEdit* preview_;
    QComboBox* delimiter_;
    QComboBox* decimal_;
    QComboBox* unit_;
    QLineEdit* temperatureColumn_;
    QLineEdit* signalColumn_;
    QLabel* layout_;
    QPushButton* take_;
    QLabel* summary_;
    QToolButton* details_;
    QWidget* detailsArea_;
    // The column texts as last told, so that leaving a field unchanged tells nothing.
    QString lastTemperatureColumn_;
    QString lastSignalColumn_;
    bool filling_ = false;
};

} // namespace tsc::fitapp
