/*
 * Keeps a camera's window and depth choice in a SettingsStore under three keys, one naming the
 * camera the choice belongs to. Reading returns the default choice unless that name matches, and
 * drops a stored window that no longer fits or a depth the camera no longer offers. Writing always
 * sets all three keys, using an empty string to clear one.
 */
#include "WindowSettings.h"

namespace orbicap {

namespace {

const QString kCamera = QStringLiteral("WINDOWCAMERA");
const QString kWindow = QStringLiteral("WINDOW");
const QString kDepth = QStringLiteral("DEPTH");

} // namespace

std::string CameraIdentity(const std::string& description, const CameraCapabilities& caps) {
    return description + " " + SizeText(caps.SensorWidth, caps.SensorHeight) + " " +
           std::to_string(caps.NativeBits) + " bits";
}

WindowChoice ReadWindowChoice(const SettingsStore& store, const std::string& identity,
                              const CameraCapabilities& caps) {
    WindowChoice choice;
    // The identity always ends in " bits", so nothing stored yet never matches and gives the
    // default choice.
    if (store.ReadSetting(kCamera, QString()) != QString::fromStdString(identity))
        return choice;
    const auto window = ParseWindowText(store.ReadSetting(kWindow, QString()).toStdString());
    if (window && caps.OffersSensorWindows() && WindowFits(*window, caps))
        choice.Window = window;
    choice.NativeDepth =
        caps.OffersNativeDepth() && store.ReadSetting(kDepth, QString()) == QStringLiteral("16");
    return choice;
}

void WriteWindowChoice(const SettingsStore& store, const std::string& identity,
                       const WindowChoice& choice) {
    store.WriteSetting(kCamera, QString::fromStdString(identity));
    store.WriteSetting(kWindow, choice.Window ? QString::fromStdString(WindowText(*choice.Window))
                                              : QString());
    store.WriteSetting(kDepth, choice.NativeDepth ? QStringLiteral("16") : QString());
}

} // namespace orbicap
