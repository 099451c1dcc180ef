#pragma once

#include <JuceHeader.h>

#include <array>

namespace trovik::theme
{
/** Indices of the 26 colour roles every appearance supplies, in palette order. */
namespace role
{
enum : int
{
    rosewater,
    flamingo,
    pink,
    mauve,
    red,
    maroon,
    peach,
    yellow,
    green,
    teal,
    sky,
    sapphire,
    blue,
    lavender,
    text,
    subtext1,
    subtext0,
    overlay2,
    overlay1,
    overlay0,
    surface2,
    surface1,
    surface0,
    base,
    mantle,
    crust
};
} // namespace role

constexpr int roleCount = 26;
constexpr int appearanceCount = 20;
constexpr int familyCount = 10;

/** One fixed colour theme: an identifier, a UTF-8 name for the user and one ARGB colour per role. */
struct Appearance
{
    const char* id;
    const char* displayName;
    int isDark;
    std::array<juce::uint32, roleCount> colours;
};

/** A pair of appearances: index family * 2 is its dark variant, family * 2 + 1 its light one. */
struct Family
{
    const char* id;
    const char* displayName;
};

extern const Appearance appearances[appearanceCount];
extern const Family families[familyCount];
} // namespace trovik::theme
