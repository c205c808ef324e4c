#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>

namespace orbicap {

// The colours of night vision: dark reds on black, nothing with a green or
// blue part, so that eyes adapted to the dark stay adapted.

// Every role of every group: black and very dark red surfaces, dim red text.
QPalette NightPalette();

// A surface a window's own code coloured (a panel, a key, a button face),
// at night: as dark as the night palette's surfaces, lighter ones a little
// lighter.
QColor NightSurface(const QColor& colour);
// Text, a line or a mark a window's own code coloured, at night: a red that
// reads on the night surfaces, the darker the day colour the brighter.
QColor NightInk(const QColor& colour);

// A picture's pixel at night: its brightness in red, a red at least half its
// red (so that red and white stay apart). Alpha is kept.
QRgb RedShade(QRgb pixel);
// A picture at night: every pixel RedShade'd, unless it is red only already
// (so a picture is never taken to night twice), and the same for one colour.
QImage RedShaded(const QImage& image);
QColor RedShaded(const QColor& colour);
QPixmap RedShaded(const QPixmap& pixmap);
QIcon RedShaded(const QIcon& icon);

// A style sheet with every colour in it taken to night: those of
// background properties as surfaces, all others as ink.
QString NightStyleSheet(const QString& sheet);

// A palette with the roles it sets (not those it inherits) taken to night.
QPalette NightVersion(const QPalette& palette);

} // namespace orbicap
