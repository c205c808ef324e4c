/*
 * Runs the program-facing side of the INDI camera and the callbacks of the client's socket thread,
 * all under one mutex. Open probes the server, creates the client, waits for the wanted device and
 * its connection, and waits until the device stops defining new properties. Only then does it ask
 * for BLOBs and let the worker serve jobs. The setters only record settings_. Start and ExposeNow
 * hand the worker a Job holding a copy of those settings, and ExposeNow then blocks on changed_
 * until its ticket is finished. The callbacks fill cache_, keep only the newest acceptable BLOB,
 * and mark the session lost when the device or server goes, which releases any pending exposure.
 */
#include "IndiCamera.h"

#include "ServerProbe.h"

#include <algorithm>
#include <cstdio>

namespace orbicap::indi {

namespace {

using std::chrono::milliseconds;

// Bounds Open's waits for the device, its connection and the settling of its definitions; the
// deadline is taken once, just before the probe.
constexpr milliseconds kOpenLimit{10000};
// A connected device defines its properties in one burst; this long without a
// new one, the burst is over.
constexpr milliseconds kDefinitionsSettle{500};
// The probe's own limit, given to ProbeServer separately from kOpenLimit.
constexpr int kProbeTimeoutMs = 3000;
constexpr int kLargestWindowSide = 8192;

} // namespace

// worker_ is the last member declared in the header, so every other member is constructed before
// the thread can touch it.
IndiCamera::IndiCamera() {
    worker_ = std::thread([this] { Run(); });
}

IndiCamera::~IndiCamera() {
    {
        Lock lock(mutex_);
        // ShutdownLocked runs before stopping_ is set because WaitLocked gives up once stopping_
        // is true. Set first, it would cut short the stream-off and polling restore that shutdown
        // still sends to the server.
        ShutdownLocked(lock);
        stopping_ = true;
    }
    // Both are notified: the worker sleeps on wake_, and a caller in ExposeNow sleeps on changed_
    // and ends on stopping_.
    wake_.notify_all();
    changed_.notify_all();
    worker_.join();
}

// ---- the program's calls ----

int IndiCamera::Open() {
    Lock lock(mutex_);
    // Ends any earlier session first, so every field reset below belongs only to the new one.
    ShutdownLocked(lock);
    const CameraLocation location = ReadCameraLocation();
    if (!location.server) {
        std::fprintf(stderr,
                     "ORBICAP_INDI_SERVER is \"%s\": it takes host or host:port (port 1..65535)\n",
                     location.serverText.c_str());
        return 0;
    }
    server_ = *location.server;
    device_.clear();
    cache_.Clear();
    messagesShown_.clear();
    blob_ = Blob{};
    lastFrame_.clear();
    blobCount_ = 0;
    lastDroppedFits_ = 0;
    earlierStreamWindows_.clear();
    lost_ = false;
    closing_ = false;
    streamStarted_ = false;
    savedPollingMs_.reset();
    previewLimitRaised_ = false;
    wholeSensorRefused_ = false;
    appliedGain_.reset();
    appliedHflip_.reset();
    appliedVflip_.reset();
    const Clock::time_point deadline = Clock::now() + kOpenLimit;
    // Starts the settle clock at once, so a device that defines nothing new still counts as
    // settled kDefinitionsSettle after this.
    lastDefinedAt_ = Clock::now();
    const std::string where = server_.Text();
    const std::string interruptedText = "Interrupted while waiting for the INDI server at " + where;
    // The query is copied while locked because the probe runs without the lock.
    int (*interrupted)() = interrupted_;

    // The lock is released for the probe and the connect. Any callback of the new client takes
    // mutex_, and other calls must not wait out a slow server.
    lock.unlock();
    // ProbeServer gives a reason when the server cannot be reached and nothing when it can; the
    // lambda lets it stop early when the program is interrupted.
    const auto refused = ProbeServer(server_.host, server_.port, kProbeTimeoutMs,
                                     [interrupted] { return interrupted && interrupted() != 0; });
    if (interrupted && interrupted() != 0) {
        std::fprintf(stderr, "%s\n", interruptedText.c_str());
        return 0;
    }
    if (refused) {
        std::fprintf(stderr, "Cannot reach the INDI server at %s: %s\n", where.c_str(),
                     refused->c_str());
        return 0;
    }
    auto client = std::make_unique<IndiClient>(*this);
    const bool connected = client->Connect(server_.host, server_.port);
    lock.lock();
    client_ = std::move(client);
    // Every failure after the client exists goes through this: print the reason, shut down (which
    // drops the client), and return 0.
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "%s\n", why.c_str());
        ShutdownLocked(lock);
        return 0;
    };
    if (!connected)
        return fail("Cannot reach the INDI server at " + where + ": the connection failed");

    // Clamped at zero, so once the deadline has passed each later wait checks its condition once
    // and returns.
    auto remaining = [&] {
        return std::max(milliseconds(0),
                        std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
    };
    WaitLocked(lock, remaining(), [&] { return !ChooseDeviceLocked(location.device).empty(); });
    // Chosen again after the wait, because the wait may have ended by timeout, loss or interrupt
    // rather than by finding the device.
    device_ = ChooseDeviceLocked(location.device);
    if (InterruptedLocked())
        return fail(interruptedText);
    if (lost_)
        return fail("The INDI server at " + where + " closed the connection");
    if (device_.empty())
        return fail((location.device.empty() ? std::string("No camera")
                                             : "No camera \"" + location.device + "\"") +
                    " on the INDI server at " + where + "; devices seen: " + DevicesSeenLocked());
    // CONNECT is sent only when it is not already on, so a device other clients connected is left
    // as it is.
    if (!On("CONNECTION", "CONNECT"))
        SetSwitchLocked(lock, "CONNECTION", "CONNECT", remaining());
    WaitLocked(lock, remaining(), [&] {
        return On("CONNECTION", "CONNECT") && Has("CCD_INFO") && Has("CCD_EXPOSURE");
    });
    if (InterruptedLocked())
        return fail(interruptedText);
    if (!On("CONNECTION", "CONNECT") || !Has("CCD_INFO") || !Has("CCD_EXPOSURE"))
        return fail("The camera \"" + device_ + "\" on the INDI server at " + where +
                    " does not connect");
    // The burst's end, not its first properties, makes the device usable: a
    // camera may define its video stream last (the 1.9.9 CCD simulator does,
    // after CCD_INFO and CCD_EXPOSURE), and an exposure planned without it
    // would take the single-exposure path and leave a subframe behind.
    for (;;) {
        // Each newly defined property pushes this later. For example, if the last new one came at
        // 2.3 s into a 10 s deadline, the wait ends at 2.8 s, or later if another arrives first.
        const Clock::time_point settled = std::min(lastDefinedAt_ + kDefinitionsSettle, deadline);
        if (lost_ || InterruptedLocked() || Clock::now() >= settled)
            break;
        // The wait wakes at least every kInterruptPoll, because nothing notifies when the
        // interrupt query turns true.
        changed_.wait_until(lock, std::min(settled, Clock::now() + kInterruptPoll));
    }
    if (InterruptedLocked())
        return fail(interruptedText);
    if (lost_)
        return fail("The INDI server at " + where + " closed the connection");
    IndiClient* link = client_.get();
    lock.unlock();
    link->ReceiveBlobs(device_);
    lock.lock();
    // From here the worker finds the camera usable and starts serving any job already queued by
    // Start.
    open_ = true;
    wake_.notify_all();
    return 1;
}

void IndiCamera::Close() {
    Lock lock(mutex_);
    ShutdownLocked(lock);
}

const char* IndiCamera::Description() {
    std::lock_guard lock(mutex_);
    const std::string text = device_.empty() ? "INDI camera at " + server_.Text()
                                             : "INDI: " + device_ + " at " + server_.Text();
    // A new entry is added only when the text changes, so repeated calls do not grow the list.
    if (descriptions_.empty() || descriptions_.back() != text)
        descriptions_.push_back(text);
    return descriptions_.back().c_str();
}

void IndiCamera::SetWindow(int width, int height) {
    std::lock_guard lock(mutex_);
    settings_.width = std::clamp(width, 1, 752);
    settings_.height = std::clamp(height, 1, 480);
    // Re-centres: FrameLocked places the window itself only when both x and y are at least 0.
    settings_.x = settings_.y = -1;
}

void IndiCamera::SetWindowAt(int x, int y, int width, int height) {
    std::lock_guard lock(mutex_);
    // The program never asks for more than 8192 pixels a side; a window
    // beyond the sensor is moved onto it when the frame is programmed.
    settings_.width = std::clamp(width, 1, kLargestWindowSide);
    settings_.height = std::clamp(height, 1, kLargestWindowSide);
    settings_.x = std::clamp(x, 0, kLargestWindowSide);
    settings_.y = std::clamp(y, 0, kLargestWindowSide);
}

void IndiCamera::SetDepth(int bits) {
    std::lock_guard lock(mutex_);
    // Anything short of 10 bits delivers bytes: the smaller block can never
    // overrun what a caller allocated. 16 asks for the camera's own bits in
    // words, where it has more than 10; else 10.
    const int native = ReportedBitsLocked();
    // Worked cases: 16 bits with a native 12 gives 12; 16 bits with no usable CCD_BITSPERPIXEL (0)
    // gives 10; 12 gives 10; 9 gives 8.
    settings_.bits = bits >= 16 && native > 10 ? native : bits >= 10 ? 10 : 8;
}

int IndiCamera::SensorSize(int& width, int& height) {
    std::lock_guard lock(mutex_);
    // Reads CCD_MAX_X and CCD_MAX_Y from CCD_INFO, so this returns 0 until the device shows them.
    const SensorRect whole = WholeSensorLocked();
    if (whole.width <= 0 || whole.height <= 0)
        return 0;
    width = whole.width;
    height = whole.height;
    return 1;
}

int IndiCamera::NativeBits() {
    std::lock_guard lock(mutex_);
    return ReportedBitsLocked();
}

void IndiCamera::Program(int exposureMs, int gain) {
    std::lock_guard lock(mutex_);
    settings_.exposureMs = std::clamp(exposureMs, 1, 3600000);
    settings_.gain = std::clamp(gain, 0, 100);
}

void IndiCamera::SetSemaphore(sem_t* semaphore) {
    std::lock_guard lock(mutex_);
    semaphore_ = semaphore;
}

// Start does not check open_: the job waits in job_ until the worker finds the camera usable.
void IndiCamera::Start(void* block) {
    std::lock_guard lock(mutex_);
    if (job_)
        FinishLocked(false); // a new exposure ends the old one, as a cancel would
    Job job;
    job.block = block;
    // The job keeps its own copy of settings_, so setters called during the exposure affect only
    // later jobs.
    job.programmed = settings_;
    job.ticket = nextTicket_++;
    // Frames counted up to now came before this job, and none of them can complete it.
    job.afterBlob = blobCount_;
    job.waitingSince = Clock::now();
    job_ = job;
    wake_.notify_all();
}

int IndiCamera::ExposeNow(void* block) {
    Lock lock(mutex_);
    if (!open_ || lost_)
        return 0;
    if (job_)
        FinishLocked(false);
    Job job;
    job.block = block;
    job.programmed = settings_;
    job.ticket = nextTicket_++;
    job.afterBlob = blobCount_;
    job.synchronous = true;
    job.waitingSince = Clock::now();
    const std::uint64_t ticket = job.ticket;
    job_ = job;
    wake_.notify_all();
    // Waits until FinishLocked records this ticket, or until the destructor sets stopping_; the
    // result is 1 only if a frame was placed.
    changed_.wait(lock, [&] { return finishedTicket_ >= ticket || stopping_; });
    return finishedTicket_ >= ticket && finishedWithFrame_ ? 1 : 0;
}

void IndiCamera::Cancel() {
    std::lock_guard lock(mutex_);
    if (!job_)
        return;
    // An abort is queued only for a single exposure already sent to the camera. The worker then
    // sends CCD_ABORT_EXPOSURE; a stream job never sets requested.
    abortWanted_ = job_->requested;
    FinishLocked(false);
    wake_.notify_all();
}

void IndiCamera::SetHorizontalFlip(bool on) {
    std::lock_guard lock(mutex_);
    // Flips are sent by the worker through ApplyControlsLocked before it serves the next job.
    hflip_ = on;
}

void IndiCamera::SetVerticalFlip(bool on) {
    std::lock_guard lock(mutex_);
    vflip_ = on;
}

void IndiCamera::SetInterruptQuery(int (*interrupted)()) {
    std::lock_guard lock(mutex_);
    interrupted_ = interrupted;
}

bool IndiCamera::InterruptedLocked() const {
    return interrupted_ && interrupted_() != 0;
}

// Called before the new snapshot is stored, so IntValue still reads the window the server showed
// until now. For example, 640 x 480 replaced by 320 x 240 records (640, 480). Only the newest
// eight are kept.
void IndiCamera::RememberStreamWindowLocked(const PropertySnapshot& shown) {
    constexpr std::size_t kWindowsRemembered = 8;
    const int width = IntValue("CCD_STREAM_FRAME", "WIDTH", 0);
    const int height = IntValue("CCD_STREAM_FRAME", "HEIGHT", 0);
    auto shownAs = [&](const char* element, int now) {
        const auto value = shown.Value(element);
        // Bounded as IntValue does, so both sides of the comparison are rounded alike.
        return value && BoundedInt(*value, -kFarthestCoordinate, kFarthestCoordinate) == now;
    };
    if (width <= 0 || height <= 0 || (shownAs("WIDTH", width) && shownAs("HEIGHT", height)))
        return;
    earlierStreamWindows_.emplace_back(width, height);
    if (earlierStreamWindows_.size() > kWindowsRemembered)
        earlierStreamWindows_.erase(earlierStreamWindows_.begin());
}

// ---- the socket thread ----

void IndiCamera::OnProperty(const std::string& device, const std::string& property,
                            PropertySnapshot snapshot) {
    std::lock_guard lock(mutex_);
    // Read before the snapshot is moved into the cache.
    const bool disconnected = property == "CONNECTION" && !snapshot.On("CONNECT");
    // Only a property not yet in the cache counts as a definition; updates of known ones do not
    // delay settling.
    if (!cache_.Find(device, property))
        lastDefinedAt_ = Clock::now();
    if (property == "CCD_STREAM_FRAME" && device == device_)
        RememberStreamWindowLocked(snapshot);
    cache_.Store(device, property, std::move(snapshot));
    // A disconnect during Open (open_ still false) or during ShutdownLocked (closing_) is not a
    // loss.
    if (disconnected && open_ && !closing_ && device == device_) {
        lost_ = true;
        FailPendingLocked();
    }
    changed_.notify_all();
    wake_.notify_all();
}

void IndiCamera::OnPropertyRemoved(const std::string& device, const std::string& property) {
    std::lock_guard lock(mutex_);
    cache_.Remove(device, property);
    changed_.notify_all();
}

void IndiCamera::OnDeviceRemoved(const std::string& device) {
    std::lock_guard lock(mutex_);
    cache_.RemoveDevice(device);
    if (open_ && !closing_ && device == device_) {
        lost_ = true;
        FailPendingLocked();
    }
    changed_.notify_all();
    wake_.notify_all();
}

void IndiCamera::OnBlob(const std::string& device, const std::string& format, const void* data,
                        std::size_t bytes, std::size_t declaredBytes) {
    std::lock_guard lock(mutex_);
    if (device != device_)
        return;
    // Checked before a byte is copied: a server can send anything.
    const std::optional<std::size_t> keep = BytesToKeepLocked(format, data, bytes, declaredBytes);
    if (!keep) {
        if (IsFitsFormat(format)) {
            // A broken FITS frame still advances the count, so DeliverSingleLocked sees
            // lastDroppedFits_ beyond the job's afterBlob and asks again. Other dropped BLOBs
            // leave the count alone.
            lastDroppedFits_ = ++blobCount_;
            wake_.notify_all();
        }
        return;
    }
    // Latest wins: an exposure is completed by the next frame after it, so a
    // frame nobody has taken yet is worth nothing once a newer one is here.
    blob_.format = format;
    const auto* first = static_cast<const std::uint8_t*>(data);
    // Only the bytes to keep are copied; a FITS BLOB may have been trimmed to the end of its last
    // 2880-byte block.
    blob_.bytes.assign(first, first + *keep);
    blob_.sequence = ++blobCount_;
    wake_.notify_all();
}

void IndiCamera::OnMessage(const std::string& device, const std::string& text) {
    // The server's reasons for refusing a value are worth seeing; but a
    // camera may repeat one warning on every frame, so each text (without its
    // time stamp) is shown once, and only warnings and errors at all.
    const std::size_t level = text.find('[');
    // The key is the text from its level bracket on, so an entry that differs only in its leading
    // time stamp counts as the same message; messagesShown_ is emptied at each Open.
    if (level == std::string::npos ||
        (text.compare(level, 7, "[ERROR]") != 0 && text.compare(level, 9, "[WARNING]") != 0))
        return;
    std::lock_guard lock(mutex_);
    if (device != device_ || !messagesShown_.insert(text.substr(level)).second)
        return;
    std::fprintf(stderr, "INDI %s: %s\n", device.c_str(), text.substr(level).c_str());
}

void IndiCamera::OnServerLost() {
    std::lock_guard lock(mutex_);
    // Unlike the device callbacks, this marks the session lost even during Open, so Open's waits
    // end at once.
    lost_ = true;
    FailPendingLocked();
    changed_.notify_all();
    wake_.notify_all();
}

} // namespace orbicap::indi
