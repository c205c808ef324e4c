/*
 * Switches the whole application between its day look and a night look and back. SetOn swaps in
 * NightStyle and the night palette, keeping the day style's name and palette, then dresses every
 * existing widget. It also installs itself as an application event filter, so widgets polished
 * later are dressed, palette or sheet changes are dressed again, and pictures are checked on each
 * paint. Each widget keeps its day palette, sheet, pixmap or icons in dynamic properties beside
 * the night value or its cache key. Undress gives a day value back only where the widget still
 * shows night's. changing_ marks the changes made here so the events they raise are not dressed
 * twice.
 */
#include "ui/NightVision.h"

#include "ui/NightAware.h"
#include "ui/NightColours.h"
#include "widgets/XYChart.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsEffect>
#include <QLabel>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace orbicap {

namespace {

// What a widget looked like by day, and what night made of it, kept on the
// widget itself so that it goes with the widget.
constexpr const char* kDayPalette = "orbicapDayPalette";
constexpr const char* kNightPalette = "orbicapNightPalette";
constexpr const char* kDaySheet = "orbicapDaySheet";
constexpr const char* kNightSheet = "orbicapNightSheet";
constexpr const char* kDayPixmap = "orbicapDayPixmap";
constexpr const char* kNightPixmapKey = "orbicapNightPixmapKey";
constexpr const char* kDayIcon = "orbicapDayIcon";
constexpr const char* kNightIconKey = "orbicapNightIconKey";
// Item data roles under which a combo box keeps, per item, its day icon and the cache key of its
// night icon; being above Qt::UserRole they stay clear of Qt's own roles.
constexpr int kDayItemIconRole = Qt::UserRole + 0x4E00;
constexpr int kNightItemIconKeyRole = Qt::UserRole + 0x4E01;

// Key of the stored setting read and written at the end of this file.
const QString kNightSetting = QStringLiteral("NIGHT");

// Everything the style draws comes from the night palette; where the base
// style would invert a colour (the keyboard focus frame), it draws in the
// palette's colours instead, and the icons it hands out are red.
class NightStyle : public QProxyStyle {
public:
    // Qt's Windows style is the base; the overrides below touch the palette, the cursor width, the
    // focus frame and icons, and everything else passes through to it.
    NightStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows"))) {}

    // Widgets that ask the style for its palette get night colours too.
    QPalette standardPalette() const override { return NightPalette(); }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TextCursorWidth)
            return 0; // drawn by RedShadeEffect: Qt's own inverts what is under it
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameFocusRect) {
            painter->save();
            // A dotted one-pixel outline in the option's WindowText colour; save and restore keep
            // the caller's pen and brush. The -1 keeps the outline inside the rect: for a 100×20
            // rect it covers pixels 0..99 by 0..19.
            painter->setPen(QPen(option->palette.color(QPalette::WindowText), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
            painter->restore();
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option,
                       const QWidget* widget) const override {
        // Every standard icon the base style gives out goes through RedShaded first.
        return RedShaded(QProxyStyle::standardIcon(icon, option, widget));
    }

    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                const QStyleOption* option) const override {
        // The same for the pixmaps the base style makes for disabled, active or selected icons.
        return RedShaded(QProxyStyle::generatedIconPixmap(mode, pixmap, option));
    }
};

// For what Qt paints with colours of its own, whatever the palette: the
// colour dialog's pickers, and text fields. The widget is drawn into a
// picture first, and the picture shown in shades of red. A text field's
// cursor, which Qt draws by inverting what lies under it (white on a black
// field), the style leaves out; this draws it instead, steady, in the
// field's text colour.
class RedShadeEffect : public QGraphicsEffect {
public:
    explicit RedShadeEffect(QWidget* widget) : widget_(widget) {}

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        // The widget's own drawing in device coordinates, with the offset it belongs at; a null
        // pixmap means nothing to draw, so nothing is drawn.
        const QPixmap drawn = sourcePixmap(Qt::DeviceCoordinates, &offset, NoPad);
        if (drawn.isNull())
            return;
        painter->save();
        // The offset is already in device coordinates; with the painter's transform left on, the
        // picture would be moved twice.
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, RedShaded(drawn.toImage()));
        // The cursor is drawn only while the field has focus and answers input-method queries.
        if (widget_->hasFocus() && widget_->testAttribute(Qt::WA_InputMethodEnabled)) {
            // The cursor rectangle comes in widget coordinates and is moved into the picture's: a
            // cursor at (40,3) 14 high with offset (10,20) gives a one-pixel column at (50,23), 14
            // high. A height of 0 means there is no cursor to draw.
            const QRect cursor =
                widget_->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(offset);
            if (cursor.height() > 0)
                painter->fillRect(QRect(cursor.left(), cursor.top(), 1, cursor.height()),
                                  widget_->palette().color(QPalette::Text));
        }
        painter->restore();
    }

private:
    QWidget* widget_;
};

// Marks an effect this code installed, so Undress removes only those and leaves a widget's own
// effect alone.
constexpr const char* kOurEffect = "orbicapNightEffect";

// inherits() goes by Qt class name, so subclasses of any listed class count as well.
bool PaintsOwnColours(const QWidget* widget) {
    for (const char* kind :
         {"QLineEdit", "QAbstractSpinBox", "QTextEdit", "QPlainTextEdit", "QColorPicker",
          "QColorLuminancePicker", "QColorShowLabel", "QWellArray"})
        if (widget->inherits(kind))
            return true;
    return false;
}

// Two palettes match when, in every colour group and every role but NoRole, a brush is set in both
// or in neither, and the set ones have one colour. Roles set in neither are not compared; one role
// set differently by the widget's own code is enough to fail.
bool SameSetRoles(const QPalette& a, const QPalette& b) {
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (int r = 0; r < QPalette::NColorRoles; ++r) {
            const auto role = static_cast<QPalette::ColorRole>(r);
            if (role == QPalette::NoRole)
                continue;
            if (a.isBrushSet(g, role) != b.isBrushSet(g, role) ||
                (a.isBrushSet(g, role) && a.color(g, role) != b.color(g, role)))
                return false;
        }
    return true;
}

} // namespace

// The application is left in its day look when this object goes.
NightVision::~NightVision() {
    SetOn(false);
}

void NightVision::SetOn(bool on) {
    // A call with the state already in force does nothing, so the saved day style and palette are
    // never overwritten by the night ones.
    if (on == on_)
        return;
    on_ = on;
    changing_ = true;
    if (on) {
        // Saved before anything is replaced; SetOn(false) makes the style again from this name.
        dayStyle_ = QApplication::style()->name();
        dayPalette_ = QApplication::palette();
        // The application takes ownership of the new style.
        QApplication::setStyle(new NightStyle);
        QApplication::setPalette(NightPalette());
        // Widgets that exist now are dressed here; later ones come through the Polish event once
        // the filter is in.
        for (QWidget* widget : QApplication::allWidgets())
            Dress(widget);
        qApp->installEventFilter(this);
    } else {
        // The filter goes before undressing, so the changes Undress makes are not caught and
        // dressed again.
        qApp->removeEventFilter(this);
        if (QStyle* day = QStyleFactory::create(dayStyle_))
            QApplication::setStyle(day);
        QApplication::setPalette(dayPalette_);
        for (QWidget* widget : QApplication::allWidgets())
            Undress(widget);
    }
    changing_ = false;
}

bool NightVision::eventFilter(QObject* watched, QEvent* event) {
    // Non-widgets, and events raised while this code is itself changing a palette or sheet, pass
    // untouched; the filter always returns false, so every event still reaches its widget.
    if (!watched->isWidgetType() || changing_)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Polish: // a widget new since the theme came on
        Dress(widget);
        break;
    case QEvent::PaletteChange: // its own code may have set day colours
    case QEvent::StyleChange:   // ... or a day style sheet
        // Set around the re-dress so that the PaletteChange and StyleChange its own setPalette and
        // setStyleSheet raise are ignored.
        changing_ = true;
        DressPalette(widget);
        DressStyleSheet(widget);
        changing_ = false;
        break;
    case QEvent::Paint: // pictures change without telling anyone
        // Cheap when nothing changed: DressPictures compares cache keys and shades only a picture
        // it has not seen.
        DressPictures(widget);
        break;
    default:
        break;
    }
    return false;
}

void NightVision::Dress(QWidget* widget) {
    // Restored rather than cleared: inside SetOn the flag must stay set until SetOn ends.
    const bool wasChanging = changing_;
    changing_ = true;
    DressPalette(widget);
    DressStyleSheet(widget);
    DressPictures(widget);
    TellNightAware(widget, true);
    // Top-level windows and widgets that already carry an effect get none; the widget owns the
    // effect given to it.
    if (!widget->isWindow() && !widget->graphicsEffect() && PaintsOwnColours(widget)) {
        widget->setGraphicsEffect(new RedShadeEffect(widget));
        widget->setProperty(kOurEffect, true);
    }
    // A chart maps its background colours through NightSurface and the rest through NightInk;
    // Undress takes the map away again.
    if (auto* chart = qobject_cast<XYChart*>(widget))
        chart->SetColourMap([](const QColor& colour, bool background) {
            return background ? NightSurface(colour) : NightInk(colour);
        });
    changing_ = wasChanging;
}

void NightVision::DressPalette(QWidget* widget) {
    // Widgets without a palette of their own take the application's night palette and need nothing
    // here.
    if (!widget->testAttribute(Qt::WA_SetPalette))
        return;
    const QVariant night = widget->property(kNightPalette);
    // Without this check a night palette would be taken for a day one and stored as kDayPalette,
    // losing the real day colours.
    if (night.isValid() && SameSetRoles(widget->palette(), night.value<QPalette>()))
        return; // what night made of it already
    // A palette the widget's code set since becomes the new day palette, so Undress gives back the
    // latest day colours.
    const QPalette day = widget->palette();
    const QPalette dressed = NightVersion(day);
    widget->setProperty(kDayPalette, day);
    widget->setProperty(kNightPalette, dressed);
    widget->setPalette(dressed);
}

void NightVision::DressStyleSheet(QWidget* widget) {
    const QString sheet = widget->styleSheet();
    // A sheet that differs from the stored night sheet is a new day sheet and replaces the one
    // kept before.
    if (sheet.isEmpty() || sheet == widget->property(kNightSheet).toString())
        return;
    const QString dressed = NightStyleSheet(sheet);
    widget->setProperty(kDaySheet, sheet);
    widget->setProperty(kNightSheet, dressed);
    widget->setStyleSheet(dressed);
}

void NightVision::DressPictures(QWidget* widget) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        const QPixmap shown = label->pixmap();
        // An equal cache key means the label shows night's picture already; any other key means a
        // picture set since, which becomes the new day picture.
        if (!shown.isNull() && shown.cacheKey() != label->property(kNightPixmapKey).toLongLong()) {
            const QPixmap dressed = RedShaded(shown);
            label->setProperty(kDayPixmap, shown);
            label->setProperty(kNightPixmapKey, dressed.cacheKey());
            label->setPixmap(dressed);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        const QIcon shown = button->icon();
        if (!shown.isNull() && shown.cacheKey() != button->property(kNightIconKey).toLongLong()) {
            const QIcon dressed = RedShaded(shown);
            button->setProperty(kDayIcon, shown);
            button->setProperty(kNightIconKey, dressed.cacheKey());
            button->setIcon(dressed);
        }
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // Each item keeps its own night key in item data, so items added later are shaded on a
        // later paint and earlier ones are left alone.
        for (int i = 0; i < combo->count(); ++i) {
            const QIcon shown = combo->itemIcon(i);
            if (shown.isNull() ||
                shown.cacheKey() == combo->itemData(i, kNightItemIconKeyRole).toLongLong())
                continue;
            const QIcon dressed = RedShaded(shown);
            combo->setItemData(i, shown, kDayItemIconRole);
            combo->setItemData(i, dressed.cacheKey(), kNightItemIconKeyRole);
            combo->setItemIcon(i, dressed);
        }
    }
}

void NightVision::TellNightAware(QWidget* widget, bool on) {
    // Only widgets that implement NightAware are told; others are left as they are.
    if (auto* aware = dynamic_cast<NightAware*>(widget))
        aware->SetNightVision(on);
}

void NightVision::Undress(QWidget* widget) {
    TellNightAware(widget, false);
    // Only an effect marked as ours is removed; setting a null effect deletes the one installed.
    if (widget->property(kOurEffect).toBool()) {
        widget->setGraphicsEffect(nullptr);
        widget->setProperty(kOurEffect, QVariant());
    }
    if (auto* chart = qobject_cast<XYChart*>(widget))
        chart->SetColourMap(nullptr);
    if (const QVariant day = widget->property(kDayPalette); day.isValid()) {
        // The day palette goes back only if the widget still holds night's; a palette its code set
        // since stays. The stored pair is dropped either way.
        if (SameSetRoles(widget->palette(), widget->property(kNightPalette).value<QPalette>()))
            widget->setPalette(day.value<QPalette>());
        widget->setProperty(kDayPalette, QVariant());
        widget->setProperty(kNightPalette, QVariant());
    }
    if (const QVariant day = widget->property(kDaySheet); day.isValid()) {
        // The same rule for the style sheet: a sheet set since night came on stays.
        if (widget->styleSheet() == widget->property(kNightSheet).toString())
            widget->setStyleSheet(day.toString());
        widget->setProperty(kDaySheet, QVariant());
        widget->setProperty(kNightSheet, QVariant());
    }
    // Only what night itself put there goes back: a picture the widget's own
    // code set since stays.
    const QVariant nightPixmap = widget->property(kNightPixmapKey);
    const QVariant nightIcon = widget->property(kNightIconKey);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (nightPixmap.isValid() && label->pixmap().cacheKey() == nightPixmap.toLongLong())
            label->setPixmap(label->property(kDayPixmap).value<QPixmap>());
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (nightIcon.isValid() && button->icon().cacheKey() == nightIcon.toLongLong())
            button->setIcon(button->property(kDayIcon).value<QIcon>());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        for (int i = 0; i < combo->count(); ++i) {
            const QVariant night = combo->itemData(i, kNightItemIconKeyRole);
            if (night.isValid() && combo->itemIcon(i).cacheKey() == night.toLongLong())
                combo->setItemIcon(i, combo->itemData(i, kDayItemIconRole).value<QIcon>());
            // Cleared on every item, whether its icon was given back or not.
            combo->setItemData(i, QVariant(), kDayItemIconRole);
            combo->setItemData(i, QVariant(), kNightItemIconKeyRole);
        }
    }
    // Setting an invalid QVariant removes a dynamic property; the check skips widgets that never
    // had one.
    for (const char* name : {kDayPixmap, kNightPixmapKey, kDayIcon, kNightIconKey})
        if (widget->property(name).isValid())
            widget->setProperty(name, QVariant());
}

bool ReadNightSetting(const SettingsStore& store) {
    // Anything but exactly "TRUE" reads as off, and a missing setting reads as "FALSE".
    return store.ReadSetting(kNightSetting, QStringLiteral("FALSE")) == QStringLiteral("TRUE");
}

void WriteNightSetting(const SettingsStore& store, bool on) {
    store.WriteSetting(kNightSetting, on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

} // namespace orbicap
