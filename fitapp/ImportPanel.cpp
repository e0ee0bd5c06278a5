/*
 * Shows a file's first lines with the settings for reading it, and reports the user's choices
 * through two signals. showFile puts every choice back to its first entry, choices() hands the
 * current ones out, and showLayout or showError displays the outcome; the panel itself reads no
 * file. filling_ keeps its own resets from being reported as choices. What lies inside
 * detailsArea_ folds as one, and setCollapsed keeps the button, arrow and summary in step with it.
 */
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
#include <QToolButton>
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
    // A mark left at Detect reads as なし (none), unlike the delimiter and unit captions, which say
    // 不明 (unknown).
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
    // Parent of the preview, the choices, the layout text and the take button, so hiding this one
    // widget folds them all.
    detailsArea_ = new QWidget(this);
    preview_ = new QPlainTextEdit(detailsArea_);
    preview_->setObjectName("preview");
    preview_->setReadOnly(true);
    preview_->setLineWrapMode(QPlainTextEdit::NoWrap);
    preview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    preview_->setMaximumHeight(130);
    preview_->setTabChangesFocus(true);

    // The order of the entries is a contract with the tables in choices(), which translate by
    // index: entry 2 here, セミコロン, is Delimiter::Semicolon there.
    delimiter_ = choiceBox(detailsArea_, "delimiter", {"自動", "カンマ", "セミコロン", "タブ", "空白"});
    decimal_ = choiceBox(detailsArea_, "decimalMark", {"自動", "ピリオド", "カンマ"});
    unit_ = choiceBox(detailsArea_, "temperatureUnit", {"自動", "K", "°C"});
    temperatureColumn_ = new QLineEdit(detailsArea_);
    temperatureColumn_->setObjectName("temperatureColumn");
    temperatureColumn_->setPlaceholderText(text("1 列目"));
    signalColumn_ = new QLineEdit(detailsArea_);
    signalColumn_->setObjectName("signalColumn");
    signalColumn_->setPlaceholderText(text("2 列目"));
    layout_ = new QLabel(detailsArea_);
    layout_->setObjectName("layout");
    layout_->setWordWrap(true);
    layout_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    take_ = new QPushButton(text("取り込む(&T)"), detailsArea_);
    take_->setObjectName("take");
    take_->setEnabled(false);
    take_->setToolTip(text("選んだ設定でファイルを読み直す"));
    summary_ = new QLabel(this);
    summary_->setObjectName("summary");
    summary_->setWordWrap(true);
    summary_->setVisible(false);
    details_ = new QToolButton(this);
    details_->setObjectName("details");
    details_->setText(text("読み込みの設定(&V)"));
    details_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    details_->setCheckable(true);
    details_->setChecked(true);
    details_->setArrowType(Qt::DownArrow);
    details_->setAutoRaise(true);

    auto* form = new QFormLayout;
    form->addRow(text("区切り(&D)"), delimiter_);
    form->addRow(text("小数点(&M)"), decimal_);
    form->addRow(text("温度の単位(&U)"), unit_);
    form->addRow(text("温度の列(&C)"), temperatureColumn_);
    form->addRow(text("信号の列(&I)"), signalColumn_);

    auto* inner = new QVBoxLayout(detailsArea_);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(preview_);
    inner->addLayout(form);
    inner->addWidget(layout_);
    inner->addWidget(take_);
    auto* column = new QVBoxLayout(this);
    column->addWidget(summary_);
    column->addWidget(details_);
    column->addWidget(detailsArea_);

    connect(take_, &QPushButton::clicked, this, &ImportPanel::takeRequested);
    // Return makes QLineEdit send returnPressed and then editingFinished. Storing the text first
    // lets columnLeft find it unchanged, so one key press asks for a take without a choicesChanged
    // behind it.
    connect(temperatureColumn_, &QLineEdit::returnPressed, this, [this] {
        lastTemperatureColumn_ = temperatureColumn_->text();
        emit takeRequested();
    });
    connect(signalColumn_, &QLineEdit::returnPressed, this, [this] {
        lastSignalColumn_ = signalColumn_->text();
        emit takeRequested();
    });
    connect(temperatureColumn_, &QLineEdit::editingFinished, this,
            [this] { columnLeft(temperatureColumn_, lastTemperatureColumn_); });
    connect(signalColumn_, &QLineEdit::editingFinished, this,
            [this] { columnLeft(signalColumn_, lastSignalColumn_); });
    for (QComboBox* box : {delimiter_, decimal_, unit_})
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
            if (!filling_)
                emit choicesChanged();
        });
    connect(details_, &QToolButton::toggled, this, [this](bool shown) { setCollapsed(!shown); });
}

// Going from "" to "2" emits once, and leaving the field again with "2" emits nothing. last is
// updated before the signal, so a listener that moves the focus can't set off a second one.
void ImportPanel::columnLeft(QLineEdit* edit, QString& last)
{
    if (filling_ || edit->text() == last)
        return;
    last = edit->text();
    emit choicesChanged();
}

void ImportPanel::setCollapsed(bool collapsed)
{
    detailsArea_->setVisible(!collapsed);
    // An empty summary stays hidden, so showLayout has to fill it before the panel is folded.
    summary_->setVisible(collapsed && !summary_->text().isEmpty());
    details_->setArrowType(collapsed ? Qt::RightArrow : Qt::DownArrow);
    // A click has already changed the button, so this holds for calls from code that change the
    // state. Blocking its signal keeps toggled from calling back into this method.
    if (details_->isChecked() == collapsed) {
        const QSignalBlocker quiet(details_);
        details_->setChecked(!collapsed);
    }
}

// isHidden gives the state set here even while the panel's window isn't on screen, where isVisible
// would be false either way.
bool ImportPanel::collapsed() const { return detailsArea_->isHidden(); }

void ImportPanel::showFile(const QString& fileName, const std::vector<std::string>& lines)
{
    setTitle(text("読み込み: ") + QFileInfo(fileName).fileName());
    QString shown;
    for (std::size_t i = 0; i < lines.size(); ++i)
        shown += QStringLiteral("%1: %2\n").arg(i + 1, 3).arg(QString::fromLocal8Bit(lines[i].c_str()));
    preview_->setPlainText(shown);
    filling_ = true;
    delimiter_->setCurrentIndex(0);
    decimal_->setCurrentIndex(0);
    unit_->setCurrentIndex(0);
    temperatureColumn_->clear();
    signalColumn_->clear();
    // Must match the cleared fields: a leftover "3" would make leaving the empty field look like a
    // new choice.
    lastTemperatureColumn_.clear();
    lastSignalColumn_.clear();
    filling_ = false;
    layout_->clear();
    summary_->clear();
    take_->setEnabled(true);
}

void ImportPanel::showLayout(const fitio::ImportLayout& layout, std::size_t points)
{
    const fitio::ImportChoices& c = layout.choices;
    QString header = layout.headerLine == 0
                         ? text("ヘッダーなし")
                         : text("ヘッダー %1 行目").arg(layout.headerLine);
    // Indexes count from 0 and captions from 1: index 1 named counts gives "2 列目 (counts)", and
    // with no name in the list just "2 列目".
    auto columnName = [&](std::size_t index) {
        QString name = QString::number(index + 1) + text(" 列目");
        if (index < layout.columnNames.size())
            name += QStringLiteral(" (%1)").arg(QString::fromStdString(layout.columnNames[index]));
        return name;
    };
    auto shortName = [&](std::size_t index) {
        return index < layout.columnNames.size() ? QString::fromStdString(layout.columnNames[index])
                                                 : QString::number(index + 1) + text(" 列目");
    };
    // The count goes in first and both names together last, so a percent sign within a name isn't
    // filled by a later arg.
    summary_->setText(text("%1 点、温度 %2、信号 %3")
                          .arg(points)
                          .arg(shortName(layout.temperatureIndex), shortName(layout.signalIndex)));
    // The first arg call fills %1 to %6 at once; each later one takes the lowest marker left, so
    // the numbers must follow in the order first line, last line, points.
    layout_->setText(text("区切り %1、小数点 %2、温度 %3、%4、温度 %5、信号 %6、データ %7–%8 行目、%9 点")
                         .arg(delimiterCaption(c.delimiter), decimalCaption(c.decimalMark),
                              unitCaption(c.temperatureUnit), header,
                              columnName(layout.temperatureIndex), columnName(layout.signalIndex))
                         .arg(layout.firstDataLine)
                         .arg(layout.lastDataLine)
                         .arg(points));
}

void ImportPanel::showError(const QString& message)
{
    layout_->setText(message);
    // The label sits in the folding part, so the panel is opened to make the message visible.
    setCollapsed(false);
}

fitio::ImportChoices ImportPanel::choices() const
{
    fitio::ImportChoices c;
    // These tables follow the order of the constructor's entries and are indexed without a check:
    // each box must keep a selection, as index -1 would fall outside.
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
    // Trimmed, so a field of blanks counts as empty.
    c.temperatureColumn = temperatureColumn_->text().trimmed().toStdString();
    c.signalColumn = signalColumn_->text().trimmed().toStdString();
    return c;
}

} // namespace tsc::fitapp
