/*
 * Builds one dialog that joins Qt's font chooser, held as a child widget, with a text colour
 * button and OK and Cancel. The button calls the replaceable ChooseColor hook; ShowColor stores
 * the picked colour in textColor_ and paints it as the button's icon. Choice pairs the chooser's
 * current font with that colour, and Ask runs the dialog modally and returns it only on OK.
 */
#include "ui/OverlayFontDialog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace orbicap {

OverlayFontDialog::OverlayFontDialog(const QFont& font, const QColor& textColor, QWidget* parent)
    : QDialog(parent), textColor_(textColor) {
    setObjectName(QStringLiteral("OverlayFontDialog"));
    setWindowTitle(QStringLiteral("Font"));

    // Qt's font chooser as a part of this window, without buttons of its own.
    fonts_ = new QFontDialog(font, this);
    fonts_->setObjectName(QStringLiteral("FontChooser"));
    // With Qt::Widget the font dialog is no window of its own but a child laid out in this one;
    // NoButtons takes away its own OK and Cancel.
    fonts_->setWindowFlags(Qt::Widget);
    fonts_->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts_->setSizeGripEnabled(false);

    auto* colorLabel = new QLabel(QStringLiteral("Text Color"), this);
    colorButton_ = new QPushButton(QStringLiteral("Color..."), this);
    colorButton_->setObjectName(QStringLiteral("TextColor"));
    colorLabel->setBuddy(colorButton_);
    auto* colorRow = new QHBoxLayout;
    colorRow->addWidget(colorLabel);
    colorRow->addWidget(colorButton_);
    colorRow->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("Buttons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fonts_);
    layout->addLayout(colorRow);
    layout->addWidget(buttons);

    // getColor returns an invalid colour when its dialog is cancelled; that becomes nullopt, and
    // the colour stays as it was.
    ChooseColor = [this](const QColor& current) -> std::optional<QColor> {
        const QColor picked = QColorDialog::getColor(current, this, QStringLiteral("Text Color"));
        return picked.isValid() ? std::optional<QColor>(picked) : std::nullopt;
    };
    connect(colorButton_, &QPushButton::clicked, this, [this] {
        // A hook that has been emptied leaves the button doing nothing.
        if (!ChooseColor)
            return;
        if (const std::optional<QColor> picked = ChooseColor(textColor_))
            ShowColor(*picked);
    });
    // Gives the button its swatch from the start, not only after a first pick.
    ShowColor(textColor);
}

OverlayFontChoice OverlayFontDialog::Choice() const {
    return {fonts_->currentFont(), textColor_};
}

void OverlayFontDialog::ShowColor(const QColor& color) {
    textColor_ = color;
    // A 24×14 swatch; the outline rect, adjusted by -1, puts its one-pixel border on pixels 0..23
    // by 0..13, and end() finishes painting before the pixmap becomes the icon.
    QPixmap swatch(24, 14);
    swatch.fill(color);
    QPainter outline(&swatch); // so white shows on a light button
    outline.setPen(Qt::darkGray);
    outline.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    outline.end();
    colorButton_->setIcon(QIcon(swatch));
    colorButton_->setToolTip(color.name());
}

std::optional<OverlayFontChoice> OverlayFontDialog::Ask(const QFont& font, const QColor& textColor,
                                                        QWidget* parent) {
    OverlayFontDialog dialog(font, textColor, parent);
    // Cancel or closing the window gives nullopt; the dialog lives on the stack and goes when Ask
    // returns.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Choice();
}

} // namespace orbicap
