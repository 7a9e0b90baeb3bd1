// Writes every stock picture, as the Qt backend draws it, into one 24-bit bitmap: a strip of
// 16 x 16 cells in the order of TStockPicture. Pixels that are mostly transparent become the
// mask colour (magenta), the others are blended onto white, so that the system's image lists
// draw them with a plain mask.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>

#include "platform/ui/qt/QtPictures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vantorel-pictures OUTPUT.bmp\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    constexpr int Size = 16;
    QImage strip(Size * StockPictureCount, Size, QImage::Format_RGB888);
    strip.fill(QColor(255, 0, 255));
    for (int i = 0; i < StockPictureCount; ++i) {
        const QIcon icon = DrawnPicture(static_cast<TStockPicture>(i));
        if (icon.isNull()) continue;
        const QImage cell =
            icon.pixmap(Size, Size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < Size && y < cell.height(); ++y)
            for (int x = 0; x < Size && x < cell.width(); ++x) {
                const QRgb p = cell.pixel(x, y);
                const int a = qAlpha(p);
                if (a < 128) continue;
                auto blend = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
                strip.setPixel(i * Size + x, y,
                               qRgb(blend(qRed(p)), blend(qGreen(p)), blend(qBlue(p))));
            }
    }
    if (!strip.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "vantorel-pictures: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
