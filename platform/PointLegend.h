#pragma once
// The legend of a chart holding a single series: one row per point, from the first,
// each with a mark in the point's colour and the point's Y in "#,##0.###", a space and
// the point's label; as many rows as fit the height, the rest left out. The legend is as
// wide as the widest row it shows.
//   points (200, 1.09e-18) (202, 1.73e-18) … -> rows "0 ", "0 ", …
//   (10, 1234.5678, "a")                      -> row "1,234.568 a"
// The legend reads the points when it is drawn; it keeps nothing of them.

#include <qwt_abstract_legend.h>

class TChart;

namespace tsc {

class PointLegend : public QwtAbstractLegend {
    Q_OBJECT

public:
    explicit PointLegend(const TChart& chart, QWidget* parent = nullptr);

    void renderLegend(QPainter* painter, const QRectF& rect,
                      bool fillBackground) const override;
    bool isEmpty() const override;
    QSize sizeHint() const override;

    // The text of row `index`: "0 " for the default run's points.
    QString rowText(std::size_t index) const;

public Q_SLOTS:
    // Qwt's legend entries per plot item are not used: the rows are the points.
    void updateLegend(const QVariant& itemInfo, const QList<QwtLegendData>& data) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::size_t rowCount() const;
    // The rows that fit beside the plot: those that the legend draws.
    std::size_t shownRowCount() const;

    const TChart& chart_;
};

} // namespace tsc
