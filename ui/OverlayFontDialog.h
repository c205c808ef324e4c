#pragma once

#include <QColor>
#include <QDialog>
#include <QFont>

#include <functional>
#include <optional>

class QFontDialog;
class QPushButton;

namespace orbicap {

// What the overlay's font window gives back on OK.
struct OverlayFontChoice {
    QFont Font;
    QColor TextColor;
};

// The overlay's font and its text colour in one window: Qt's font chooser
// with a colour button under it, OK and Cancel.
class OverlayFontDialog : public QDialog {
public:
    OverlayFontDialog(const QFont& font, const QColor& textColor, QWidget* parent = nullptr);

    OverlayFontChoice Choice() const;
    QPushButton* ColorButton() const { return colorButton_; }

    // What the colour button opens: Qt's colour dialog unless replaced.
    std::function<std::optional<QColor>(const QColor& current)> ChooseColor;

    // Opens the window and waits; none when the user cancels it.
    static std::optional<OverlayFontChoice> Ask(const QFont& font, const QColor& textColor,
                                                QWidget* parent);

private:
    void ShowColor(const QColor& color);

    QFontDialog* fonts_;
    QPushButton* colorButton_;
    QColor textColor_;
};

} // namespace orbicap
