#pragma once
// The import panel: the first lines of the file as they are, the choices for reading it
// (delimiter, decimal mark, temperature unit, the two columns), what the last reading
// settled, and 取り込む, which takes the data with those choices.
//
//   panel.showFile("run1.csv", lines);   // the preview; choices back to 自動
//   panel.choices()  -> ImportChoices{} until the user picks something
//   panel.showLayout(curve.layout, 250)  // "区切り カンマ、小数点 ピリオド、K、250 点 …"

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

    QComboBox* delimiterBox() const { return delimiter_; }
    QComboBox* decimalBox() const { return decimal_; }
    QComboBox* unitBox() const { return unit_; }
    QLineEdit* temperatureColumnEdit() const { return temperatureColumn_; }
    QLineEdit* signalColumnEdit() const { return signalColumn_; }
    QPushButton* takeButton() const { return take_; }
    QPlainTextEdit* preview() const { return preview_; }
    QLabel* layoutLabel() const { return layout_; }

signals:
    void takeRequested();

private:
    QPlainTextEdit* preview_;
    QComboBox* delimiter_;
    QComboBox* decimal_;
    QComboBox* unit_;
    QLineEdit* temperatureColumn_;
    QLineEdit* signalColumn_;
    QLabel* layout_;
    QPushButton* take_;
};

} // namespace tsc::fitapp
