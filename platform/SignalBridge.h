#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace orbicap {

// Turns SIGINT, SIGTERM and SIGHUP into a call in the window thread, so that
// Ctrl+C, a service stop and a closed terminal end the program through the
// normal exit path.
class SignalBridge : public QObject {
public:
    explicit SignalBridge(std::function<void()> onSignal);
    ~SignalBridge() override;

private:
    std::function<void()> onSignal_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

// 1 once SIGINT, SIGTERM or SIGHUP has come since the last bridge was made,
// else 0. Safe from any thread at any time, for a wait that blocks the window
// thread and so would never see the bridge's call.
int EndSignalReceived();

} // namespace orbicap
