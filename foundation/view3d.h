#pragma once
// view3d: the 3-D view defaults: the three default view angles and the two 3-D flags.

#include <array>
#include <numbers>

namespace qorva {

// One degree in radians: the view angles are typed and written in degrees, held in radians.
inline constexpr long double kView3DDegree = std::numbers::pi_v<long double> / 180.0L;
// The default view angles [1..3] at start: -15, 90 and 210 degrees.
inline constexpr std::array<long double, 4> kView3DStartAngles{0.0L, -15.0L * kView3DDegree, 90.0L * kView3DDegree,
                                                                210.0L * kView3DDegree};

struct View3d {
  std::array<long double, 4> View3DAngles{};  // [1..3] in radians (kView3DStartAngles at start)
  bool Edit3DAngles = true;
  bool No3DTo2D = true;  // inverse of the configuration window's check box "3D->2D DXF/IGES"
};

extern View3d view3d;

void InitView3d();

}  // namespace qorva
