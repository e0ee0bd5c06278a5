#pragma once
// The labels of an axis, made from its value format with the locale's separators.
//   format "#.##E+00", value 2.5e-10, separators ".", "," -> label "2.5E-10"
//   format "#,##0.###", value 1000, separators ",", "."  -> label "1.000"

#include <string>

#include <qwt_scale_draw.h>

#include "calc/UserLocale.h"

namespace tsc {

class ValueFormatScaleDraw : public QwtScaleDraw {
public:
    ValueFormatScaleDraw(std::string format, LocaleSeparators separators);

    QwtText label(double value) const override;

    const std::string& format() const { return format_; }

    // The labels are made again at the next drawing.
    void setSeparators(LocaleSeparators separators);

private:
    std::string format_;
    LocaleSeparators separators_;
};

} // namespace tsc
