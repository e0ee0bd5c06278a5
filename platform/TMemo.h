#pragma once
// A multi-line text box with its line list.

#include <QPlainTextEdit>

#include "TStrings.h"

class TMemo : public QPlainTextEdit {
public:
    explicit TMemo(QWidget* parent);

    TStrings Lines;
};
