#include "Unit1.h"

#include <QFont>
#include <QFontDatabase>
#include <QMargins>
#include <QRect>
#include <QScrollArea>
#include <QStringList>
#include <QTabBar>
#include <QWindow>

#include "calc/CurvePoint.h"
#include "output/Chart1.h"
#include "output/ListingLine.h"
#include "output/ResultFile.h"
#include "platform/StopBox.h"

namespace {

// The right and bottom edges of the page control: below this client size the window
// scrolls.
constexpr int kClientWidth = 617;
constexpr int kClientHeight = 497;

// The window's own place on the screen, in the screen's pixels: the frame's top left and
// the outer size, frame and caption bar included.
constexpr QRect kDesignedGeometry(198, 318, 739, 546);

// The designed face at 12 pixels (the em, internal leading excluded); where it is
// missing the metric-compatible IPA P Gothic of fonts-ipafont-gothic, then the first font
// that covers Japanese.
QFont windowFont()
{
    QStringList families{QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                         QStringLiteral("IPAPGothic")};
    const QStringList japanese = QFontDatabase().families(QFontDatabase::Japanese);
    if (!japanese.isEmpty())
        families.append(japanese.first());
    QFont font(families.first());
    font.setFamilies(families);
    font.setPixelSize(12);
    return font;
}

// A label sizes itself to its caption; the designed sizes are those of the captions in
// the designed font.
QLabel* label(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setObjectName(name);
    label->move(left, top);
    label->resize(label->sizeHint());
    return label;
}

QLineEdit* edit(QWidget* parent, const char* name, const char* text, int left, int top)
{
    auto* edit = new QLineEdit(QString::fromUtf8(text), parent);
    edit->setObjectName(name);
    edit->setGeometry(left, top, 57, 20);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setGeometry(left, top, 75, 25);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TForm1::TForm1(TApplication& Owner) : application_(Owner)
{
    setObjectName("Form1");
    setWindowTitle(QStringLiteral("Form1"));
    const QFont font = windowFont();
    setFont(font);
    // The error boxes show their text in the window's face too; left alone they take the
    // desktop's face for the locale, a monospaced Japanese one under ja_JP and de_DE.
    tsc::setStopBoxFont(font);
    placeAsDesigned();

    auto* scrollArea = new QScrollArea(this);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setFocusPolicy(Qt::NoFocus);
    scrollArea->setWidgetResizable(true);
    auto* client = new QWidget;
    client->setMinimumSize(kClientWidth, kClientHeight);
    scrollArea->setWidget(client);
    setCentralWidget(scrollArea);

    Pagecontrols = new QTabWidget(client);
    Pagecontrols->setObjectName("Pagecontrols");
    Pagecontrols->setGeometry(16, 8, 601, 489);
    TabSheet1 = new QWidget;
    TabSheet2 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet2->setObjectName("TabSheet2");
    // The pages show the window's background colour; the style's own pane is lighter.
    for (QWidget* page : {TabSheet1, TabSheet2}) {
        page->setBackgroundRole(QPalette::Window);
        page->setAutoFillBackground(true);
    }
    Pagecontrols->addTab(TabSheet1, QStringLiteral("Itscの設定"));
    Pagecontrols->addTab(TabSheet2, QStringLiteral("Itsc-Tのグラフ"));

    Chart1 = new TChart(TabSheet2);
    Chart1->setObjectName("Chart1");
    Chart1->move(0, 0);
    Series1 = tsc::setUpChart1(*Chart1, application_.Separators());

    Label2 = label(TabSheet1, "Label2", "Ts=開始温度（K）", 40, 8);
    Edit9 = edit(TabSheet1, "Edit9", "200", 16, 24);
    Label1 = label(TabSheet1, "Label1", "Te=終了温度（K）", 40, 48);
    Edit1 = edit(TabSheet1, "Edit1", "400", 16, 64);
    Label3 = label(TabSheet1, "Label3", "Et=活性化エネルギー(eV)", 16, 88);
    Edit4 = edit(TabSheet1, "Edit4", "0.8", 16, 104);
    Label8 = label(TabSheet1, "Label8", "脱出周波数（Hz）", 32, 128);
    Edit5 = edit(TabSheet1, "Edit5", "1e8", 16, 144);
    Label4 = label(TabSheet1, "Label4", "β=温度上昇率(K/min)", 24, 168);
    Edit6 = edit(TabSheet1, "Edit6", "2", 16, 184);
    Label5 = label(TabSheet1, "Label5", "S=試料断面積(ｃ㎡)", 24, 208);
    Edit7 = edit(TabSheet1, "Edit7", "1", 16, 224);
    Label9 = label(TabSheet1, "Label9", "Nt=トラップの面密度(1/ｃ㎡)", 8, 248);
    Edit8 = edit(TabSheet1, "Edit8", "10e12", 16, 272);
    Button1 = button(TabSheet1, "Button1", "計算", 176, 24);
    Button2 = button(TabSheet1, "Button2", "保存", 176, 72);
    SaveDialog1 = std::make_unique<TSaveDialog>(this);
    Label10 = label(TabSheet1, "Label10", "結果（）", 280, 24);

    Memo1 = new TMemo(TabSheet1);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(280, 40, 257, 409);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setTabChangesFocus(true);
    // The layout holds one empty line: loading it empties the box and adds that line.
    Memo1->Lines.Clear();
    Memo1->Lines.Add("");
    Memo1->document()->clearUndoRedoStacks();

    setTabOrder(Pagecontrols->tabBar(), Edit1);
    setTabOrder(Edit1, Edit4);
    setTabOrder(Edit4, Edit5);
    setTabOrder(Edit5, Edit6);
    setTabOrder(Edit6, Button1);
    setTabOrder(Button1, Edit7);
    setTabOrder(Edit7, Edit8);
    setTabOrder(Edit8, Memo1);
    setTabOrder(Memo1, Edit9);
    setTabOrder(Edit9, Button2);
    Pagecontrols->setFocus();

    connect(Button1, &QPushButton::clicked, this,
            [this] { application_.Dispatch([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { application_.Dispatch([this] { Button2Click(); }); });
}

void TForm1::Button1Click()
{
    TStrings& lines = Memo1->Lines;
    lines.Clear();
    TFastLineSeries& series = *Chart1->Series(0);
    series.Clear();
    // Read at every use: a locale change announced while the overflow box is up counts
    // from the next number on.
    const std::string& separator = application_.DecimalSeparator();
    tsc::readParameters(State, parameterTexts(), separator);
    lines.BeginUpdate();
    try {
        tsc::computeCurve(
            State,
            [&](const tsc::CurvePoint& point) {
                lines.Add(tsc::ListingLine(point, separator));
                series.AddXY(point.Temp, point.Current, "", tsc::kDefaultColor);
            },
            [&](const std::string& message) {
                // The lines so far are in the box while the user looks at the message.
                lines.EndUpdate();
                tsc::showStopBox(application_.ExeFileName(), QString::fromStdString(message));
                lines.BeginUpdate();
            });
    } catch (...) {
        lines.EndUpdate();
        throw;
    }
    lines.EndUpdate();
}

void TForm1::placeAsDesigned()
{
    // Qt scales every control and the font to the screen (TApplication); the window's own
    // position and size stay those of the design in the screen's pixels, so that a grown
    // page control scrolls inside it. Qt places and sizes in scaled pixels, whole ones:
    // at a ratio of 1.5 the width of 739 comes out as 740.
    const qreal ratio = devicePixelRatioF();
    const auto scaled = [ratio](int pixels) { return qRound(pixels / ratio); };
    QMargins frame;
    if (const QWindow* window = windowHandle())
        frame = window->frameMargins();
    move(scaled(kDesignedGeometry.left()), scaled(kDesignedGeometry.top()));
    resize(scaled(kDesignedGeometry.width()) - frame.left() - frame.right(),
           scaled(kDesignedGeometry.height()) - frame.top() - frame.bottom());
}

bool TForm1::event(QEvent* event)
{
    // Qt sizes the client area; the designed size is the outer one. The window manager
    // tells the frame only once the window is on the screen: then, once, the window is
    // made the designed size with its frame. A window shown maximized, or one without a
    // frame (no window manager), is left as it is.
    const bool placed = QMainWindow::event(event);
    if (!outerSizeFitted_ && isVisible() && windowState() == Qt::WindowNoState &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
         event->type() == QEvent::Show)) {
        if (const QWindow* window = windowHandle(); window && !window->frameMargins().isNull()) {
            outerSizeFitted_ = true;
            placeAsDesigned();
        }
    }
    return placed;
}

void TForm1::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        Chart1->setSeparators(application_.Separators());
    QMainWindow::changeEvent(event);
}

void TForm1::Button2Click()
{
    if (!SaveDialog1->Execute())
        return;
    SavedFileName = SaveDialog1->FileName;
    tsc::saveResultText(SavedFileName, QString::fromStdString(Memo1->Lines.Text()));
}

tsc::ParameterTexts TForm1::parameterTexts() const
{
    tsc::ParameterTexts texts;
    texts.Edit1 = Edit1->text().toStdString();
    texts.Edit4 = Edit4->text().toStdString();
    texts.Edit5 = Edit5->text().toStdString();
    texts.Edit6 = Edit6->text().toStdString();
    texts.Edit7 = Edit7->text().toStdString();
    texts.Edit8 = Edit8->text().toStdString();
    texts.Edit9 = Edit9->text().toStdString();
    return texts;
}
