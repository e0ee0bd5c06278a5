// Renders the scalable icon into a square PNG for the icon theme's fixed sizes:
//   tsc_render_icon tsccalc.svg tsccalc-128.png 128   -> a 128 × 128 PNG, status 0
// A picture that cannot be read or written gives a message and status 1.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tsc_render_icon IN.svg OUT.png SIZE\n");
        return 2;
    }
    // Drawing only: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString in = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const int size = QString::fromLocal8Bit(argv[3]).toInt();
    QSvgRenderer renderer(in);
    if (!renderer.isValid() || size <= 0) {
        std::fprintf(stderr, "tsc_render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
    }
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "tsc_render_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
