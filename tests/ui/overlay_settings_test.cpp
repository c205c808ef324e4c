/*
 * Tests the overlay settings window (TConfText) with the real overlay font window, without the
 * main window. AnswerFontWindow queues a zero-delay timer and then calls Ask. The timer fires
 * while the font window is up, optionally picks a colour and size, and clicks OK or Cancel. Tests
 * install it as conf.ChooseFont, run the font command, and check the resulting style and how often
 * StyleChanged was called. A last test checks that the date/time sample caption uses the
 * separators of the locale the overlay was built with.
 */
#include "capture/OverlayText.h"
#include "pipeline/Overlay.h"
#include "ui/ConfigOverlay.h"
#include "ui/OverlayFontDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

namespace orbicap {
namespace {

// What the user does in the font window: perhaps a colour picked with its
// colour button and a size chosen, then OK or Cancel.
struct FontWindowAnswer {
    // Chooses which button ends the window; an empty Colour or PointSize leaves that part as the
    // window opened it.
    bool Ok = true;
    std::optional<QColor> Colour;
    std::optional<int> PointSize;
};

// Opens the real font window on the current font and colour and answers it
// once it is up.
std::optional<OverlayFontChoice> AnswerFontWindow(const QFont& font, const QColor& colour,
                                                  const FontWindowAnswer& answer) {
    // A zero-delay timer fires only once Ask's window runs its event loop, so the window is by
    // then the active modal widget.
    QTimer::singleShot(0, [answer] {
        auto* window = dynamic_cast<OverlayFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr) << "no font window is open";
        if (answer.Colour) {
            // Replacing ChooseColor makes the colour button take the given colour without opening
            // a colour dialog.
            window->ChooseColor = [answer](const QColor&) { return answer.Colour; };
            window->ColorButton()->click();
        }
        if (answer.PointSize) {
            // The size is set through the font chooser embedded in the window.
            auto* fonts = window->findChild<QFontDialog*>(QStringLiteral("FontChooser"));
            QFont font = fonts->currentFont();
            font.setPointSize(*answer.PointSize);
            fonts->setCurrentFont(font);
        }
        auto* buttons = window->findChild<QDialogButtonBox*>(QStringLiteral("Buttons"));
        buttons->button(answer.Ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    // Ask returns only after the timer's click has closed the window.
    return OverlayFontDialog::Ask(font, colour, nullptr);
}

TEST(OverlaySettings, FontWindowOpensOnTheFaceInUseAndOkChangesNothing) {
    OverlayText overlay;
    TConfText conf(overlay, nullptr);
    // QFontInfo gives the family actually resolved, which is what the chosen font must match.
    const QString used = QFontInfo(DefaultOverlayFont()).family();

    std::optional<OverlayStyle> reported;
    conf.StyleChanged = [&](const OverlayStyle& style) { reported = style; };
    conf.ChooseFont = [](const QFont& font, const QColor& colour) {
        return AnswerFontWindow(font, colour, {});
    };
    // Runs ChooseFont and reports the resulting style through StyleChanged.
    conf.Button3Click();
    ASSERT_TRUE(reported);
    EXPECT_EQ(QFontInfo(reported->Font).family(), used);
    // With nothing changed in the window, the style keeps 12 points.
    EXPECT_EQ(reported->Font.pointSize(), 12);
    EXPECT_EQ(reported->TextColor, QColor(Qt::white)) << "the start colour stays";
}

TEST(OverlaySettings, FontAndColourAreChosenInOneWindowAndCancelKeepsBoth) {
    OverlayText overlay;
    TConfText conf(overlay, nullptr);
    int reports = 0;
    conf.StyleChanged = [&](const OverlayStyle&) { ++reports; };

    conf.ChooseFont = [](const QFont& font, const QColor& colour) {
        EXPECT_EQ(colour, QColor(Qt::white));
        // OK with colour (200, 30, 30) and size 20, both of which must then be in the style.
        return AnswerFontWindow(font, colour, {true, QColor(200, 30, 30), 20});
    };
    conf.Button3Click();
    EXPECT_EQ(conf.Style().TextColor, QColor(200, 30, 30));
    EXPECT_EQ(conf.Style().Font.pointSize(), 20);
    EXPECT_EQ(reports, 1);

    // What is picked and then cancelled with the window changes nothing.
    conf.ChooseFont = [](const QFont& font, const QColor& colour) {
        // The window opens on the colour chosen last time, not the start colour.
        EXPECT_EQ(colour, QColor(200, 30, 30));
        return AnswerFontWindow(font, colour, {false, QColor(Qt::green), 8});
    };
    conf.Button3Click();
    EXPECT_EQ(conf.Style().TextColor, QColor(200, 30, 30));
    EXPECT_EQ(conf.Style().Font.pointSize(), 20);
    // Still one report: a cancelled window reports nothing and keeps both the colour and the size.
    EXPECT_EQ(reports, 1);
}

TEST(OverlaySettings, SampleCaptionsUseTheLocalesSeparators) {
    struct Case {
        QLocale locale;
        const char* pattern;
    };
    // The C locale separates the date with slashes and German with dots; both use colons in the
    // time.
    const Case cases[] = {
        {QLocale::c(), R"(^Date/Time \(s\) \(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d\)$)"},
        {QLocale(QLocale::German, QLocale::Germany),
         R"(^Date/Time \(s\) \(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\)$)"},
    };
    for (const Case& c : cases) {
        // The overlay takes the separators of the given locale, so the result does not depend on
        // the machine's locale.
        OverlayText overlay(SeparatorsOf(c.locale));
        TConfText conf(overlay, nullptr);
        // The caption of the radio button with id 2 is the date/time sample.
        const QString caption = conf.RadioGroup1()->button(2)->text();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.pattern)).match(caption).hasMatch())
            << caption.toStdString();
    }
}

} // namespace
} // namespace orbicap
