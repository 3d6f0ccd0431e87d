#include "engine/raster.h"

namespace Lnt4Lib {

template struct Raster<ColorFloat>;

}  // namespace Lnt4Lib
