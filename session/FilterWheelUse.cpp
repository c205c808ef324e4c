/*
 * Ties a filter wheel into the session held by AppContext. ConnectFilterWheel opens an INDI wheel
 * and passes it to UseFilterWheel, which installs it, clears the target and hooks
 * WaitForFilterWheel into the recording control's BeforeStart. MoveFilterWheel sends the wheel to
 * a slot and records that slot in Filter.Target, which the wait later uses to name the slot and
 * the filter. WaitForFilterWheel handles the thread's Qt events until the wheel arrives or reports
 * a fault, then until the frame flow's newest time stamp is past the arrival, and finally stores a
 * file-ready filter name in the recorder's setup. FindFilter and FilterLabel translate between
 * filter names and 1-based slots.
 */
#include "session/FilterWheelUse.h"

#include "accessories/IndiFilterWheel.h"
#include "platform/SystemInfo.h"
#include "recording/FilterName.h"
#include "session/AppContext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <charconv>

namespace orbicap {

namespace {

// Beyond the wheel's arrival, how long a start waits for the first frame
// taken after it: two exposures and this margin. A camera that sends
// nothing by then is the stall rule's matter, not the wheel's.
constexpr int kFreshFrameMarginMs = 5000;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// Builds "slot 2 (Green)" by indexing Names() from 1, so slot N reads names[N-1]; a slot outside
// the list, such as 0 or 9 of 8, gives just "slot 0" or "slot 9".
std::string SlotText(const FilterWheel& wheel, int slot) {
    const std::vector<std::string> names = wheel.Names();
    std::string text = "slot " + std::to_string(slot);
    if (slot >= 1 && static_cast<std::size_t>(slot) <= names.size())
        text += " (" + names[static_cast<std::size_t>(slot - 1)] + ")";
    return text;
}

// Handles the thread's events until done() or the time is up; false then.
bool PumpUntil(const std::function<bool()>& done, int limitMs, const std::function<bool()>& stop) {
    QElapsedTimer waited;
    waited.start();
    QTimer tick; // wakes the wait when nothing else happens
    tick.start(20);
    // done is checked before the first pump, so a condition that already holds returns true at
    // once; stop and the limit are checked only between pumps.
    while (!done()) {
        if ((stop && stop()) || waited.elapsed() > limitMs)
            return false;
        // WaitForMoreEvents blocks until an event comes; the 20 ms tick makes it return often
        // enough for the limit and stop to be checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace

// If Open fails, the new wheel is destroyed when this returns, and the session keeps whatever
// wheel it had.
Status ConnectFilterWheel(AppContext& context, const WheelTarget& target) {
    auto wheel =
        std::make_unique<IndiFilterWheel>(WheelPlace{target.Host, target.Port, target.Device});
    if (Status opened = wheel->Open(); opened.Failed())
        return opened;
    UseFilterWheel(context, std::move(wheel));
    return Status();
}

void UseFilterWheel(AppContext& context, std::unique_ptr<FilterWheel> wheel) {
    context.Filter.Wheel = std::move(wheel);
    context.Filter.Target = 0;
    // The lambda holds context by reference, so the context must outlive Control. Target is reset
    // to 0 beforehand so that a slot sent to an earlier wheel is not taken for this one.
    context.Control.BeforeStart = [&context] { return WaitForFilterWheel(context); };
}

// The order matters: a filter named "2" is found by its name before "2" is read as a number. For
// names {"L", "R", "2"}, the input "2" gives slot 3, not slot 2.
Result<int> FindFilter(const FilterWheel& wheel, const std::string& nameOrSlot) {
    const std::vector<std::string> names = wheel.Names();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == nameOrSlot)
            return static_cast<int>(i + 1);
    const QString wanted = QString::fromStdString(nameOrSlot);
    for (std::size_t i = 0; i < names.size(); ++i)
        if (QString::fromStdString(names[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i + 1);
    int slot = 0;
    const auto [end, error] =
        std::from_chars(nameOrSlot.data(), nameOrSlot.data() + nameOrSlot.size(), slot);
    // from_chars must consume the whole text, so "2x", " 2" and "+2" fail; the number must lie in
    // 1..names.size().
    if (error == std::errc{} && end == nameOrSlot.data() + nameOrSlot.size() && slot >= 1 &&
        static_cast<std::size_t>(slot) <= names.size())
        return slot;
    // Lists the filters as "1 Red, 2 Green"; a wheel without names gives an empty list.
    std::string offered;
    for (std::size_t i = 0; i < names.size(); ++i)
        offered += (i ? ", " : "") + std::to_string(i + 1) + " " + names[i];
    return Status::Failure("The filter wheel " + Quoted(wheel.Name()) + " has no filter " +
                           Quoted(nameOrSlot) + "; its filters: " + offered);
}

std::string FilterLabel(const FilterWheel& wheel, int slot) {
    const std::vector<std::string> names = wheel.Names();
    if (slot >= 1 && static_cast<std::size_t>(slot) <= names.size())
        return names[static_cast<std::size_t>(slot - 1)];
    return "slot " + std::to_string(slot);
}

Status MoveFilterWheel(AppContext& context, int slot) {
    if (!context.Filter.Wheel)
        return Status::Failure("No filter wheel is in use");
    if (Status moved = context.Filter.Wheel->Move(slot); moved.Failed())
        return moved;
    // Target changes only after Move succeeds, so a refused move keeps the previous target.
    context.Filter.Target = slot;
    return Status();
}

Status WaitForFilterWheel(AppContext& context) {
    FilterWheelUse& use = context.Filter;
    if (!use.Wheel)
        return Status();
    const FilterWheel& wheel = *use.Wheel;
    // A Target of 0 means no move was asked, so the slot the wheel reports is used; when that is 0
    // too, the start fails at once.
    const int slot = use.Target != 0 ? use.Target : wheel.CurrentSlot();
    const std::string named = "The filter wheel " + Quoted(wheel.Name());
    if (slot == 0)
        return Status::Failure(named + " reports no slot that holds one of its filters.");
    bool faulty = false;
    const bool arrived = PumpUntil(
        [&] {
            // The fault is read before Arrived, and faulty is kept, so that after the pump a fault
            // is told apart from an arrival or a timeout.
            faulty = !wheel.Fault().empty();
            return faulty || wheel.Arrived();
        },
        use.ArrivalLimitMs, use.StopWaiting);
    if (faulty)
        return Status::Failure(named + " cannot reach " + SlotText(wheel, slot) + ": " +
                               wheel.Fault() + ".");
    // A false return is caused by a stop only if StopWaiting still says so; otherwise it is a
    // timeout.
    if (!arrived && use.StopWaiting && use.StopWaiting())
        return Status::Failure("Stopped while the filter wheel " + Quoted(wheel.Name()) +
                               " was moving to " + SlotText(wheel, slot) + ".");
    // Rounds the limit up to whole seconds: 30000 ms gives 30 s, and 2500 ms gives 3 s.
    if (!arrived)
        return Status::Failure(named + " did not reach " + SlotText(wheel, slot) + " within " +
                               std::to_string((use.ArrivalLimitMs + 999) / 1000) + " s.");

    // Frames taken while the wheel moved may still be on their way; a start
    // goes on only once the newest frame was begun after the arrival, so
    // that everything it records was taken through the filter at rest.
    const double arrivedAt = NowAsDayCount();
    // The result of this wait is ignored, so a silent camera only delays the start. With a 2000 ms
    // exposure the limit is 2*2000+5000 = 9000 ms. Without a Flow there is no wait.
    if (context.Flow)
        PumpUntil([&] { return context.Flow->NewestTimeStamp >= arrivedAt; },
                  2 * context.CaptureThread.ExposureMs + kFreshFrameMarginMs, use.StopWaiting);

    // If the label reduces to nothing as a file name, slot 3 gives "Filter3".
    std::string file = FileFilterName(FilterLabel(wheel, slot));
    if (file.empty())
        file = "Filter" + std::to_string(slot);
    context.Recorder.Setup.Filter = file;
    return Status();
}

} // namespace orbicap
