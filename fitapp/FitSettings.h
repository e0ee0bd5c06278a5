#pragma once
// The fit's settings: the model (自動 by default: the order chosen; new peaks then first
// order), the background, channel integration, the
// weights, the heating rate (K/min) and the sample area (cm²), which ν, Q and Nt need,
// and the current axis (linear or logarithmic).
//
//   settings.apply(input)  // input.model, background, channel, weighting, β, area set;
//                          // throws FitSettingsError "昇温速度が数値ではありません: x"

#include <stdexcept>
#include <string>

#include <QGroupBox>

#include "fit/FitTypes.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tsc::fitapp {

class FitSettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class FitSettings : public QGroupBox {
    Q_OBJECT

public:
    explicit FitSettings(QWidget* parent = nullptr);

    void setDecimal(const std::string& decimal);
    void apply(fit::FitInput& input) const;
    fit::PeakModel model() const;

    QComboBox* modelBox() const { return model_; }
    QComboBox* backgroundBox() const { return background_; }
    QComboBox* channelBox() const { return channel_; }
    QComboBox* weightingBox() const { return weighting_; }
    QLineEdit* betaEdit() const { return beta_; }
    QLineEdit* areaEdit() const { return area_; }
    QCheckBox* logarithmicBox() const { return logarithmic_; }

private:
    std::string decimal_ = ".";
    QComboBox* model_;
    QComboBox* background_;
    QComboBox* channel_;
    QComboBox* weighting_;
    QLineEdit* beta_;
    QLineEdit* area_;
    QCheckBox* logarithmic_;
};

} // namespace tsc::fitapp
