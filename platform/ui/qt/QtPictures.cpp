/*
 * Finds the icon for an image list entry: from the icon theme where that has a fitting one, else
 * painted here. ImageListIcon checks the index and passes the entry to PictureIcon, which settles
 * the theme once, tries the entry's own name, then those of ThemeNames, and last DrawnPicture.
 * That paints a transparent 16-pixel pixmap with a Draw function or a lettered tile. PictureIcon
 * and DrawnPicture keep their results in static caches without a lock, so they belong on the GUI
 * thread.
 */
#include "platform/ui/qt/QtPictures.h"

#include <QDir>
#include <algorithm>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

#include "platform/ui/qt/QtConvert.h"

namespace {
constexpr int Size = 16;

// Theme names to try for each stock picture, best first.
QStringList ThemeNames(TStockPicture stock)
{
    switch (stock) {
        case spFolder:
            return {"folder"};
        case spFolderOpen:
            return {"folder-open"};
        case spProcess:
            return {"application-x-executable", "system-run"};
        case spModule:
            return {"application-x-sharedlib", "application-x-object"};
        case spDevice:
            return {"drive-harddisk", "computer"};
        case spMissing:
            return {"dialog-error", "face-sad"};
        case spSmile:
            return {"face-smile"};
        case spProperty:
            return {"text-x-generic"};
        case spHandleFile:
            return {"text-x-generic"};
        case spHandleDirectory:
            return {"folder"};
        case spHandleDevice:
            return {"drive-harddisk"};
        case spHandleSocket:
            return {"network-wired"};
        case spConnect:
            return {"network-wired", "network-workgroup"};
        case spKill:
            return {"process-stop", "edit-delete"};
        case spRefresh:
            return {"view-refresh"};
        case spAbout:
            return {"help-about"};
        // With no names to try, PictureIcon goes straight on to the drawn picture, as for
        // spHandlePipe.
        default:
            return {};
    }
}

// A theme is looked up only when the platform named none: a bare session (offscreen,
// a window manager without a desktop) would otherwise find no theme pictures at all.
void ChooseIconTheme()
{
    // The choice is made once per process, before the first lookup.
    static bool chosen = false;
    if (chosen) return;
    chosen = true;
    // hicolor is the fallback theme that others build on, so having only that counts as having
    // none.
    if (!QIcon::themeName().isEmpty() && QIcon::themeName() != "hicolor") return;
    // Without a desktop's platform theme Qt searches only its resources: add the data folders.
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (!paths.contains(data + "/icons")) paths << data + "/icons";
    QIcon::setThemeSearchPaths(paths);
    // The folder order outranks the theme order: Tango in the first folder is taken before Adwaita
    // in the second. If none exists, the theme name stays as it was.
    for (const QString& path : paths)
        for (const char* theme : {"Adwaita", "breeze", "Papirus", "Tango"})
            if (QDir(path + "/" + theme).exists()) {
                QIcon::setThemeName(theme);
                return;
            }
}

QIcon ThemeIcon(const QString& name)
{
    if (name.isEmpty() || !QIcon::hasThemeIcon(name)) return QIcon();
    QIcon icon = QIcon::fromTheme(name);
    // A theme that lists the name but has no picture we can load (SVG only) does not count,
    // nor one drawn only larger: shrunk to 16 pixels it is less clear than our own.
    if (icon.pixmap(Size, Size).isNull()) return QIcon();
    // Sizes 16 and 32 pass, while 24 and 48 give a null icon, so the caller tries its next choice.
    // An empty list passes, as the pixmap above did load.
    const QList<QSize> sizes = icon.availableSizes();
    const bool small =
        sizes.isEmpty() ||
        std::any_of(sizes.begin(), sizes.end(), [](const QSize& s) { return s.width() <= Size; });
    return small ? icon : QIcon();
}

void DrawFolder(QPainter& p, bool open)
{
    p.setPen(QColor(140, 100, 0));
    p.setBrush(QColor(240, 200, 60));
    p.drawRect(1, 3, 6, 2);
    p.drawRect(1, 4, 13, 10);
    if (open) {
        QPainterPath flap;
        flap.moveTo(3, 8);
        flap.lineTo(15, 8);
        flap.lineTo(13, 14);
        flap.lineTo(1, 14);
        flap.closeSubpath();
        // The flap is painted last, in a lighter colour, so that it covers the front of the body.
        p.setBrush(QColor(255, 225, 110));
        p.drawPath(flap);
    }
}

void DrawGears(QPainter& p)
{
    p.setPen(QColor(60, 60, 90));
    p.setBrush(QColor(150, 150, 200));
    p.save();
    // Eight turns of 45 degrees carry one tooth round the full circle about (7.5, 7.5). The
    // restore afterwards brings back pixel coordinates for the two circles.
    p.translate(7.5, 7.5);
    for (int i = 0; i < 8; ++i) {
        p.drawRect(-1, -7, 2, 3);
        p.rotate(45);
    }
    p.restore();
    // The disc comes after the teeth and hides their inner ends: they reach from 7 to 4 pixels off
    // the centre, and its radius is 5.
    p.drawEllipse(QRectF(2.5, 2.5, 10, 10));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(5.5, 5.5, 4, 4));
}

void DrawModule(QPainter& p)
{
    p.setPen(QColor(40, 80, 40));
    p.setBrush(QColor(120, 200, 120));
    p.drawRect(2, 2, 11, 11);
    p.setPen(QColor(20, 60, 20));
    // Steps of 3 that stop at 10 give two lines, at 5 and 8.
    for (int y = 5; y <= 10; y += 3) p.drawLine(4, y, 11, y);
}

void DrawDevice(QPainter& p)
{
    p.setPen(QColor(50, 50, 50));
    p.setBrush(QColor(110, 110, 110));
    p.drawRect(3, 3, 9, 9);
    // The values 4, 7 and 10 place three pins on each side of the body.
    for (int i = 4; i <= 10; i += 3) {
        p.drawLine(1, i, 3, i);
        p.drawLine(12, i, 14, i);
        p.drawLine(i, 1, i, 3);
        p.drawLine(i, 12, i, 14);
    }
}

void DrawFace(QPainter& p, bool happy)
{
    p.setPen(QColor(90, 70, 0));
    p.setBrush(happy ? QColor(255, 220, 60) : QColor(120, 170, 230));
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(5, 5, 1, 2);
    p.drawRect(9, 5, 1, 2);
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. From
    // 200 through 140 degrees is the lower part of the ellipse, a smile; from 20 through 140 is
    // the upper part, a frown.
    if (happy)
        p.drawArc(QRectF(4.5, 6, 6, 5), 200 * 16, 140 * 16);
    else
        p.drawArc(QRectF(4.5, 9.5, 6, 5), 20 * 16, 140 * 16);
}

void DrawSheet(QPainter& p, const QColor& fold)
{
    p.setPen(QColor(80, 80, 80));
    p.setBrush(Qt::white);
    p.drawRect(3, 1, 10, 14);
    // The colour passed as fold is used for the five lines of text, at 4 to 12 in steps of 2.
    p.setPen(fold);
    for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, 11, y);
}

// Handle types: a coloured tile with the type's letter.
void DrawTile(QPainter& p, const QColor& colour, QChar letter)
{
    p.setPen(colour.darker(160));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(1.5, 1.5, 12, 12), 2, 2);
    QFont font = p.font();
    // The size is in pixels, not points, so the letter fits the tile whatever the screen's
    // resolution.
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QString(letter));
}

void DrawKill(QPainter& p)
{
    p.setPen(QPen(QColor(200, 30, 30), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(3, 3, 12, 12);
    p.drawLine(12, 3, 3, 12);
}

void DrawRefresh(QPainter& p)
{
    p.setPen(QPen(QColor(30, 120, 30), 2));
    // The arc starts at 60 degrees and runs 280, which leaves a gap of 80 on the right; the
    // arrowhead sits at its starting end.
    p.drawArc(QRectF(2.5, 2.5, 10, 10), 60 * 16, 280 * 16);
    p.setBrush(QColor(30, 120, 30));
    // Without this the 2-pixel pen would also outline the arrowhead and make it larger.
    p.setPen(Qt::NoPen);
    const QPointF head[] = {QPointF(9, 0.5), QPointF(13.5, 3.5), QPointF(9, 6.5)};
    p.drawPolygon(head, 3);
}

void DrawConnect(QPainter& p)
{
    p.setPen(QPen(QColor(40, 40, 120), 2));
    p.drawLine(1, 8, 14, 8);
    p.setBrush(QColor(90, 90, 200));
    // The two blocks are painted over the ends of the line.
    p.drawRect(1, 5, 4, 6);
    p.drawRect(10, 5, 4, 6);
}

void DrawAbout(QPainter& p)
{
    p.setPen(QColor(20, 50, 140));
    p.setBrush(QColor(60, 110, 220));
    p.drawEllipse(QRectF(1.5, 1.5, 12, 12));
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, "i");
}

// The letter alone does not identify a kind: P, S and T each occur twice in Tiles, and the colour
// tells those apart.
struct TTile {
    TStockPicture Stock;
    QColor Colour;
    char Letter;
};

const TTile Tiles[] = {
    {spHandleGeneric, QColor(128, 128, 128), '?'},  {spHandleFile, QColor(70, 110, 180), 'F'},
    {spHandleDirectory, QColor(200, 150, 30), 'D'}, {spHandleDevice, QColor(90, 90, 90), 'V'},
    {spHandlePipe, QColor(40, 140, 140), 'P'},      {spHandleSocket, QColor(40, 90, 160), 'S'},
    {spHandleEvent, QColor(200, 90, 40), 'E'},      {spHandleMutex, QColor(150, 60, 150), 'M'},
    {spHandleSemaphore, QColor(170, 60, 90), 'S'},  {spHandleTimer, QColor(60, 150, 60), 'T'},
    {spHandleThread, QColor(100, 100, 200), 'T'},   {spHandleProcess, QColor(60, 60, 160), 'P'},
    {spHandleToken, QColor(180, 150, 40), 'K'},     {spHandleKey, QColor(150, 110, 60), 'R'},
    {spHandleSection, QColor(110, 140, 60), 'X'},   {spHandlePort, QColor(60, 120, 100), 'L'},
    {spHandleMemory, QColor(120, 80, 160), 'A'},    {spHandleSignal, QColor(200, 60, 60), '!'},
    {spHandleWatch, QColor(60, 160, 200), 'W'},
};
}  // namespace

QIcon DrawnPicture(TStockPicture stock)
{
    static QHash<int, QIcon> cache;
    auto found = cache.constFind(int(stock));
    if (found != cache.constEnd()) return *found;
    // This is the only kind that gives a null icon, and PictureIcon relies on that for its last
    // fallback.
    if (stock == spNone) return QIcon();
    QPixmap pixmap(Size, Size);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the icon.
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        switch (stock) {
            case spFolder:
                DrawFolder(p, false);
                break;
            case spFolderOpen:
                DrawFolder(p, true);
                break;
            case spProcess:
                DrawGears(p);
                break;
            case spModule:
                DrawModule(p);
                break;
            case spDevice:
                DrawDevice(p);
                break;
            case spMissing:
                DrawFace(p, false);
                break;
            case spSmile:
                DrawFace(p, true);
                break;
            case spProperty:
                DrawSheet(p, QColor(60, 60, 160));
                break;
            case spConnect:
                DrawConnect(p);
                break;
            case spKill:
                DrawKill(p);
                break;
            case spRefresh:
                DrawRefresh(p);
                break;
            case spAbout:
                DrawAbout(p);
                break;
            default:
                // A new stock picture needs a case above or a row in Tiles. Without either the
                // pixmap stays fully transparent, yet its icon is not null, so PictureIcon accepts
                // it.
                for (const TTile& tile : Tiles)
                    if (tile.Stock == stock) DrawTile(p, tile.Colour, QChar(tile.Letter));
                break;
        }
    }
    QIcon icon(pixmap);
    cache.insert(int(stock), icon);
    return icon;
}

QIcon PictureIcon(const TImageEntry& entry)
{
    // This must come before the lookups, because their results are cached and a theme set later
    // would not change them.
    ChooseIconTheme();
    static QHash<QString, QIcon> cache;
    // The key needs both parts, since entries of one kind may carry different names. The number
    // holds no bar, so two different pairs cannot give the same key.
    const QString key = QString::number(int(entry.Stock)) + "|" + ToQString(entry.Name);
    auto found = cache.constFind(key);
    if (found != cache.constEnd()) return *found;
    QIcon icon = ThemeIcon(ToQString(entry.Name));
    for (const QString& name : ThemeNames(entry.Stock)) {
        // The entry's own name wins over the stock names, and the first icon found ends the
        // search.
        if (!icon.isNull()) break;
        icon = ThemeIcon(name);
    }
    if (icon.isNull()) icon = DrawnPicture(entry.Stock);
    // Reached with a null icon only for spNone: a name the theme cannot supply then shows the grey
    // question mark tile, while an entry without a name stays empty.
    if (icon.isNull() && !entry.Name.empty()) icon = DrawnPicture(spHandleGeneric);
    cache.insert(key, icon);
    return icon;
}

QIcon ImageListIcon(const TCustomImageList* images, int index)
{
    // An index of -1 or one past the end gives an empty icon, so callers need not check it.
    if (!images || index < 0 || index >= images->Count()) return QIcon();
    return PictureIcon(images->Entry(index));
}
