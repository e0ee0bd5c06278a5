#include "ImportPanel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Captions.h"

namespace tsc::fitapp {

namespace {

QString delimiterCaption(fitio::Delimiter d)
{
    switch (d) {
    case fitio::Delimiter::Comma: return text("カンマ");
    case fitio::Delimiter::Semicolon: return text("セミコロン");
    case fitio::Delimiter::Tab: return text("タブ");
    case fitio::Delimiter::Spaces: return text("空白");
    case fitio::Delimiter::Detect: break;
    }
    return text("不明");
}

QString decimalCaption(fitio::DecimalMark m)
{
    switch (m) {
    case fitio::DecimalMark::Point: return text("ピリオド");
    case fitio::DecimalMark::Comma: return text("カンマ");
    case fitio::DecimalMark::Detect: break;
    }
    return text("なし");
}

QString unitCaption(fitio::TemperatureUnit u)
{
    switch (u) {
    case fitio::TemperatureUnit::Kelvin: return QStringLiteral("K");
    case fitio::TemperatureUnit::Celsius: return text("°C");
    case fitio::TemperatureUnit::Detect: break;
    }
    return text("不明");
}

} // namespace

ImportPanel::ImportPanel(QWidget* parent) : QGroupBox(text("読み込み"), parent)
{
    preview_ = new QPlainTextEdit(this);
    preview_->setObjectName("preview");
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    preview_->setMaximumHeight(130);
    preview_->setTabChangesFocus(true);

    delimiter_ = choiceBox(this, "delimiter", {"自動", "カンマ", "セミコロン", "タブ", "空白"});
    decimal_ = choiceBox(this, "decimalMark", {"自動", "ピリオド", "カンマ"});
    unit_ = choiceBox(this, "temperatureUnit", {"自動", "K", "°C"});
    temperatureColumn_ = new QLineEdit(this);
    temperatureColumn_->setObjectName("temperatureColumn");
    temperatureColumn_->setPlaceholderText(text("1 列目"));
    signalColumn_ = new QLineEdit(this);
    signalColumn_->setObjectName("signalColumn");
    signalColumn_->setPlaceholderText(text("2 列目"));
    layout_ = new QLabel(this);
    layout_->setObjectName("layout");
    layout_->setWordWrap(true);
    layout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    take_ = new QPushButton(text("取り込む(&T)"), this);
    take_->setObjectName("take");
    take_->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(text("区切り(&D)"), delimiter_);
    form->addRow(text("小数点(&M)"), decimal_);
    form->addRow(text("温度の単位(&U)"), unit_);
    form->addRow(text("温度の列(&C)"), temperatureColumn_);
    form->addRow(text("電流の列(&I)"), signalColumn_);

    auto* column = new QVBoxLayout(this);
    column->addWidget(preview_);
    column->addLayout(form);
    column->addWidget(layout_);
    column->addWidget(take_);

    connect(take_, &QPushButton::clicked, this, &ImportPanel::takeRequested);
    connect(temperatureColumn_, &QLineEdit::returnPressed, this, &ImportPanel::takeRequested);
    connect(signalColumn_, &QLineEdit::returnPressed, this, &ImportPanel::takeRequested);
}

void ImportPanel::showFile(const QString& fileName, const std::vector<std::string>& lines)
{
    setTitle(text("読み込み: ") + QFileInfo(fileName).fileName());
    QString shown;
    for (std::size_t i = 0; i < lines.size(); ++i)
        shown += QStringLiteral("%1: %2\n").arg(i + 1, 3).arg(QString::fromLocal8Bit(lines[i].c_str()));
    preview_->setPlainText(shown);
    delimiter_->setCurrentIndex(0);
    decimal_->setCurrentIndex(0);
    unit_->setCurrentIndex(0);
    temperatureColumn_->clear();
    signalColumn_->clear();
    layout_->clear();
    take_->setEnabled(true);
}

void ImportPanel::showLayout(const fitio::ImportLayout& layout, std::size_t points)
{
    const fitio::ImportChoices& c = layout.choices;
    QString header = layout.headerLine == 0
                         ? text("ヘッダーなし")
                         : text("ヘッダー %1 行目").arg(layout.headerLine);
    auto columnName = [&](std::size_t index) {
        QString name = QString::number(index + 1) + text(" 列目");
        if (index < layout.columnNames.size())
            name += QStringLiteral(" (%1)").arg(QString::fromStdString(layout.columnNames[index]));
        return name;
    };
    layout_->setText(text("区切り %1、小数点 %2、温度 %3、%4、温度 %5、電流 %6、データ %7–%8 行目、%9 点")
                         .arg(delimiterCaption(c.delimiter), decimalCaption(c.decimalMark),
                              unitCaption(c.temperatureUnit), header,
                              columnName(layout.temperatureIndex), columnName(layout.signalIndex))
                         .arg(layout.firstDataLine)
                         .arg(layout.lastDataLine)
                         .arg(points));
}

void ImportPanel::showError(const QString& message) { layout_->setText(message); }

fitio::ImportChoices ImportPanel::choices() const
{
    fitio::ImportChoices c;
    static const fitio::Delimiter delimiters[] = {fitio::Delimiter::Detect, fitio::Delimiter::Comma,
                                                  fitio::Delimiter::Semicolon, fitio::Delimiter::Tab,
                                                  fitio::Delimiter::Spaces};
    static const fitio::DecimalMark marks[] = {fitio::DecimalMark::Detect, fitio::DecimalMark::Point,
                                               fitio::DecimalMark::Comma};
    static const fitio::TemperatureUnit units[] = {fitio::TemperatureUnit::Detect,
                                                   fitio::TemperatureUnit::Kelvin,
                                                   fitio::TemperatureUnit::Celsius};
    c.delimiter = delimiters[delimiter_->currentIndex()];
    c.decimalMark = marks[decimal_->currentIndex()];
    c.temperatureUnit = units[unit_->currentIndex()];
    c.temperatureColumn = temperatureColumn_->text().trimmed().toStdString();
    c.signalColumn = signalColumn_->text().trimmed().toStdString();
    return c;
}

} // namespace tsc::fitapp
