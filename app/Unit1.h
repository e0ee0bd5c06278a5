#pragma once
// The main window: the settings tab with the seven parameter fields, the calculate and
// save buttons and the listing box, and the graph tab.

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <memory>
#include <string>

#include "calc/Calculation.h"
#include "calc/CalculationState.h"
#include "platform/TApplication.h"
#include "platform/TChart.h"
#include "platform/TFastLineSeries.h"
#include "platform/TMemo.h"
#include "platform/TSaveDialog.h"

class TForm1 : public QMainWindow {
public:
    // Builds the window as designed (caption "Form1", 739 × 546 at 198, 318 in the
    // screen's pixels, frame included once the window manager tells it), not yet shown;
    // the listing box holds one empty line, the fields their initial texts.
    explicit TForm1(TApplication& Owner);

    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLineEdit* Edit1;
    QLineEdit* Edit4;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QPushButton* Button1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label8;
    QLineEdit* Edit7;
    QLabel* Label9;
    QLineEdit* Edit8;
    TMemo* Memo1;
    QLineEdit* Edit9;
    QTabWidget* Pagecontrols;
    TChart* Chart1;
    TFastLineSeries* Series1;
    QLabel* Label10;
    std::unique_ptr<TSaveDialog> SaveDialog1;
    QPushButton* Button2;

    // The calculate button: empties the listing and the chart's series, reads the seven
    // fields and appends one line and one point per point of the curve. Throws what
    // reading and computing throw; the lines and points made before a failure stay.
    void Button1Click();

    // The save button: asks for a file name and writes the listing box's whole text to
    // it, as the box holds it. Cancel touches nothing; a confirmed name is kept in
    // SavedFileName before anything is written. Throws EFCreateError or EWriteError.
    void Button2Click();

    tsc::CalculationState State;
    QString SavedFileName;

protected:
    // A locale change reaches the chart's labels; the listing takes the new separator at
    // the next calculation.
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    tsc::ParameterTexts parameterTexts() const;
    // The designed position and outer size in the screen's pixels, as far as the frame
    // is known.
    void placeAsDesigned();

    TApplication& application_;
    bool outerSizeFitted_ = false;
};
