#pragma once

namespace orbicap {

// A widget that paints colours of its own (a picture, outlines over it) and
// shows them in shades of red while night vision is on. The night-vision
// theme tells every such widget of every window when it changes.
class NightAware {
public:
    virtual ~NightAware() = default;
    virtual void SetNightVision(bool on) = 0;
};

} // namespace orbicap
