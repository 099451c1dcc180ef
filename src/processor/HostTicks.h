#pragma once

/** The finest grid hosts count their beat on: ticks a quarter note. A host that rounds its beat
    rounds it to these, and a count that jumps, jumps by whole ones. */
inline constexpr double hostTicksPerBeat = 1920.0;
