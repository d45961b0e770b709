// The sample set's scenes: each paints one composition of its own on a canvas.
#pragma once

#include <cstdint>

#include "tools/pictures/canvas.h"

namespace pictures {

enum class Scene {
  MountainLake, SailingBoat, SeaSunset, MoonlitHills, Dunes, Aurora, TulipField, Mandelbrot,
  AutumnWood, Lighthouse, DuskCity, Composition, FujiTerraces, CoralReef, SnowPeak, FruitBowl,
  TitleQx, Canyon, Nebula, CherryBlossom, PalmBeach, Circles, Lavender, Julia,
  SunriseFields, Storm, MoonSea, Pagoda, Sunflowers, InkMountains, Balloons, Marble,
  StainedGlass, VolcanoIsland, Rose, RingedPlanet, NightHarbour, Bamboo, Bubbles, GreatWave,
  AlpineValley, VaseOfFlowers, KoiPond, TitleTz,
};

void Paint(Scene scene, Canvas& canvas, std::uint32_t seed);

}  // namespace pictures
