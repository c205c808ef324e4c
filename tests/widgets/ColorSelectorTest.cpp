/*
 * Tests ColorSelector, a colour combo box. It covers the starting list of seven colours and the
 * changed signal raised on each new selection. It checks that SetSelectedColor picks a listed
 * entry or appends a new one. The last test covers the optional "More Colors..." entry, which
 * calls the replaceable ChooseColor hook with the colour in use.
 */
#include "widgets/ColorSelector.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

using orbicap::ColorSelector;

namespace {

TEST(ColorSelector, StartsOnBlackFollowedByTheBasicColours) {
    ColorSelector box;
    EXPECT_EQ(box.currentIndex(), 0);
    EXPECT_EQ(box.SelectedColor(), QColor(Qt::black));
    // Entries 0 to 6 in this order; green and grey are QColor(0, 128, 0) and QColor(128, 128,
    // 128), not Qt::green or Qt::gray.
    const QColor expected[] = {Qt::black,
                               Qt::white,
                               Qt::red,
                               QColor(0, 128, 0),
                               Qt::blue,
                               Qt::yellow,
                               QColor(128, 128, 128)};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(box.ColorAt(i), expected[i]) << "entry " << i;
    }
}

TEST(ColorSelector, ChoosingAnEntryRaisesChangedWithItsColour) {
    ColorSelector box;
    QSignalSpy spy(&box, &ColorSelector::changed);
    box.setCurrentIndex(2);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(box.SelectedColor(), QColor(Qt::red));

    box.SetSelectedColor(QColor(Qt::blue));
    EXPECT_EQ(box.SelectedColor(), QColor(Qt::blue));
    const int entries = box.count();
    box.SetSelectedColor(QColor(12, 34, 56)); // not listed: added and chosen
    EXPECT_EQ(box.count(), entries + 1);
    EXPECT_EQ(box.SelectedColor(), QColor(12, 34, 56));
    // Three changes so far: red by index, then blue and the added colour through SetSelectedColor,
    // one signal each.
    EXPECT_EQ(spy.count(), 3);
}

TEST(ColorSelector, MoreColorsOpensTheChooserOnTheColourInUseAndAddsWhatIsConfirmed) {
    ColorSelector box;
    box.SetSelectedColor(QColor(128, 0, 0));
    box.OfferMoreColors();
    // OfferMoreColors appends its entry, so the last index belongs to it.
    const int more = box.count() - 1;
    EXPECT_EQ(box.itemText(more), "More Colors...");
    QSignalSpy spy(&box, &ColorSelector::changed);
    std::vector<QColor> offered;
    std::optional<QColor> answer = QColor(12, 34, 56);
    box.ChooseColor = [&](const QColor& current) {
        offered.push_back(current);
        return answer;
    };

    box.setCurrentIndex(more); // as a click on the entry does
    // One turn of the event loop is given before checking, as the chooser may run from there
    // rather than inside setCurrentIndex.
    QCoreApplication::processEvents();
    ASSERT_EQ(offered, std::vector<QColor>{QColor(128, 0, 0)});
    EXPECT_EQ(box.SelectedColor(), QColor(12, 34, 56));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<QColor>(), QColor(12, 34, 56));
    // A confirmed new colour goes in before "More Colors...", which stays at the end while the
    // colour becomes the current entry.
    EXPECT_EQ(box.itemText(box.count() - 1), "More Colors..."); // still the last entry
    EXPECT_EQ(box.ColorAt(box.currentIndex()), QColor(12, 34, 56));

    // A cancel keeps the colour, and the list shows it again.
    answer.reset();
    box.setCurrentIndex(box.count() - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(offered.back(), QColor(12, 34, 56));
    EXPECT_EQ(box.SelectedColor(), QColor(12, 34, 56));
    EXPECT_EQ(box.ColorAt(box.currentIndex()), QColor(12, 34, 56));
    // The cancel raised no signal, so the count stays at 1.
    EXPECT_EQ(spy.count(), 1);

    // A listed colour confirmed there selects its entry instead of adding another.
    answer = QColor(Qt::red);
    const int entries = box.count();
    box.setCurrentIndex(box.count() - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.count(), entries);
    // Red is entry 2 of the starting list, so no new entry is made and the count stays unchanged.
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.SelectedColor(), QColor(Qt::red));
}

} // namespace
