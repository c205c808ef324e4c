#pragma once

namespace orbicap::sim {

// What the simulated telescope points at.
enum class SceneKind {
    Planet, // a banded planet with a moon: the everyday planetary target
    Star,   // one star whose focus drifts slowly: for focusing and collimation
    Sun,    // a limb-darkened solar disc with spots, bright enough to saturate
    // Every sample is (x + 2 y) mod 2^depth of its sensor coordinates, without
    // noise, seeing or gain: proves where a window lies, pixel by pixel.
    Ramp,
};

} // namespace orbicap::sim
