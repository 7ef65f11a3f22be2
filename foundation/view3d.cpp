// view3d: 3-D view defaults.
#include "foundation/view3d.h"

namespace qorva {

View3d view3d;

void InitView3d() {
  view3d = View3d();
  view3d.View3DAngles = kView3DStartAngles;
}

}  // namespace qorva
