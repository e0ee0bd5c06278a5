/*
 * Formats fit values as cell text and reads such text back. Both writers go through digitsText;
 * readNumber accepts what they produce, taking the value alone and treating the dash of a
 * non-finite value as no value.
 */
#include "NumberCell.h"

#include <cmath>
#include <stdexcept>

#include "fitio/NumberField.h"

namespace tsc::fitapp {

namespace {

// Six significant digits: as many as a start needs, few enough to read in a table cell;
// a standard error with two.
constexpr int kShownDigits = 6;
constexpr int kErrorDigits = 2;

QString digitsText(double value, int digits, const std::string& decimal)
{
    if (!std::isfinite(value))
        return QStringLiteral("—");
    // QString::number writes a point whatever the locale, so the separator is put in afterwards.
    QString text = QString::number(value, 'G', digits);
    text.replace(QLatin1Char('.'), QString::fromStdString(decimal));
    return text;
}

} // namespace

QString numberText(double value, const std::string& decimal)
{
    return digitsText(value, kShownDigits, decimal);
}

QString estimateText(const fit::Estimate& estimate, const std::string& decimal)
{
    QString text = numberText(estimate.value, decimal);
    // A value without a finite error is shown alone, with no ±.
    if (std::isfinite(estimate.value) && std::isfinite(estimate.error))
        text += QStringLiteral(" ± ") + digitsText(estimate.error, kErrorDigits, decimal);
    return text;
}

std::optional<double> readNumber(const QString& text, char decimal)
{
    QString number = text;
    const int plusMinus = number.indexOf(QChar(0x00B1));
    if (plusMinus >= 0)
        number.truncate(plusMinus);
    number = number.trimmed();
    if (number.isEmpty() || number == QStringLiteral("—"))
        return std::nullopt;
    const std::string bytes = number.toStdString();
    double value = 0;
    // Every status but Ok is refused, and the exception carries the trimmed text.
    if (fitio::parseNumberField(bytes, decimal, value) != fitio::NumberStatus::Ok)
        throw std::invalid_argument(bytes);
    return value;
}

} // namespace tsc::fitapp
