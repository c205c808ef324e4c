/*
 * Builds the text overlay settings window as a frameless tool window with fixed geometry and
 * applies each change as it is made. A format radio button sets the overlay's date format, and the
 * prefix edit sets its prefix. The colour selector and the font button update the held style and
 * pass it to StyleChanged. OK only hides the window, because nothing is left to apply. The
 * on-screen keyboard is attached later through SetKeyboard, and it hides along with this window.
 */
#include "ConfigOverlay.h"

#include "ui/Artwork.h"
#include "ui/VirtualKeyboard.h"
#include "widgets/ColorSelector.h"
#include "widgets/GlassButton.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orbicap {

TConfText::TConfText(OverlayText& overlay, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      overlay_(overlay) {
    setObjectName(QStringLiteral("ConfText"));
    setWindowTitle(QStringLiteral("Text Overlay Properties"));
    setFixedSize(353, 249);
    setAutoFillBackground(true);

    auto* group = new QGroupBox(QStringLiteral("Date/Time format select"), this);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    group->setGeometry(7, 4, 339, 129);
    radioBox_ = group;
    new QVBoxLayout(group);
    // Button ids in this group are indexes into kOverlayFormats, as Additem sets them.
    radio_ = new QButtonGroup(this);

    auto* prefixLabel = new QLabel(QStringLiteral("Text Prefix"), this);
    prefixLabel->setObjectName(QStringLiteral("Label2"));
    prefixLabel->setGeometry(8, 140, 70, 20);
    fixed_ = new QLineEdit(this);
    fixed_->setObjectName(QStringLiteral("fixed"));
    fixed_->setGeometry(73, 138, 273, 24);

    auto* colorLabel = new QLabel(QStringLiteral("Background Color"), this);
    colorLabel->setObjectName(QStringLiteral("Label3"));
    colorLabel->setGeometry(8, 172, 110, 20);
    bgc_ = new ColorSelector(this);
    bgc_->setObjectName(QStringLiteral("BGC"));
    bgc_->setGeometry(120, 170, 120, 24);
    // Adds "More Colors..." as the last choice of the colour list.
    bgc_->OfferMoreColors();

    auto* font = new QPushButton(QStringLiteral("Font..."), this);
    font->setObjectName(QStringLiteral("Button3"));
    font->setGeometry(250, 170, 96, 26);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(140, 212, 75, 28);
    auto* keyboard = new GlassButton(QIcon(KeyboardIcon()), QString(), this);
    keyboard->setObjectName(QStringLiteral("AdvGlassButton1"));
    keyboard->setGeometry(310, 212, 36, 28);
    keyboard->setEnabled(false); // until the on-screen keyboard is there
    keyboardButton_ = keyboard;

    // FormCreate: the font, the formats with a sample of today, the defaults.
    style_ = OverlayStyle{};
    style_.Font = MatchedFont(style_.Font);
    // By default, ChooseFont opens the font and colour dialog with this window as its parent.
    ChooseFont = [this](const QFont& font, const QColor& textColor) {
        return OverlayFontDialog::Ask(font, textColor, this);
    };
    hide();
    const char* captions[] = {"No Data", "Date", "Date/Time (s)", "Date/Time(ms)", "Time(ms)"};
    // Five entries with ids 0 to 4; each caption gets a sample of the current local time in its
    // format unless that format is empty.
    for (int i = 0; i < 5; ++i)
        Additem(QString::fromLatin1(captions[i]), kOverlayFormats[i], i);
    // setChecked does not raise QButtonGroup::idClicked, so the next line pushes the default
    // format to the overlay by hand; without it the overlay would keep its own format while index
    // 3 shows as chosen.
    radio_->button(3)->setChecked(true);
    overlay_.SetDateFormat(kOverlayFormats[3]);
    // The style's background starts as the selector's initial choice, so the style and the list
    // agree before any change.
    style_.BackColor = bgc_->SelectedColor();

    // idClicked comes only from user clicks, never from setChecked.
    connect(radio_, &QButtonGroup::idClicked, this, [this](int id) { RadioGroup1Click(id); });
    // textChanged also fires for text set in code, so a setText from code reaches the overlay
    // prefix too.
    connect(fixed_, &QLineEdit::textChanged, this, [this](const QString& t) { fixedChange(t); });
    connect(bgc_, &ColorSelector::changed, this, [this](const QColor& c) { BGCChange(c); });
    connect(font, &QPushButton::clicked, this, [this] { Button3Click(); });
    // OK only hides the window, since every setting was applied when it changed.
    connect(ok, &QPushButton::clicked, this, &QWidget::hide);
    connect(keyboard, &GlassButton::clicked, this, [this] { BitBtn1Click(); });
}

void TConfText::SetKeyboard(TForm4* keyboard) {
    keyboard_ = keyboard;
    // A null keyboard disables the button again.
    keyboardButton_->setEnabled(keyboard != nullptr);
}

void TConfText::BitBtn1Click() {
    // keyboard_ is a QPointer, so a keyboard destroyed elsewhere reads as null and the click does
    // nothing.
    if (keyboard_)
        keyboard_->ToggleKeyboard(this, fixed_);
}

void TConfText::hideEvent(QHideEvent* event) {
    // FormHide: the keyboard belongs to this window while it is open.
    if (keyboard_)
        keyboard_->hide();
    QWidget::hideEvent(event);
}

void TConfText::Additem(const QString& caption, const std::string& format, int index) {
    QString text = caption;
    // An empty format leaves the caption as it is; otherwise "Date" becomes "Date (" plus the
    // current time in that format plus ")".
    if (!format.empty())
        text += QStringLiteral(" (") +
                QString::fromStdString(
                    FormatDateTime(format, CurrentLocalDateTime(), overlay_.Separators())) +
                QStringLiteral(")");
    auto* button = new QRadioButton(text, radioBox_);
    // Object names run from Format0 to Format4 by index.
    button->setObjectName(QStringLiteral("Format%1").arg(index));
    radioBox_->layout()->addWidget(button);
    radio_->addButton(button, index);
}

void TConfText::RadioGroup1Click(int index) {
    // The id is the index given to Additem, so it selects the same format the caption showed.
    overlay_.SetDateFormat(kOverlayFormats[static_cast<std::size_t>(index)]);
}

void TConfText::fixedChange(const QString& text) {
    overlay_.SetPrefix(text.toStdString());
}

void TConfText::BGCChange(const QColor& color) {
    style_.BackColor = color;
    // StyleChanged may be unset; then only the held style changes.
    if (StyleChanged)
        StyleChanged(style_);
}

QFont TConfText::MatchedFont(const QFont& requested) {
    // The face font matching gives for the request, named as such: the font
    // dialog then opens on the face the stamp is drawn in, and OK without a
    // change keeps it.
    QFont matched(QFontInfo(requested).family(), requested.pointSize());
    matched.setWeight(requested.weight());
    matched.setItalic(requested.italic());
    return matched;
}

void TConfText::Button3Click() {
    if (!ChooseFont)
        return;
    const std::optional<OverlayFontChoice> chosen = ChooseFont(style_.Font, style_.TextColor);
    if (!chosen)
        return; // Cancel: font and colour stay
    // Font and text colour are replaced together from one dialog answer, and the change is
    // reported once.
    style_.Font = chosen->Font;
    style_.TextColor = chosen->TextColor;
    if (StyleChanged)
        StyleChanged(style_);
}

} // namespace orbicap
