#pragma once

#include "platform/SettingsStore.h"

#include <QObject>
#include <QPalette>
#include <QString>

class QWidget;

namespace orbicap {

// The night-vision theme. On, every window of the program (the main window,
// its menus and pop-ups, the tool windows, dialogs, message boxes, the
// on-screen keyboard, the splash window) is drawn in dark reds on black, and
// pictures (the live image, the focus preview, charts, artwork) in shades of
// red. It works on the application: a style drawn from the night palette,
// and every widget's own colours (its palette, style sheet, pictures and
// icons) taken to night as the widget comes, keeping the day's to give back
// when the theme goes off. Widgets that paint colours of their own learn of
// it through NightAware. Only what is shown changes, never picture data.
//
// Off, it touches nothing: the program looks as it does without it.
class NightVision : public QObject {
public:
    NightVision() = default;
    ~NightVision() override;
    NightVision(const NightVision&) = delete;
    NightVision& operator=(const NightVision&) = delete;

    void SetOn(bool on);
    bool On() const { return on_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Dress(QWidget* widget);
    void Undress(QWidget* widget);
    void DressPalette(QWidget* widget);
    void DressStyleSheet(QWidget* widget);
    void DressPictures(QWidget* widget);
    void TellNightAware(QWidget* widget, bool on);

    bool on_ = false;
    bool changing_ = false; // the palette and sheet changes are our own
    QString dayStyle_;
    QPalette dayPalette_;
};

// The stored setting NIGHT ("TRUE" or "FALSE", off at first start).
bool ReadNightSetting(const SettingsStore& store);
void WriteNightSetting(const SettingsStore& store, bool on);

} // namespace orbicap
