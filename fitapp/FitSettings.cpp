/*
 * Builds the settings form and copies its state into a FitInput. The model and background boxes
 * start with 自動, so their indexes run one ahead of the choice tables, while the channel and
 * weighting boxes match their tables directly. The two number fields are read with the decimal
 * mark last given to setDecimal() and checked only when apply() runs, which throws on a bad entry.
 */
#include "FitSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "Captions.h"
#include "NumberCell.h"

namespace tsc::fitapp {

namespace {

// A field that readNumber() reports as having no value stays std::nullopt and is passed on as not
// given. Text it cannot read becomes -1, so that it meets the same test and message as a zero or
// negative number.
std::optional<double> positive(const QLineEdit* edit, const char* what, char mark)
{
    std::optional<double> value;
    try {
        value = readNumber(edit->text(), mark);
    } catch (const std::invalid_argument&) {
        value = -1;
    }
    // Written as !(value > 0) instead of value <= 0, the test refuses NaN too. Both texts go into
    // one arg() call, so a "%2" typed by the user is not taken for a placeholder.
    if (value && !(*value > 0))
        throw FitSettingsError(text("%1は正の数で入力してください: %2")
                                   .arg(text(what), edit->text())
                                   .toStdString());
    return value;
}

} // namespace

FitSettings::FitSettings(QWidget* parent) : QGroupBox(text("設定"), parent)
{
    // 自動 first, as tsccurve fit does by default: first order, or general order where that
    // fits materially better; new peaks of the table are then first order.
    model_ = choiceBox<fit::PeakModel>(this, "model", {"自動"});
    // 自動 first: chosen as the peak count is, as tsccurve fit does by default.
    background_ = choiceBox<fit::BackgroundKind>(this, "background", {"自動"});
    channel_ = choiceBox<fit::ChannelMode>(this, "channel");
    weighting_ = choiceBox<fit::Weighting>(this, "weighting");
    // tsccalc's initial texts: 2 K/min, 1 cm².
    beta_ = new QLineEdit(QStringLiteral("2"), this);
    beta_->setObjectName("beta");
    area_ = new QLineEdit(QStringLiteral("1"), this);
    area_->setObjectName("area");
    logarithmic_ = new QCheckBox(text("信号軸を対数にする(&L)"), this);
    logarithmic_->setObjectName("logarithmic");

    auto* form = new QFormLayout(this);
    form->addRow(text("モデル(&O)"), model_);
    form->addRow(text("バックグラウンド(&B)"), background_);
    form->addRow(text("チャネル積分(&H)"), channel_);
    form->addRow(text("重み(&W)"), weighting_);
    form->addRow(text("昇温速度 K/min(&R)"), beta_);
    form->addRow(text("試料面積 cm²(&S)"), area_);
    form->addRow(logarithmic_);
}

// Rewrites the mark inside the texts already typed: "2.5" becomes "2,5" when the mark changes from
// "." to ",". The old mark is needed for the search, so decimal_ changes last.
void FitSettings::setDecimal(const std::string& decimal)
{
    for (QLineEdit* edit : {beta_, area_})
        edit->setText(edit->text().replace(QString::fromStdString(decimal_),
                                           QString::fromStdString(decimal)));
    decimal_ = decimal;
}

// Index 0 is 自動 and gives first order; index 2 gives entry 1 of the choice table.
fit::PeakModel FitSettings::model() const
{
    const auto chosen = static_cast<std::size_t>(model_->currentIndex());
    return chosen == 0 ? fit::PeakModel::FirstOrder : fit::choiceAt<fit::PeakModel>(chosen - 1);
}

// Fills only the settings' part of the input. The numbers are read last and may throw, leaving the
// earlier fields already set, so a caller should drop the input on an exception.
void FitSettings::apply(fit::FitInput& input) const
{
    const char mark = decimal_.empty() ? '.' : decimal_[0];
    const auto background = static_cast<std::size_t>(background_->currentIndex());
    input.model = model();
    // Under 自動 the model is still set to first order; this flag is what tells that case from first
    // order chosen by hand.
    input.automaticModel = model_->currentIndex() == 0;
    input.automaticBackground = background == 0;
    input.background.kind = background == 0 ? fit::BackgroundKind::None
                                            : fit::choiceAt<fit::BackgroundKind>(background - 1);
    input.channel = fit::choiceAt<fit::ChannelMode>(static_cast<std::size_t>(channel_->currentIndex()));
    input.weighting = fit::choiceAt<fit::Weighting>(static_cast<std::size_t>(weighting_->currentIndex()));
    input.betaKPerMin = positive(beta_, "昇温速度", mark);
    input.areaCm2 = positive(area_, "試料面積", mark);
}

} // namespace tsc::fitapp
