#pragma once

#include "SceneKind.h"

#include <cstdint>
#include <optional>

namespace orbicap::sim {

enum class SimModel { Qhy5vMono, Qhy5vColour, MagZeroMono, MagZeroColour };

// The environment variables that steer the simulator, read when the camera is
// opened so that a test can change them and open the camera again.
struct SimKnobs {
    bool noCamera = false;                // ORBICAP_SIM_NO_CAMERA=1
    SimModel model = SimModel::Qhy5vMono; // ORBICAP_SIM_MODEL
    // An unknown name falls back to the planet, the scene every user expects.
    SceneKind scene = SceneKind::Planet; // ORBICAP_SIM_SCENE: planet, star, sun, ramp
    // The sensor, ORBICAP_SIM_SENSOR=WxH (752x480 to 8192x8192), and its own
    // depth, ORBICAP_SIM_BITS=N (8..16). A value out of range is refused with
    // a message and the default kept.
    int sensorWidth = 752;
    int sensorHeight = 480;
    int nativeBits = 10;
    std::uint64_t seed = 0x5EED0F0B1CA9ULL; // ORBICAP_SIM_SEED
    bool stamp = false;                     // ORBICAP_SIM_STAMP=1
    // The first frame's stamp, so that the frames of several simulated
    // cameras (several programs) can be told apart.
    std::uint32_t stampFrom = 0;             // ORBICAP_SIM_STAMP_FROM=N
    std::optional<std::uint64_t> stallAfter; // ORBICAP_SIM_STALL_AFTER=N
    bool unpaced = false;                    // ORBICAP_SIM_UNPACED=1
    // A camera makes its frames on its own hardware; at idle priority the
    // simulator's worker takes only the processor time the program leaves.
    bool idlePriority = false; // ORBICAP_SIM_IDLE=1
    // ORBICAP_SIM_DRIFT=VX,VY: the scene moves VX, VY pixels (right, down)
    // per second of exposure, as under a mount that does not track, and
    // turns back before the planet nears the sensor's edges.
    float driftX = 0.0f;
    float driftY = 0.0f;
    bool Drifts() const { return driftX != 0.0f || driftY != 0.0f; }
};

// The fastest drift taken, in pixels per second; anything beyond is no drift.
inline constexpr float kMaxDriftPerSecond = 10000.0f;
// The tracking square a drifting scene stays centrable for, in pixels.
inline constexpr int kDriftSquare = 320;

SimKnobs ReadSimKnobs();

// Where a drifting scene stands after elapsedMs of exposure: the drift
// carried out and back between -reach and +reach, in whole pixels.
int DriftOffset(float perSecond, std::uint64_t elapsedMs, int reach);

bool IsColourModel(SimModel model);
// USB identifiers: vendor id low 16 bits, product id high 16 bits.
unsigned int VidPidOf(SimModel model);

} // namespace orbicap::sim
