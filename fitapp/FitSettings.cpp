#include "FitSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

#include "Captions.h"
#include "NumberCell.h"
#include "PeakTable.h"

namespace tsc::fitapp {

namespace {

std::optional<double> positive(const QLineEdit* edit, const char* what, char mark)
{
    std::optional<double> value;
    try {
        value = readNumber(edit->text(), mark);
    } catch (const std::invalid_argument&) {
        value = -1;
    }
    if (value && !(*value > 0))
        throw FitSettingsError(text("%1は正の数で入力してください: %2")
                                   .arg(text(what), edit->text())
                                   .toStdString());
    return value;
}

} // namespace

FitSettings::FitSettings(QWidget* parent) : QGroupBox(text("設定"), parent)
{
    model_ = new QComboBox(this);
    model_->setObjectName("model");
    for (fit::PeakModel m : peakModels())
        model_->addItem(modelCaption(m));
    background_ = choiceBox(this, "background", {"自動", "なし", "定数", "1 次式", "指数関数"});
    channel_ = choiceBox(this, "channel", {"各点の値", "チャネル平均"});
    weighting_ = choiceBox(this, "weighting", {"なし", "ポアソン", "相対"});
    // tsccalc's initial texts: 2 K/min, 1 cm².
    beta_ = new QLineEdit(QStringLiteral("2"), this);
    beta_->setObjectName("beta");
    area_ = new QLineEdit(QStringLiteral("1"), this);
    area_->setObjectName("area");
    logarithmic_ = new QCheckBox(text("電流軸を対数にする(&L)"), this);
    logarithmic_->setObjectName("logarithmic");

    auto* form = new QFormLayout(this);
    form->addRow(text("モデル(&O)"), model_);
    form->addRow(text("バックグラウンド(&B)"), background_);
    form->addRow(text("チャネル積分(&H)"), channel_);
    form->addRow(text("重み(&W)"), weighting_);
    form->addRow(text("昇温速度 K/min(&R)"), beta_);
    form->addRow(text("試料面積 cm²(&A)"), area_);
    form->addRow(logarithmic_);
}

void FitSettings::setDecimal(const std::string& decimal)
{
    for (QLineEdit* edit : {beta_, area_})
        edit->setText(edit->text().replace(QString::fromStdString(decimal_),
                                           QString::fromStdString(decimal)));
    decimal_ = decimal;
}

fit::PeakModel FitSettings::model() const
{
    return peakModels()[static_cast<std::size_t>(model_->currentIndex())];
}

void FitSettings::apply(fit::FitInput& input) const
{
    // 自動 first: chosen as the peak count is, as tsccurve fit does by default.
    static const fit::BackgroundKind backgrounds[] = {
        fit::BackgroundKind::None, fit::BackgroundKind::None, fit::BackgroundKind::Constant,
        fit::BackgroundKind::Linear, fit::BackgroundKind::Exponential};
    static const fit::ChannelMode channels[] = {fit::ChannelMode::Point, fit::ChannelMode::ChannelMean};
    static const fit::Weighting weightings[] = {fit::Weighting::Unweighted, fit::Weighting::Poisson,
                                                fit::Weighting::Relative};
    const char mark = decimal_.empty() ? '.' : decimal_[0];
    input.model = model();
    input.background.kind = backgrounds[background_->currentIndex()];
    input.automaticBackground = background_->currentIndex() == 0;
    input.channel = channels[channel_->currentIndex()];
    input.weighting = weightings[weighting_->currentIndex()];
    input.betaKPerMin = positive(beta_, "昇温速度", mark);
    input.areaCm2 = positive(area_, "試料面積", mark);
}

} // namespace tsc::fitapp
