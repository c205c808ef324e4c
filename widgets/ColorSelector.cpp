/*
 * A combo box of colour entries, each holding its QColor as item data beside a 14x14 swatch icon.
 * chosen_ tracks the entry in use: IndexChanged updates it and emits changed. The exception is the
 * optional "More Colors..." entry, kept last, which instead defers ChooseOwnColor. That quietly
 * reselects chosen_, asks ChooseColor, and hands a valid result to SetSelectedColor.
 * SetSelectedColor selects a matching entry or inserts a new one before "More Colors...".
 */
#include "widgets/ColorSelector.h"

#include <QColorDialog>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

namespace orbicap {

namespace {

struct NamedColor {
    const char* name;
    QRgb rgb;
};

constexpr NamedColor kColors[] = {
    {"Black", 0x000000},  {"White", 0xffffff},  {"Red", 0xff0000},     {"Green", 0x008000},
    {"Blue", 0x0000ff},   {"Yellow", 0xffff00}, {"Grey", 0x808080},    {"Silver", 0xc0c0c0},
    {"Maroon", 0x800000}, {"Olive", 0x808000},  {"Navy", 0x000080},    {"Purple", 0x800080},
    {"Teal", 0x008080},   {"Lime", 0x00ff00},   {"Fuchsia", 0xff00ff}, {"Aqua", 0x00ffff},
};

} // namespace

ColorSelector::ColorSelector(QWidget* parent) : QComboBox(parent) {
    for (const NamedColor& c : kColors) {
        AddColor(QString::fromLatin1(c.name), QColor::fromRgb(c.rgb));
    }
    setCurrentIndex(0);
    ChooseColor = [this](const QColor& current) -> std::optional<QColor> {
        const QColor picked = QColorDialog::getColor(current, this);
        return picked.isValid() ? std::optional<QColor>(picked) : std::nullopt;
    };
    // Connected only after filling and the first selection, so building the list emits no changed.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { IndexChanged(index); });
}

QColor ColorSelector::SelectedColor() const {
    return ColorAt(chosen_);
}

QColor ColorSelector::ColorAt(int index) const {
    const QVariant data = itemData(index);
    // The "More Colors..." entry holds no data and so yields an invalid colour.
    return data.canConvert<QColor>() ? data.value<QColor>() : QColor();
}

void ColorSelector::SetSelectedColor(const QColor& color) {
    const int more = MoreColorsIndex();
    for (int i = 0; i < count(); ++i) {
        if (i != more && ColorAt(i).rgb() == color.rgb()) {
            setCurrentIndex(i);
            return;
        }
    }
    AddColor(color.name(), color);
    // The new entry took the old "More Colors..." position, pushing the command down. With 16
    // colours plus the command at 16, the colour lands at 16, the command moves to 17, and 16 is
    // selected.
    setCurrentIndex(more >= 0 ? more : count() - 1);
}

void ColorSelector::OfferMoreColors() {
    if (offersMore_) {
        return;
    }
    addItem(QStringLiteral("More Colors..."));
    offersMore_ = true;
}

void ColorSelector::AddColor(const QString& name, const QColor& color) {
    QPixmap swatch(14, 14);
    swatch.fill(color);
    // Own colours go before "More Colors...", which stays last.
    const int more = MoreColorsIndex();
    insertItem(more >= 0 ? more : count(), QIcon(swatch), name, color);
}

void ColorSelector::IndexChanged(int index) {
    if (index < 0) {
        return;
    }
    if (index == MoreColorsIndex()) {
        // Opened once the list has closed and the selection has settled.
        QTimer::singleShot(0, this, [this] { ChooseOwnColor(); });
        return;
    }
    chosen_ = index;
    emit changed(ColorAt(index));
}

void ColorSelector::ChooseOwnColor() {
    {
        // "More Colors..." is a command, not a colour: the list shows the colour in use
        // while the chooser is open, and after a cancel.
        const QSignalBlocker quiet(this);
        // Blocked so reverting to chosen_ neither re-enters IndexChanged nor emits changed.
        setCurrentIndex(chosen_);
    }
    if (!ChooseColor) {
        return;
    }
    if (const std::optional<QColor> picked = ChooseColor(ColorAt(chosen_));
        picked && picked->isValid()) {
        // Selecting through setCurrentIndex goes on to IndexChanged, which updates chosen_ and
        // emits changed.
        SetSelectedColor(*picked);
    }
}

} // namespace orbicap
