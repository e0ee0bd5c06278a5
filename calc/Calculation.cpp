#include "Calculation.h"

#include <cmath>

#include "Exceptions.h"
#include "Extended.h"
#include "StrToFloat.h"

namespace tsc {

namespace {

// 1/60 rounded to a 64-bit significand; BetaSec is Beta times this, not Beta / 60.
constexpr long double kOneSixtieth = 0x8888888888888889p-69L;

constexpr double kElectronVolt = 1.602e-19; // J
constexpr double kPerSquareCm = 1e4;        // 1/cm² -> 1/m²
constexpr double kSquareCm = 1e-4;          // cm² -> m²

std::string whole(double v)
{
    return std::to_string(static_cast<long long>(v));
}

// −Et / (Boltzmann × T), rounded to double as the argument of exp.
double boltzmannExponent(const CalculationState& s, double temperature)
{
    return toDouble(-Extended(s.Et) / (Extended(s.Boltzmann) * Extended(temperature)));
}

} // namespace

ParameterTexts initialParameterTexts()
{
    ParameterTexts texts;
    texts.Edit1 = "400";
    texts.Edit4 = "0.8";
    texts.Edit5 = "1e8";
    texts.Edit6 = "2";
    texts.Edit7 = "1";
    texts.Edit8 = "10e12";
    texts.Edit9 = "200";
    return texts;
}

void readParameters(CalculationState& s, const ParameterTexts& texts, std::string_view separator)
{
    s.Te = StrToFloat(texts.Edit1, separator);
    s.IntStep = 0.1;
    s.Et = StrToFloat(texts.Edit4, separator);
    s.Et = toDouble(Extended(s.Et) * Extended(kElectronVolt));
    s.Nu = StrToFloat(texts.Edit5, separator);
    s.Beta = StrToFloat(texts.Edit6, separator);
    s.TempStep = s.Beta;
    s.BetaSec = toDouble(Extended(kOneSixtieth) * Extended(s.Beta));
    s.Nt = StrToFloat(texts.Edit8, separator);
    s.Nt = toDouble(Extended(s.Nt) * Extended(kPerSquareCm));
    s.S = StrToFloat(texts.Edit7, separator);
    s.S = toDouble(Extended(s.S) * Extended(kSquareCm));
    s.Ts = StrToFloat(texts.Edit9, separator);
    s.Boltzmann = 1.38e-23;
    s.ElemCharge = -1.602e-19;
}

void checkRunLimits(const CalculationState& s)
{
    if (!(s.StepLimit >= 0))
        return; // no point at all
    if (s.StepLimit >= kMaxOutputPoints)
        throw Exception("出力点の数が上限の " + whole(kMaxOutputPoints) +
                        " 点を超えるため計算できません");
    const double points = std::floor(s.StepLimit) + 1;
    const auto refuseWork = [&](long double terms) {
        if (terms + points * kWorkPerPoint > kMaxWork)
            throw Exception("計算量 (積分の項の数 + 出力点の数 × " + whole(kWorkPerPoint) +
                            ") が上限の " + whole(kMaxWork) + " を超えるため計算できません");
    };
    if (!(s.TempStep > 0))
        return refuseWork(0); // the temperatures fall from Ts: every sum is empty
    // The highest output temperature, as the run will compute it.
    const double lastTemp = static_cast<double>(
        static_cast<long double>(s.TempStep) * std::floor(s.StepLimit) + s.Ts);
    if (!(lastTemp > s.Ts))
        return refuseWork(0);
    if (s.Ts < -kMaxIntegrationTemperature || lastTemp > kMaxIntegrationTemperature)
        throw Exception("積分温度の絶対値が上限の 2^50 K (" + whole(kMaxIntegrationTemperature) +
                        " K) を超えるため計算できません");
    const long double terms = (static_cast<long double>(lastTemp) - s.Ts) / s.IntStep;
    if (terms > kMaxIntegrationTerms)
        throw Exception("積分の項の数が上限の " + whole(kMaxIntegrationTerms) +
                        " 項を超えるため計算できません");
    refuseWork(terms);
}

CurveRunStats computeCurve(CalculationState& s, const PointConsumer& consumer,
                           const ExpOverflowNotifier& notifyOverflow)
{
    CurveRunStats stats;
    bool overflowTold = false;
    const ExpOverflowNotifier tellOnce = [&](const std::string& message) {
        if (!overflowTold) {
            overflowTold = true;
            if (notifyOverflow)
                notifyOverflow(message);
        }
    };
    const auto expOf = [&](double x) {
        ++stats.exponentials;
        return Extended(tsc::exp(x, tellOnce));
    };

    s.StepLimit = toDouble((Extended(s.Te) - Extended(s.Ts)) / Extended(s.TempStep));
    s.StepIndex = 0;
    checkRunLimits(s);

    // The integration temperatures Ts, Ts + 0.1, … and the order of the additions are the
    // same at every point, so a point whose Temp is not below the previous one continues
    // the previous sum instead of starting again from Ts: ExpSum and IntTemp carry it.
    // e1 and Prefactor are the same at every point and are computed at the first.
    double e1 = 0;
    double previousTemp = 0;
    while (s.StepIndex <= s.StepLimit) {
        const bool first = stats.points == 0;
        s.Temp = toDouble(Extended(s.TempStep) * Extended(s.StepIndex) + Extended(s.Ts));
        if (first || s.Temp < previousTemp) {
            s.ExpSum = 0;
            s.IntTemp = s.Ts;
        }
        while (s.IntTemp < s.Temp) {
            const Extended term = expOf(boltzmannExponent(s, s.IntTemp));
            s.ExpSum = toDouble(term + Extended(s.ExpSum));
            s.IntTemp = toDouble(Extended(s.IntStep) + Extended(s.IntTemp));
        }
        s.RectPart = toDouble(Extended(s.IntStep) * Extended(s.ExpSum));
        if (first)
            e1 = toDouble(expOf(boltzmannExponent(s, s.Ts)));
        const Extended e2 = expOf(boltzmannExponent(s, s.Temp));
        s.EndPart = toDouble((e2 + Extended(e1)) * (Extended(s.IntStep) * Extended(0.5)));
        s.Integral = toDouble(Extended(s.RectPart) + Extended(s.EndPart));
        if (first)
            s.Prefactor = toDouble(((Extended(-1.0) * Extended(s.ElemCharge)) * Extended(s.Nt)) *
                                   Extended(s.S) * Extended(s.Nu));
        const Extended t = Extended(s.Boltzmann) * Extended(s.Temp);
        const Extended a = Extended(s.Et) / t;
        const Extended b = -Extended(s.Nu) / Extended(s.BetaSec);
        const Extended c = b * Extended(s.Integral);
        const double x = toDouble(-a + c);
        s.Current = toDouble(expOf(x) * Extended(s.Prefactor));

        consumer(CurvePoint{s.Temp, s.Current});
        ++stats.points;
        previousTemp = s.Temp;
        s.StepIndex = toDouble(Extended(1.0) + Extended(s.StepIndex));
    }
    return stats;
}

} // namespace tsc
