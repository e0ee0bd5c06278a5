/*
 * Makes axis labels by passing each tick value through FormatFloat with the stored format and
 * separators.
 */
#include "ValueFormatScaleDraw.h"

#include <utility>

#include "FormatFloat.h"

namespace tsc {

ValueFormatScaleDraw::ValueFormatScaleDraw(std::string format, LocaleSeparators separators)
    : format_(std::move(format)), separators_(std::move(separators))
{
}

QwtText ValueFormatScaleDraw::label(double value) const
{
    return QwtText(QString::fromStdString(
        FormatFloat(format_, value, separators_.decimal, separators_.thousands)));
}

void ValueFormatScaleDraw::setSeparators(LocaleSeparators separators)
{
    separators_ = std::move(separators);
    // Qwt keeps labels it has made; the old separators would otherwise stay.
    invalidateCache();
}

} // namespace tsc
