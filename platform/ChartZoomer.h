#pragma once
// Zooming on a chart's canvas, with the left mouse button:
//   drag down and right (or any way but up-left) -> the dragged rectangle fills the canvas
//   drag up and left                             -> back to the full view
//   double-click                                 -> back to the full view
// The right button is left to panning; the zoomer's own right and middle button steps
// (back one step, forward one step) are switched off. "Full view" is the zoom base: the
// axes as they were scaled for the points, also after the view was panned. The rubber
// band shows no coordinate readout.

#include <qwt_plot_zoomer.h>

namespace tsc {

class ChartZoomer : public QwtPlotZoomer {
public:
    explicit ChartZoomer(QWidget* canvas);

    // The axes as scaled for the points, with the zoom steps forgotten.
    void showFullView();

protected:
    bool end(bool ok = true) override;
    void widgetMouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace tsc
