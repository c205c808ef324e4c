#pragma once

#include <QColor>
#include <QComboBox>

#include <functional>
#include <optional>

namespace orbicap {

// Drop-down list of named colours with a swatch each. Black is the first entry and selected
// at start; white, red, green, blue, yellow and grey follow, then further basic colours.
class ColorSelector : public QComboBox {
    Q_OBJECT
public:
    explicit ColorSelector(QWidget* parent = nullptr);

    QColor SelectedColor() const;
    // The colour of an entry; invalid for "More Colors...".
    QColor ColorAt(int index) const;
    // Selects the entry of that colour; a colour not in the list is added after the others.
    void SetSelectedColor(const QColor& color);

    // Adds "More Colors..." as the last entry: it opens ChooseColor on the colour chosen so
    // far; a colour confirmed there joins the list and is chosen, a cancel keeps the choice.
    void OfferMoreColors();
    // Qt's colour dialog unless replaced.
    std::function<std::optional<QColor>(const QColor& current)> ChooseColor;

signals:
    void changed(const QColor& color);

private:
    void AddColor(const QString& name, const QColor& color);
    void IndexChanged(int index);
    void ChooseOwnColor();
    int MoreColorsIndex() const { return offersMore_ ? count() - 1 : -1; }

    bool offersMore_ = false;
    int chosen_ = 0; // the entry whose colour is in use
};

} // namespace orbicap
