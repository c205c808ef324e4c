/*
 * Turns day colours into night reds that have no green or blue part. A single luma-weighted
 * Brightness drives every mapping. NightSurface maps surfaces into a dark band and NightInk maps
 * text and lines into a brighter inverted band. NightPalette builds a whole palette, while
 * NightVersion converts only the roles a palette sets itself. RedShade works per pixel; the
 * RedShaded overloads for colours, images, pixmaps and icons use it, and pixmaps and icons go
 * through the image version. NightStyleSheet rewrites the colour tokens inside a style sheet with
 * the same surface and ink mappings.
 */
#include "ui/NightColours.h"

#include <QRegularExpression>

#include <algorithm>

namespace orbicap {

namespace {

// Every palette here is filled for all three of these groups.
constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                            QPalette::Disabled};

// Luma weights in thousandths, with +500 rounding to the nearest integer. Pure green gives (587 ×
// 255 + 500) / 1000 = 150.
int Brightness(const QColor& c) {
    return (299 * c.red() + 587 * c.green() + 114 * c.blue() + 500) / 1000;
}

// Out-of-range levels are clamped to 0..255, and green and blue are always 0.
QColor Red(int level, int alpha = 255) {
    return QColor(std::clamp(level, 0, 255), 0, 0, alpha);
}

// NightVersion maps these roles as surfaces and every other role as ink.
bool IsSurface(QPalette::ColorRole role) {
    switch (role) {
    case QPalette::Window:
    case QPalette::Base:
    case QPalette::AlternateBase:
    case QPalette::Button:
    case QPalette::ToolTipBase:
    case QPalette::Highlight:
    case QPalette::Light:
    case QPalette::Midlight:
    case QPalette::Mid:
    case QPalette::Dark:
    case QPalette::Shadow:
        return true;
    default:
        return false;
    }
}

} // namespace

QPalette NightPalette() {
    QPalette p;
    for (const QPalette::ColorGroup g : kGroups) {
        const bool disabled = g == QPalette::Disabled;
        // Disabled groups get dimmer text (80 against 170) and a dimmer highlight.
        const int ink = disabled ? 80 : 170;
        p.setColor(g, QPalette::Window, Red(14));
        p.setColor(g, QPalette::WindowText, Red(ink));
        p.setColor(g, QPalette::Base, Red(0));
        p.setColor(g, QPalette::AlternateBase, Red(10));
        p.setColor(g, QPalette::ToolTipBase, Red(24));
        p.setColor(g, QPalette::ToolTipText, Red(ink));
        p.setColor(g, QPalette::PlaceholderText, Red(70));
        p.setColor(g, QPalette::Text, Red(ink));
        p.setColor(g, QPalette::Button, Red(30));
        p.setColor(g, QPalette::ButtonText, Red(ink));
        p.setColor(g, QPalette::BrightText, Red(230));
        p.setColor(g, QPalette::Light, Red(62));
        p.setColor(g, QPalette::Midlight, Red(46));
        p.setColor(g, QPalette::Mid, Red(22));
        p.setColor(g, QPalette::Dark, Red(8));
        p.setColor(g, QPalette::Shadow, Red(0));
        p.setColor(g, QPalette::Highlight, Red(disabled ? 30 : 90));
        p.setColor(g, QPalette::HighlightedText, Red(disabled ? 80 : 230));
        p.setColor(g, QPalette::Link, Red(200));
        p.setColor(g, QPalette::LinkVisited, Red(150));
    }
    return p;
}

QColor NightSurface(const QColor& colour) {
    // The range is 8 to 48: black gives 8, and white gives 8 + 255 × 40 / 255 = 48. Alpha is kept.
    return Red(8 + Brightness(colour) * 40 / 255, colour.alpha());
}

QColor NightInk(const QColor& colour) {
    // Inverted: black gives 210, white gives 110, and mid grey (brightness 128) gives 210 - 50 =
    // 160.
    return Red(210 - Brightness(colour) * 100 / 255, colour.alpha());
}

QRgb RedShade(QRgb pixel) {
    // Pure red gives max(127, 76) = 127, while white gives 255, so red and white stay distinct.
    const int level = std::max(qRed(pixel) / 2, Brightness(QColor::fromRgb(pixel)));
    return qRgba(level, 0, 0, qAlpha(pixel));
}

QImage RedShaded(const QImage& image) {
    if (image.isNull())
        return image;
    // Converted to a 32-bit format so each scanline can be read as QRgb values.
    QImage shaded = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                  : QImage::Format_RGB32);
    bool onlyRed = true;
    for (int y = 0; y < shaded.height() && onlyRed; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shaded.constScanLine(y));
        for (int x = 0; x < shaded.width() && onlyRed; ++x)
            onlyRed = (row[x] & 0x0000FFFFu) == 0;
    }
    if (onlyRed)
        return image;
    for (int y = 0; y < shaded.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(shaded.scanLine(y));
        for (int x = 0; x < shaded.width(); ++x)
            row[x] = RedShade(row[x]);
    }
    return shaded;
}

QColor RedShaded(const QColor& colour) {
    if (colour.green() == 0 && colour.blue() == 0)
        return colour;
    return QColor::fromRgba(RedShade(colour.rgba()));
}

QPixmap RedShaded(const QPixmap& pixmap) {
    if (pixmap.isNull())
        return pixmap;
    QPixmap shaded = QPixmap::fromImage(RedShaded(pixmap.toImage()));
    // Copying the ratio keeps a high-DPI pixmap at its logical size.
    shaded.setDevicePixelRatio(pixmap.devicePixelRatio());
    return shaded;
}

QIcon RedShaded(const QIcon& icon) {
    if (icon.isNull())
        return icon;
    QIcon shaded;
    QList<QSize> sizes = icon.availableSizes();
    // An icon that reports no sizes is rendered at 16, 32 and 64 pixels.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(32, 32), QSize(64, 64)};
    // Every size, mode and state is rendered and shaded, so each variant the icon can show has a
    // night version.
    for (const QSize& size : sizes)
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active})
            for (const QIcon::State state : {QIcon::Off, QIcon::On})
                shaded.addPixmap(RedShaded(icon.pixmap(size, mode, state)), mode, state);
    return shaded;
}

QString NightStyleSheet(const QString& sheet) {
    // Declarations "property: value" between the sheet's ";", "{" and "}";
    // a selector with a pseudo-state reads as one too, and has no colour.
    static const QRegularExpression declaration(QStringLiteral(R"(([A-Za-z-]+)\s*:([^;{}]*))"));
    static const QRegularExpression colourToken(
        QStringLiteral(R"(#[0-9A-Fa-f]{3,8}\b|rgba?\([^)]*\)|\b[A-Za-z]+\b)"));
    QString night;
    qsizetype done = 0;
    // done marks how much of the sheet has been copied. Text outside declaration values is copied
    // unchanged.
    for (auto d = declaration.globalMatch(sheet); d.hasNext();) {
        const QRegularExpressionMatch m = d.next();
        const bool surface = m.captured(1).toLower().contains(QStringLiteral("background"));
        const QString value = m.captured(2);
        QString mapped;
        qsizetype copied = 0;
        for (auto t = colourToken.globalMatch(value); t.hasNext();) {
            const QRegularExpressionMatch token = t.next();
            // Words that are not colours, such as "solid" or "bold", give an invalid colour and
            // stay as written.
            QColor colour = QColor::fromString(token.captured());
            if (!colour.isValid() && token.captured().startsWith(QStringLiteral("rgb"))) {
                const QStringList parts =
                    token.captured().section('(', 1).section(')', 0, 0).split(',');
                if (parts.size() >= 3)
                    colour = QColor(parts[0].trimmed().toInt(), parts[1].trimmed().toInt(),
                                    parts[2].trimmed().toInt(),
                                    parts.size() > 3 ? parts[3].trimmed().toInt() : 255);
            }
            if (!colour.isValid())
                continue;
            // For example, "background-color: #ffffff" becomes rgba(48, 0, 0, 255), and "color:
            // black" becomes rgba(210, 0, 0, 255).
            const QColor shown = surface ? NightSurface(colour) : NightInk(colour);
            mapped += value.mid(copied, token.capturedStart() - copied);
            mapped += QStringLiteral("rgba(%1, 0, 0, %2)").arg(shown.red()).arg(shown.alpha());
            copied = token.capturedEnd();
        }
        mapped += value.mid(copied);
        night += sheet.mid(done, m.capturedStart(2) - done) + mapped;
        done = m.capturedEnd(2);
    }
    return night + sheet.mid(done);
}

QPalette NightVersion(const QPalette& palette) {
    QPalette night = palette;
    for (const QPalette::ColorGroup g : kGroups)
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            // Inherited roles are skipped, so they keep following the application palette.
            if (role == QPalette::NoRole || !palette.isBrushSet(g, role))
                continue;
            const QColor day = palette.color(g, role);
            night.setColor(g, role, IsSurface(role) ? NightSurface(day) : NightInk(day));
        }
    return night;
}

} // namespace orbicap
